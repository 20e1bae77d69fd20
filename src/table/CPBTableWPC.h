#pragma once

#include "table/CPBTable.h"

#include <cstdint>

// The data-driven WPC table: a complete table class for a WPC machine whose own behaviour comes
// from its definition (the table id, the display texts that show the machine's state) and an
// optional Lua script with named callbacks. The class factory creates it for table ids without a
// class of their own.

constexpr int kPBStatusTextRecords = 32;
constexpr int kPBStatusTextNameSize = 16; // 15 characters and the zero
constexpr int kPBStatusTextSize = 64;     // 63 characters and the zero
constexpr int kPBStatusTexts = 4;

struct PBStatusTextRecord {
    char name[kPBStatusTextNameSize];
    int32_t textCount; // 0 to 4
    struct {
        int32_t length;
        char text[kPBStatusTextSize];
    } texts[kPBStatusTexts];
};

// Lua callback flags of the definition's "LuaFlags".
enum : int32_t {
    kLuaFlagUpdate = 2,
    kLuaFlagCheckForGoals = 64,
    kLuaFlagCheckEmuState = 128,
};

class CPBTableWPC : public CPBTable {
public:
    explicit CPBTableWPC(int tableId = 0);
    ~CPBTableWPC() override;

    const char* GetClassName() const override { return "CPBTableWPC"; }
    int Update() override;
    int ResetLampGroup0() override { return 1; }
    int Init() override;
    int Shutdown() override { return 1; }
    int StartNewGame(int start) override;
    int OnBallDrained(CPBBallBase*) override { return CPBTable::OnBallDrained(nullptr); }
    int SavePlayerState(int) override { return 1; }
    int RestorePlayerState(int) override { return 1; }
    int BeginBall(int) override { return 1; }
    int OnBallLost(int) override { return 1; }
    int OnTilt(int) override { return 1; }
    int AttachLuaScript(const char* scriptName, RSID scriptRsid) override;
    int LoadDmdDisplayList(CSettingsFile* file, const char* row) override;

    // 1 when one text of the record of that name (compared without case) stands in the machine's
    // RAM at mStatusTextAddress.
    int MatchStatusText(const char* name) const;

    uint32_t mStatusTextAddress = 0;
    int32_t mStatusTextCount = 0;
    PBStatusTextRecord mStatusTexts[kPBStatusTextRecords] = {};
};

// Creates the class on the OBJECT heap for the class factory (null when that fails).
CPBTable* CPBTableWPC_Create(int tableId);
// The class factory's readiness test: the class runs WPC machines only; for a table id of any
// other board family it answers 0 with the reason for the player.
int CPBTableWPC_Ready(int tableId, char* reason, int reasonSize);
