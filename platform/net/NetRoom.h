/*
 * Holds the client's picture of a room, with its settings, properties and player list. The public
 * side has getters but no setters; the fields are changed through the friend class NetClient.
 */
#pragma once
// The room this client is in.
#include <memory>
#include <string>
#include <vector>

#include "net/NetHashtable.h"
#include "net/NetPlayer.h"

class NetRoom {
public:
    // Returned references point at the room's own members, so copy what must outlive the room or a
    // later change to it.
    const std::string& Name() const { return name; }
    int PlayerCount() const { return static_cast<int>(players.size()); }
    int MaxPlayers() const { return maxPlayers; }
    bool IsOpen() const { return isOpen; }
    bool IsVisible() const { return isVisible; }
    bool PublishUserId() const { return publishUserId; }
    int MasterClientId() const { return masterActor; }
    const NetHashtable& CustomProperties() const { return properties; }
    const std::vector<std::string>& PropertiesListedInLobby() const { return lobbyKeys; }
    // By actor number, smallest first.
    const std::vector<std::shared_ptr<NetPlayer>>& Players() const { return players; }
    std::shared_ptr<NetPlayer> GetPlayer(int actorNumber) const;

private:
    friend class NetClient;

    std::string name;
    int maxPlayers = 0;
    bool isOpen = true;
    bool isVisible = true;
    bool publishUserId = false;
    int masterActor = 0;
    NetHashtable properties;
    std::vector<std::string> lobbyKeys;
    // Kept in ascending actor order, as Players() promises.
    std::vector<std::shared_ptr<NetPlayer>> players;
};
