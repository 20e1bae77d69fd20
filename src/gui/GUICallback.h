#pragma once

class GUIControlBase;

// A callback into game code: an object and a function; both null is the empty callback. The
// calling control decides the arguments: a press callback is called as function(object), a
// with-pointer callback as function(object, calling control), a scroll callback as
// function(object, index). Callbacks are registered by name with the GUI manager and named in
// UI files.
using GUICallbackFunction = void (*)();
using GUIPressFunction = void (*)(void* object);
using GUIPointerFunction = void (*)(void* object, GUIControlBase* control);
using GUIScrollFunction = void (*)(void* object, int index);

struct GUICallback {
    void* mObject = nullptr;
    GUICallbackFunction mFunction = nullptr;

    GUICallback() = default;
    GUICallback(void* object, GUIPressFunction f)
        : mObject(object), mFunction(reinterpret_cast<GUICallbackFunction>(f)) {}
    GUICallback(void* object, GUIPointerFunction f)
        : mObject(object), mFunction(reinterpret_cast<GUICallbackFunction>(f)) {}
    GUICallback(void* object, GUIScrollFunction f)
        : mObject(object), mFunction(reinterpret_cast<GUICallbackFunction>(f)) {}

    bool IsSet() const { return mFunction != nullptr; }

    // Each calls only when a function is set, with the signature it was registered with.
    void CallPress() const {
        if (mFunction) reinterpret_cast<GUIPressFunction>(mFunction)(mObject);
    }
    void CallWithPointer(GUIControlBase* control) const {
        if (mFunction) reinterpret_cast<GUIPointerFunction>(mFunction)(mObject, control);
    }
    void CallScroll(int index) const {
        if (mFunction) reinterpret_cast<GUIScrollFunction>(mFunction)(mObject, index);
    }
};
