#include "online/TournamentManager.h"

#include "online/RemoteSql.h"
#include "online/WebClient.h"

#include <cstring>

TournamentManager::TournamentManager() {
    Reset();
}

TournamentManager* TournamentManager::GetInstance() {
    static TournamentManager instance;
    return &instance;
}

void TournamentManager::Reset() {
    VoiceRecord* voice = mWarningVoice;
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    mTier = -1;
    mTopTier = 3;
    mWarningVoice = voice;
}

bool TournamentManager::ConnectToTournamentDb() {
    OnlineLock lock(Online_ServiceMutex());
    if (!mDatabaseOpen) {
        mDatabaseOpen = 1;
        mySQLCurrentDb = -1;
    }
    if (mTournamentDbConnected) return false;
    if (mySQLConnect("Tournaments")) {
        mTournamentDbConnected = 1;
        return true;
    }
    mySQLDisconnect();
    mDatabaseOpen = 0;
    return false;
}

void TournamentManager::DisconnectTournamentDb() {
    OnlineLock lock(Online_ServiceMutex());
    if (mDatabaseOpen && mTournamentDbConnected) {
        mySQLCurrentDb = -1;
        mDatabaseOpen = 0;
        mTournamentDbConnected = 0;
    }
}
