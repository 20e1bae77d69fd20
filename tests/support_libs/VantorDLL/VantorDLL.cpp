// A stand-in for the cabinet vendor's library: it records every event it receives as one line of
// text, which the tests read back through vantor_test_events.

#include <cstdio>
#include <string>

namespace {

std::string gEvents;

void Record(const char* name, int a, int b, int c, int args) {
    char line[96];
    if (args == 3)
        std::snprintf(line, sizeof line, "%s %d %d %d\n", name, a, b, c);
    else
        std::snprintf(line, sizeof line, "%s %d\n", name, a);
    gEvents += line;
}

} // namespace

extern "C" {

void vantor_solenoid_event_fn(int tableId, int solenoid, int state) {
    Record("solenoid", tableId, solenoid, state, 3);
}

void vantor_lamp_event_fn(int tableId, int lamp, int state) {
    Record("lamp", tableId, lamp, state, 3);
}

void vantor_switch_event_fn(int tableId, int switchNumber, int state) {
    Record("switch", tableId, switchNumber, state, 3);
}

void vantor_table_loaded_event_fn(int tableId) {
    Record("loaded", tableId, 0, 0, 1);
}

void vantor_table_unloaded_event_fn(int tableId) {
    Record("unloaded", tableId, 0, 0, 1);
}

const char* vantor_test_events() {
    return gEvents.c_str();
}

void vantor_test_reset() {
    gEvents.clear();
}

} // extern "C"
