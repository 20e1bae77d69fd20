/*
 * Drives the state machine through a double that logs every change. SetNextState only notes a
 * request; Update calls ChangeState when the requested state differs from the current one.
 * ChangeState decides whether the change happens, and a request it refuses is offered again on the
 * next Update.
 */
#include "engine/CPCHeapManager.h"
#include "engine/IFiniteStateMachine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records every change it is handed; can refuse to enter a state.
class RecordingMachine : public IFiniteStateMachine {
public:
    struct Change {
        int from, to, previous;
    };
    std::vector<Change> changes;
    // No test requests state -1, so this value refuses nothing.
    int refuse = -1;

    // Logs before deciding, so refused attempts are counted too. The override itself has to store
    // the new current state; otherwise the same change would come up again on every update.
    int ChangeState() override {
        changes.push_back({mCurrentState, mNextState, mPreviousState});
        if (mNextState == refuse) return 0;
        mCurrentState = mNextState;
        return 1;
    }
};

} // namespace

TEST(FiniteStateMachine, ChangesTakeEffectOnUpdateInOrder) {
    RecordingMachine m;
    m.SetNextState(3);
    EXPECT_TRUE(m.changes.empty()); // a request alone changes nothing
    EXPECT_EQ(m.mCurrentState, 0);
    EXPECT_EQ(m.Update(), 1);
    m.SetNextState(5);
    EXPECT_EQ(m.Update(), 1);
    ASSERT_EQ(m.changes.size(), 2u);
    EXPECT_EQ(m.changes[0].from, 0);
    EXPECT_EQ(m.changes[0].to, 3);
    EXPECT_EQ(m.changes[1].from, 3);
    EXPECT_EQ(m.changes[1].to, 5);
    EXPECT_EQ(m.changes[1].previous, 3); // the previous state is set before ChangeState runs
    EXPECT_EQ(m.mCurrentState, 5);
    EXPECT_EQ(m.mPreviousState, 3);
}

TEST(FiniteStateMachine, RequestingTheCurrentStateIsANoOp) {
    RecordingMachine m;
    m.SetNextState(4);
    m.Update();
    m.SetNextState(4);
    EXPECT_EQ(m.Update(), 1);
    EXPECT_EQ(m.changes.size(), 1u);
    // The previous state is still 0, not 4: a request for the current state does not touch it.
    EXPECT_EQ(m.mPreviousState, 0);
}

TEST(FiniteStateMachine, LastRequestBeforeAnUpdateWins) {
    RecordingMachine m;
    m.mCurrentState = 1;
    m.SetNextState(2);
    m.SetNextState(7);
    m.Update();
    ASSERT_EQ(m.changes.size(), 1u);
    EXPECT_EQ(m.changes[0].to, 7);
    // State 2 was replaced before any update, so it never counts as a previous state.
    EXPECT_EQ(m.mPreviousState, 1);
}

TEST(FiniteStateMachine, RefusedChangeStaysPending) {
    RecordingMachine m;
    m.refuse = 9;
    m.SetNextState(9);
    EXPECT_EQ(m.Update(), 0);
    EXPECT_EQ(m.Update(), 0); // called again on every update
    EXPECT_EQ(m.changes.size(), 2u);
    EXPECT_EQ(m.mCurrentState, 0);
    m.refuse = -1;
    EXPECT_EQ(m.Update(), 1);
    EXPECT_EQ(m.mCurrentState, 9);
}

TEST(FiniteStateMachine, ClassIdentityAndObjectHeap) {
    CPCHeapManager::GetInstance();
    IFiniteStateMachine* m = new RecordingMachine;
    ASSERT_NE(m, nullptr);
    CObject* o = m;
    EXPECT_STREQ(o->GetClassName(), "Finite State Machine");
    EXPECT_EQ(o->GetClassId(), 37);
    // Deleting through CObject requires its destructor to be virtual.
    delete o; // through the virtual base
}
