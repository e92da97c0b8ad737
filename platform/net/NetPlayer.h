#pragma once
// A player of the current room as this client knows it. NetClient keeps one object per actor and
// updates it in place, so a held pointer sees later changes; the local player's object lives as long
// as the client and keeps its properties between rooms (they are sent again on the next join).
#include <string>

#include "net/NetHashtable.h"

class NetPlayer {
public:
    NetPlayer(int actorNumber, bool isLocal) : actorNumber(actorNumber), isLocal(isLocal) {}

    // 0 for the local player outside a room.
    int ActorNumber() const { return actorNumber; }
    bool IsLocal() const { return isLocal; }
    bool IsMasterClient() const { return isMaster; }
    const std::string& NickName() const { return nickName; }
    // Empty for other players unless the room publishes user ids.
    const std::string& UserId() const { return userId; }
    const NetHashtable& CustomProperties() const { return properties; }
    // False once the player left the room.
    bool IsInRoom() const { return inRoom; }

    // "#02 'Nick' (userId) {key=value}" for logs.
    std::string ToStringFull() const;

private:
    friend class NetClient;

    int actorNumber;
    bool isLocal;
    bool isMaster = false;
    bool inRoom = false;
    std::string nickName;
    std::string userId;
    NetHashtable properties;
};
