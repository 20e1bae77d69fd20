/*
 * Runs one hook when a HostOutsideWait scope opens and another when it closes.
 */
#include "host/OutsideWait.h"

#include <atomic>

namespace outside_wait {

std::atomic<HostOutsideWaitHook> gBegin{nullptr}, gEnd{nullptr};

} // namespace outside_wait

void Host_SetOutsideWaitHooks(HostOutsideWaitHook begin, HostOutsideWaitHook end) {
    outside_wait::gBegin = begin;
    outside_wait::gEnd = end;
}

HostOutsideWait::HostOutsideWait() {
    // One load serves both the null test and the call, so a concurrent change cannot slip between.
    if (const HostOutsideWaitHook begin = outside_wait::gBegin.load()) begin();
}

HostOutsideWait::~HostOutsideWait() {
    if (const HostOutsideWaitHook end = outside_wait::gEnd.load()) end();
}
