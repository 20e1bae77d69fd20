/*
 * Brings a table's emulated machine up, checks and restores its saved data, and keeps a snapshot
 * of a machine that booted from power-on. TableMachine_Start fills the ROM slots and runs the
 * board's set-up; the state and NVRAM functions work on that machine, so they come after it.
 * TableMachine_StartedFromPowerOn must follow it too, since the start clears the countdown that
 * TableMachine_Stepped runs down. The snapshot in gKept then serves TableMachine_RestartFromState.
 * The start, the restore and the NVRAM check report failure as 0 with a clause for the player.
 */
#include "table/TableMachine.h"

#include "boards/EmuTableSetup.h"
#include "emu/core/EmuCore.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuStateFile.h"
#include "emu/core/SoundChannels.h"
#include "emu/core/SoundCommands.h"
#include "engine/Log.h"
#include "engine/LogBounds.h"
#include "engine/Str.h"
#include "table/TableIdRules.h"
#include "table/TableNeeds.h"
#include "table/TableRoms.h"

#include <cstdio>
#include <string>

namespace table_machine {

bool gRunning = false;

// The state a machine started from power-on reached, and the steps left until it is taken.
std::vector<uint8_t> gKept;
int gKeptTable = 0;
// 0 means no snapshot is due, 1 that it is due as soon as no game is going; a larger value goes
// down by one per step.
int gStepsToKeep = 0;

constexpr int kStepsPerSecond = 60; // a machine step is about 1/60 s of machine time

// The text goes through "%s" so that a percent sign in it is not read as a format. Without a
// buffer the reason is dropped.
void Say(char* out, int size, const std::string& text) {
    if (out && size > 0) StrPrintf(out, size, "%s", text.c_str());
}

std::string Id(RSID rsid) {
    char id[24];
    TableNeed_FormatId(rsid, id, int(sizeof id));
    return id;
}

// The loaded bytes of a ROM resource into its slot; false when it cannot be had. 0 is skipped.
bool StoreRom(RSID rsid, const PBRomTarget* target, TableMachineSource source, void* context) {
    if (rsid == 0) return true;
    const TableMachineBytes bytes = source(context, rsid);
    if (!bytes.data) return false;
    // The slot gets the pointer, not a copy, so the source's bytes must stay in memory for as long
    // as the board reads them. Without a target the bytes are still asked for: a ROM the class
    // names but gives no slot must be available all the same.
    if (target && target->data) *target->data = bytes.data;
    if (target && target->size) *target->size = bytes.size;
    return true;
}

std::string RomProblem(int source, RSID rsid) {
    static constexpr TableNeedKind kKinds[3] = {TableNeedKind::CpuRom, TableNeedKind::Cpu2Rom,
                                                TableNeedKind::DmdRom};
    return std::string("its ") + TableNeed_What(kKinds[source >= 0 && source < 3 ? source : 0]) + " (" +
           Id(rsid) +
           ") cannot be loaded: put it in its package, and the package's global indices in its "
           "definition's Resources row (docs/tables.md, docs/definition.md)";
}

// Every ROM image of the table into its board's slots: first the slots the class names, then the
// routes of the board family that those do not cover.
bool StoreRoms(const TableMachineRoms& roms, TableMachineSource source, void* context, std::string* problem) {
    // Clearing comes first because the route loop below takes a non-null class slot as filled by
    // this start.
    TableRoms_ClearSlots();
    for (int s = 0; s < 3; ++s) {
        if (!StoreRom(roms.sources[s], roms.classSlots[s], source, context)) {
            *problem = RomProblem(s, roms.sources[s]);
            return false;
        }
    }
    PBRomRoute routes[kPBRomRoutesMax];
    const int count = TableRoms_Routes(roms.tableId, routes, kPBRomRoutesMax);
    for (int i = 0; i < count; ++i) {
        const PBRomRoute& route = routes[i];
        const PBRomTarget* classSlot = roms.classSlots[route.source];
        // An item below 0 stands for the whole image. When the class's own slot already holds it
        // the route is passed over, while a route for a single piece still runs.
        if (route.item < 0 && classSlot && classSlot->data && *classSlot->data) continue;
        const RSID rsid = TableRoms_RouteRsid(route, roms.sources[route.source]);
        // A route that is not required may fail: its slot is left alone and the loop goes on.
        if (!StoreRom(rsid, &route.target, source, context) && route.required) {
            *problem = RomProblem(route.source, rsid);
            return false;
        }
    }
    return true;
}

// What is wrong with a refused state, in words.
std::string StateFault(const EmuStateRefusal& r, uint32_t size) {
    char text[160];
    switch (r.fault) {
    case EmuStateFault::NewerVersion:
        StrPrintf(text, int(sizeof text), "is of version %d, newer than this program reads (%d)", r.version,
                  EMU_STATE_VERSION);
        return text;
    case EmuStateFault::BadVersion:
        StrPrintf(text, int(sizeof text),
                  "is damaged: its header gives version %d, which no build writes (this one writes %d)",
                  r.version, EMU_STATE_VERSION);
        return text;
    case EmuStateFault::BadTag:
        return std::string("is damaged: its ") + r.section + " tag is not where a state has it";
    case EmuStateFault::OtherMachine:
        if (r.nameFound[0])
            std::snprintf(text, sizeof text,
                          "is another machine's (the state of %s; this table's machine is %s)", r.nameFound,
                          r.nameWanted);
        else
            std::snprintf(text, sizeof text,
                          "is another machine's (machine id 0x%04X; this table's is 0x%04X)",
                          unsigned(r.machineFound), unsigned(r.machineWanted));
        return text;
    case EmuStateFault::TooLong: {
        char bytes[32], whole[32];
        StrFormatThousands(bytes, int(sizeof bytes) - 1, r.extraBytes);
        StrFormatThousands(whole, int(sizeof whole) - 1, size);
        // With 1 extra byte in a state of 8,193 this reads "is too long: 1 of its 8,193 bytes
        // follows its end tag"; the verb goes by the extra bytes, not by the total.
        return std::string("is too long: ") + bytes + " of its " + whole +
               (r.extraBytes == 1 ? " bytes follows " : " bytes follow ") +
               "its end tag (a state is exactly as long as its machine writes it)";
    }
    case EmuStateFault::CutShort: {
        const std::string where = std::string(r.section) == "board" ? "its board's section"
                                  : std::string(r.section) == "end" ? "its end tag"
                                  : std::string(r.section) == "header"
                                      ? "its header"
                                      : std::string("its ") + r.section + " section";
        char bytes[32];
        StrFormatThousands(bytes, int(sizeof bytes) - 1, size);
        return "is cut short: it ends in " + where + ", after " + bytes + (size == 1 ? " byte" : " bytes");
    }
    case EmuStateFault::BoardSection:
        return "holds a board section that this machine does not read";
    case EmuStateFault::NoEndTag:
        return "does not end where this machine's board section ends (a state of another table?)";
    case EmuStateFault::NoLegacyBoard:
        return "is a tagless image, which only a WPC machine reads";
    case EmuStateFault::Empty:
    case EmuStateFault::NotAState:
    case EmuStateFault::None:
        break;
    }
    return "is no machine state (a state begins with \"EMUPIN\")";
}

} // namespace table_machine

