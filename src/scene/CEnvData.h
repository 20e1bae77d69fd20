#pragma once

#include "engine/CObject.h"
#include "engine/CPCHeapManager.h"

#include <cstdint>
#include <vector>

// Environment data held by every table object. Nothing fills or reads the records yet.
class CEnvData : public CObject {
public:
    struct Record {
        uint32_t key;
        uint32_t value;
    };
    using RecordList = std::vector<Record, StlHeapAllocator<Record>>;

    const char* GetClassName() const override { return "CEnvData"; }
    int GetClassId() const override { return 8; }

    RecordList mRecords;
};

// The environment-data holder a table object owns from its construction to its destruction:
// one CEnvData and four tables of 250 entries.
class CEnvDataMap : public CObject {
public:
    static constexpr int kEntries = 250;

    CEnvDataMap();
    ~CEnvDataMap() override;
    CEnvDataMap(const CEnvDataMap&) = delete;
    CEnvDataMap& operator=(const CEnvDataMap&) = delete;

    const char* GetClassName() const override { return "CEnvDataMap"; }
    int GetClassId() const override { return 8; }

    CEnvData* mData = nullptr;
    uint32_t mTables[4][kEntries] = {};
};
