#pragma once
// One room as the lobby lists it.
#include <string>

#include "net/NetHashtable.h"

struct RoomInfo {
    std::string Name;
    bool IsVisible = true;
    bool IsOpen = true;
    bool RemovedFromList = false;
    int PlayerCount = 0;
    int MaxPlayers = 0;
    // Only the keys the room publishes to the lobby.
    NetHashtable CustomProperties;
};
