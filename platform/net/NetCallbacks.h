#pragma once
// What the room service tells the game. A receiver registers with NetClient::AddCallbackTarget and
// overrides what it needs; every call comes from NetClient::Service on the thread that drives it.
#include <memory>
#include <string>
#include <vector>

#include "net/NetHashtable.h"
#include "net/NetPlayer.h"
#include "net/NetTypes.h"
#include "net/RoomInfo.h"

class NetCallbacks {
public:
    virtual ~NetCallbacks() = default;

    // Connection.
    virtual void OnConnected() {}
    virtual void OnConnectedToMaster() {}
    virtual void OnDisconnected(DisconnectCause) {}
    // This service has one region and no custom authentication or friends; these are never raised
    // and exist so receivers written for them compile.
    virtual void OnRegionListReceived(const std::vector<std::string>&) {}
    virtual void OnCustomAuthenticationResponse(const NetHashtable&) {}
    virtual void OnCustomAuthenticationFailed(const std::string&) {}
    virtual void OnFriendListUpdate(const std::vector<std::string>&) {}

    // Lobby.
    virtual void OnJoinedLobby() {}
    virtual void OnLeftLobby() {}
    virtual void OnLobbyStatisticsUpdate(const std::vector<LobbyStatistics>&) {}
    virtual void OnRoomListUpdate(const std::vector<RoomInfo>&) {}

    // Matchmaking.
    virtual void OnCreatedRoom() {}
    virtual void OnCreateRoomFailed(int16_t, const std::string&) {}
    virtual void OnJoinedRoom() {}
    virtual void OnJoinRoomFailed(int16_t, const std::string&) {}
    virtual void OnJoinRandomFailed(int16_t, const std::string&) {}
    virtual void OnLeftRoom() {}

    // In the room.
    virtual void OnPlayerEnteredRoom(const std::shared_ptr<NetPlayer>&) {}
    virtual void OnPlayerLeftRoom(const std::shared_ptr<NetPlayer>&) {}
    virtual void OnPlayerPropertiesUpdate(const std::shared_ptr<NetPlayer>&, const NetHashtable&) {}
    virtual void OnRoomPropertiesUpdate(const NetHashtable&) {}
    virtual void OnMasterClientSwitched(const std::shared_ptr<NetPlayer>&) {}
    // An operation the server refused (a foreign property write, a view that is not yours, ...).
    virtual void OnErrorInfo(int16_t, const std::string&) {}
};
