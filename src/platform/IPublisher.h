#pragma once

#include <cstdint>
#include <vector>

// The pull-style publish and subscribe path of the input: a publisher owns one record and a
// pending flag; a subscriber keeps the publishers it reads and pulls their records when it wants
// them. There is no queue between frames: a record is valid in the frame its flag is set.
template <class T> class IPublisher {
public:
    virtual ~IPublisher() = default;

    uint32_t mPending = 0; // non-zero while mEvent holds this frame's data
    T mEvent{};
    // Called by a subscriber after it has taken the record, when set.
    uintptr_t mDeliveredContext = 0;
    void (*mOnDelivered)(uintptr_t context) = nullptr;
};

template <class T> class ISubscriber {
public:
    using ReceiveFn = void (*)(void* receiver, const T* record);

    virtual ~ISubscriber() = default;

    // Appends a publisher to the list; there is no unsubscribe.
    void Subscribe(IPublisher<T>* publisher) { mPublishers.push_back(publisher); }

    // Hands the record of every pending publisher, in list order, to receive; then calls the
    // publisher's delivered hook. The pending flags stay as they are.
    void PollPublishers(void* receiver, ReceiveFn receive) {
        for (IPublisher<T>* p : mPublishers) {
            if (!p || !p->mPending) continue;
            receive(receiver, &p->mEvent);
            if (p->mOnDelivered) p->mOnDelivered(p->mDeliveredContext);
        }
    }
    void PullEvents(void* receiver, ReceiveFn receive) { PollPublishers(receiver, receive); }

    std::vector<IPublisher<T>*> mPublishers;
};