// Three answers are possible: nothing (no id, no record or a size of 0), found without data (a
// record that is not loaded), and found with data and size. TableMachine_RestoreState and
// TableMachine_CheckNvram rely on the difference: they accept the first as an item left out and
// refuse the second as one that does not read.
TableMachineBytes TableMachine_LoadedBytes(void*, RSID rsid) {
    TableMachineBytes bytes;
    ResourceRecord* record = nullptr;
    if (rsid == 0 || !LookupResource(rsid, &record) || !record || record->unpackedSize == 0) return bytes;
    bytes.found = true;
    if (!record->loaded || !record->data) return bytes;
    bytes.data = static_cast<const uint8_t*>(record->data);
    bytes.size = record->unpackedSize;
    return bytes;
}

int TableMachine_Start(const TableMachineRoms& roms, TableMachineSource source, void* context, char* reason,
                       int reasonSize) {
    using namespace table_machine;
    if (reason && reasonSize > 0) reason[0] = '\0';
    if (!source) source = TableMachine_LoadedBytes;
    std::string problem;
    if (!StoreRoms(roms, source, context, &problem)) {
        Say(reason, reasonSize, problem);
        return 0;
    }
    // emu_table_setup takes no arguments, so the table id, the sound table's id and the ROM slots
    // have to be in place before it runs.
    EmuSetup_TableId = roms.tableId;
    EmuSetup_EmuSamplesRsid = roms.emuSamples;
    // A machine set up before and never stopped gives back its voices and sound table.
    if (Emu_SoundCommands) Emu_StopAllSounds();
    gRunning = true;
    // A countdown left from an earlier machine would otherwise go on and take a snapshot of this
    // one at the wrong time.
    gStepsToKeep = 0;
    gKept.clear(); // a state kept from an earlier start belongs to the ROM images of then
    gKeptTable = roms.tableId;
    if (!emu_table_setup()) {
        const char* failure = EmuSetup_Failure()[0]
                                  ? EmuSetup_Failure()
                                  : "its machine does not start: Log.txt in the data folder says why";
        Say(reason, reasonSize, failure);
        // A board whose set-up failed never ran: nothing of it is shut down.
        gRunning = false;
        return 0;
    }
    return 1;
}

int TableMachine_RestoreState(RSID rsid, const TableMachineBytes& bytes, char* reason, int reasonSize) {
    using namespace table_machine;
    if (reason && reasonSize > 0) reason[0] = '\0';
    // An item left without bytes is a valid choice, so it counts as success just as id 0 does.
    if (rsid == 0 || (!bytes.found && !bytes.data)) return 1; // power-on
    const std::string what = "its attract-mode state (" + Id(rsid) + ") ";
    const char* toDo =
        ": put there a state this table's machine saved (docs/tables.md gives its size), or leave "
        "its item without bytes to start the machine from power-on";
    if (!bytes.data) {
        Say(reason, reasonSize, what + "does not read: make the package again with rezpack");
        return 0;
    }
    if (Emu_LoadStateFromBuffer(bytes.data, bytes.size)) return 1;
    Say(reason, reasonSize, what + StateFault(Emu_LastStateRefusal(), bytes.size) + toDo);
    return 0;
}

