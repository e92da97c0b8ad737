#pragma once
// Options of a room being created.
#include <string>
#include <vector>

#include "net/NetHashtable.h"

struct RoomOptions {
    int MaxPlayers = 0;  // 0: no limit
    bool IsVisible = true;
    bool IsOpen = true;
    bool PublishUserId = false;
    NetHashtable CustomRoomProperties;
    // Keys of CustomRoomProperties that the lobby's room list shows.
    std::vector<std::string> CustomRoomPropertiesForLobby;
    // Checked by the server on every join; never sent to any client.
    std::string JoinSecret;
};
