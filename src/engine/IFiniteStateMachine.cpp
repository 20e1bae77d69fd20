/*
 * Requests are only stored; Update compares them and saves the old state before ChangeState can
 * overwrite it.
 */
#include "engine/IFiniteStateMachine.h"

void IFiniteStateMachine::SetNextState(int state) {
    mNextState = state;
}

int IFiniteStateMachine::Update() {
    if (mNextState == mCurrentState) return 1;
    mPreviousState = mCurrentState;
    return ChangeState();
}

void IFiniteStateMachine::NoOpHook2() {}

void IFiniteStateMachine::NoOpHook4() {}
