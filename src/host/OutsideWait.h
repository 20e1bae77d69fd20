#pragma once

// The host's calls that can wait on something outside the program for as long as it takes: the
// window system's news (an X server that has stopped answers nothing, and Xlib waits for it), a
// frame's present (the blit to the window and the buffer swap wait on the display and on the
// software renderer's threads), and the start's opening of the display (its windows and device,
// made at the program's start). Each runs inside a HostOutsideWait, which tells the program through
// its hooks: the program may let another thread go on with its state meanwhile. The scopes nest;
// the hooks are told of each. The end hook may not return (the program ended meanwhile).

using HostOutsideWaitHook = void (*)();
// Null hooks: nothing is told.
void Host_SetOutsideWaitHooks(HostOutsideWaitHook begin, HostOutsideWaitHook end);

class HostOutsideWait {
public:
    HostOutsideWait();
    ~HostOutsideWait();
    HostOutsideWait(const HostOutsideWait&) = delete;
    HostOutsideWait& operator=(const HostOutsideWait&) = delete;
};
