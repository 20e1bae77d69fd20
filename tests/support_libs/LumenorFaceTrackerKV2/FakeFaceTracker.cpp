// A stand-in for the face-tracking library, built for the tests as libLumenorFaceTrackerKV2.so.
// The four entry points behave as the head tracking expects; the "fake_" entry points let a test
// set what the tracker reports and count the calls it received.

#include <cstdint>

namespace {

float gHead[3] = {0.0f, 0.0f, 0.0f};
int32_t gValid = 0;
int32_t gStatus = 0;
int32_t gInitCalls = 0;
int32_t gStepCalls = 0;
float gLastArgument = 0.0f;

} // namespace

extern "C" {

int32_t lmft_init() {
    ++gInitCalls;
    return 1;
}

int32_t lmft_term() {
    return 1;
}

int32_t lmft_step() {
    ++gStepCalls;
    return gStatus;
}

int32_t lmft_get_head_pos(float* pos, float argument) {
    gLastArgument = argument;
    if (gValid) {
        pos[0] = gHead[0];
        pos[1] = gHead[1];
        pos[2] = gHead[2];
    }
    return gValid;
}

void fake_lmft_set_head(float a, float b, float c, int32_t valid) {
    gHead[0] = a;
    gHead[1] = b;
    gHead[2] = c;
    gValid = valid;
}

void fake_lmft_set_status(int32_t status) {
    gStatus = status;
}

int32_t fake_lmft_init_calls() {
    return gInitCalls;
}

int32_t fake_lmft_step_calls() {
    return gStepCalls;
}

float fake_lmft_last_argument() {
    return gLastArgument;
}

void fake_lmft_reset() {
    gHead[0] = gHead[1] = gHead[2] = 0.0f;
    gValid = 0;
    gStatus = 0;
    gInitCalls = 0;
    gStepCalls = 0;
    gLastArgument = 0.0f;
}

} // extern "C"
