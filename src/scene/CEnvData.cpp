/*
 * Gives the holder sole ownership of one CEnvData and clears its tables at both ends.
 */
#include "scene/CEnvData.h"

#include <cstring>

CEnvDataMap::CEnvDataMap() {
    mData = new CEnvData();
    std::memset(mTables, 0, sizeof mTables);
}

CEnvDataMap::~CEnvDataMap() {
    delete mData;
    mData = nullptr;
    std::memset(mTables, 0, sizeof mTables);
}