int TableMachine_CheckNvram(RSID rsid, const TableMachineBytes& bytes, char* reason, int reasonSize) {
    using namespace table_machine;
    if (reason && reasonSize > 0) reason[0] = '\0';
    if (rsid == 0 || (!bytes.found && !bytes.data)) return 1; // the machine sets its own
    const std::string what = "its NVRAM defaults (" + Id(rsid) + ") ";
    if (!bytes.data) {
        Say(reason, reasonSize, what + "do not read: make the package again with rezpack");
        return 0;
    }
    uint8_t* nvram = nullptr;
    uint32_t size = 0;
    // Without this hook both values keep their zeros, and the machine counts as one that keeps no
    // NVRAM.
    if (EmuHW.GetNvram) EmuHW.GetNvram(&nvram, &size);
    if (!nvram || size == 0) {
        Say(reason, reasonSize,
            what +
                "are in its package, but this table's machine keeps no NVRAM: leave that item without bytes");
        return 0;
    }
    // Only the size is compared; the bytes are neither examined nor copied here. Where 8,192 are
    // wanted, 8,000 are refused and so are 8,193.
    if (bytes.size == size) return 1;
    char found[32], wanted[32];
    StrFormatThousands(found, int(sizeof found) - 1, bytes.size);
    StrFormatThousands(wanted, int(sizeof wanted) - 1, size);
    Say(reason, reasonSize,
        what + "have " + found + " bytes, not the " + wanted +
            " of this machine's NVRAM: put there the NVRAM this table's machine keeps after a game (the save "
            "file docs/tables.md names), or leave its item without bytes for the machine to set its own");
    return 0;
}

// gKept is left as it is; the next TableMachine_Start or TableMachine_StartedFromPowerOn clears
// it. Zeroing the countdown keeps a later step from taking a snapshot of a stopped machine.
void TableMachine_Stop() {
    if (EmuHW.Shutdown) EmuHW.Shutdown();
    Emu_ResetSoundChannels();
    Emu_StopAllSounds();
    // How often the machine repeated each line it logged once.
    Log_CountedFlush();
    table_machine::gRunning = false;
    table_machine::gStepsToKeep = 0;
}

bool TableMachine_Running() {
    return table_machine::gRunning;
}

void TableMachine_StartedFromPowerOn(int tableId) {
    using namespace table_machine;
    gKept.clear();
    gKeptTable = tableId;
    // The multiplication comes before the division so that part seconds count: 2500 ms gives 2500
    // * 60 / 1000 = 150 steps, where dividing first would give 120. A wait below 17 ms gives 0,
    // and then no snapshot is taken.
    gStepsToKeep = TableRules_BootWaitMs(tableId) * kStepsPerSecond / 1000;
}

void TableMachine_Stepped(bool gameGoing) {
    using namespace table_machine;
    if (gStepsToKeep <= 0) return;
    // The count stops at 1 while a game is going, so the snapshot falls on the first later step
    // without one. From 150, the first 149 calls count down and the 150th is the earliest that can
    // take it.
    if (gStepsToKeep > 1) {
        --gStepsToKeep;
        return;
    }
    if (gameGoing) return; // the state of the attract mode, taken once no game runs
    // Set to 0 before the save, so that a failed one is not tried again at each step.
    gStepsToKeep = 0;
    if (!Emu_SaveStateImage(&gKept)) return;
    // The same state in the data folder: put into the table's package as its attract-mode state,
    // it starts the machine without the boot.
    if (Emu_SaveState())
        DebugLog(
            "Table %d: its machine booted from power-on. Its state (%d bytes) is kept for its restarts and "
            "written to %s: as the package's attract-mode state it starts the machine without the boot",
            gKeptTable, int(gKept.size()), EmuHW.StateFileName);
    else
        DebugLog("Table %d: its machine booted from power-on; its state (%d bytes) is kept for its restarts",
                 gKeptTable, int(gKept.size()));
}

const std::vector<uint8_t>* TableMachine_KeptState() {
    using namespace table_machine;
    // The pointer leads to gKept itself, so what it shows is gone after the next start.
    return gKept.empty() ? nullptr : &gKept;
}

void TableMachine_RestartFromState(RSID attractState) {
    const TableMachineBytes bytes = TableMachine_LoadedBytes(nullptr, attractState);
    // The package's state goes before the kept one, which is looked at only when the package's has
    // no loaded bytes. With neither, nothing is restored here.
    if (attractState != 0 && bytes.data) {
        Emu_LoadStateFromBuffer(bytes.data, bytes.size);
        return;
    }
    if (const std::vector<uint8_t>* kept = TableMachine_KeptState())
        Emu_LoadStateFromBuffer(kept->data(), uint32_t(kept->size()));
}
