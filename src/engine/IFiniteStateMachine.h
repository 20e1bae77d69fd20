#pragma once

#include "engine/CObject.h"

// The state of the application object, the GUI manager and the menu manager: a current state,
// the previous one and a requested next one, plain integers whose meaning each derived class
// defines. A request made with SetNextState takes effect only when the owner calls Update, which
// hands it to the derived class's ChangeState, so requests never re-enter the state code in the
// middle of a frame and the last request before an update wins.
class IFiniteStateMachine : public virtual CObject {
public:
    ~IFiniteStateMachine() override = default;

    const char* GetClassName() const override { return "Finite State Machine"; }
    int GetClassId() const override { return 37; }

    // Stores the requested next state; nothing else happens.
    virtual void SetNextState(int state);
    // When the next state differs from the current one: remembers the current state as the
    // previous one and returns ChangeState's result. Otherwise returns 1.
    virtual int Update();
    virtual void NoOpHook2();
    // Leaves the current state, enters the next one and makes it current. A ChangeState that does
    // not make the next state current leaves the request pending for the following updates.
    virtual int ChangeState() = 0;
    virtual void NoOpHook4();

    int mCurrentState = 0;
    int mPreviousState = 0;
    int mNextState = 0;
};
