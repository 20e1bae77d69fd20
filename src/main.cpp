#include "engine/Log.h"

int main(int argc, char** argv) {
    DebugLog("vs 1.71.19 Cabinet");
    DebugLog("Main Start");
    return 0;
}
