// A stand-in outside machine library that runs its machine only through the rate step; every
// other entry point is missing.

#include "../../../src/tables/common/ExtLibraryApi.h"

namespace step_rate_lib {
int gCalls = 0;
float gLastRate = 0.0f;
} // namespace step_rate_lib

extern "C" {

void halvard_step_rate_fn(float rate) {
    ++step_rate_lib::gCalls;
    step_rate_lib::gLastRate = rate;
}

__attribute__((visibility("default"))) int step_rate_calls() {
    return step_rate_lib::gCalls;
}

__attribute__((visibility("default"))) float step_rate_last() {
    return step_rate_lib::gLastRate;
}

} // extern "C"
