// Offline mode: the same client calls as online, with no server anywhere.
#include <gtest/gtest.h>

#include "net/NetClient.h"
#include "net/NetLog.h"

namespace {

// Writes each callback as one line, so a test can compare the exact sequence.
struct Recorder : NetCallbacks {
    std::vector<std::string> events;
    void OnConnectedToMaster() override { events.push_back("ConnectedToMaster"); }
    void OnDisconnected(DisconnectCause c) override { events.push_back("Disconnected:" + std::to_string(int(c))); }
    void OnJoinedLobby() override { events.push_back("JoinedLobby"); }
    void OnCreatedRoom() override { events.push_back("CreatedRoom"); }
    void OnJoinedRoom() override { events.push_back("JoinedRoom"); }
    void OnLeftRoom() override { events.push_back("LeftRoom"); }
    // The table's text is part of the line, so a comparison checks the actor, the keys and the
    // values in one go.
    void OnPlayerPropertiesUpdate(const std::shared_ptr<NetPlayer>& p, const NetHashtable& t) override {
        events.push_back("PlayerProps:" + std::to_string(p->ActorNumber()) + ":" + t.ToString());
    }
    void OnRoomPropertiesUpdate(const NetHashtable& t) override { events.push_back("RoomProps:" + t.ToString()); }
};

// The client starts out neither connected nor offline, and each test chooses the mode itself.
// Callbacks land in rec, while the object and RPC handlers write to their own lists, so the order
// between a callback and an object event is not recorded.
struct OfflineFixture : ::testing::Test {
    NetClient client;
    Recorder rec;
    std::vector<std::string> objects;
    std::vector<std::string> rpcs;

    void SetUp() override {
        client.AddCallbackTarget(&rec);
        // Plays the part of the game's object factory. Each new object becomes "+prefab:first view
        // id:owner:data", and "Hit" is registered on its first view here, before Instantiate
        // returns, so an RPC sent straight afterwards already finds its handler.
        client.SetInstantiateHandler([this](NetInstantiation& o) {
            objects.push_back("+" + o.PrefabName + ":" + std::to_string(o.ViewIds[0]) + ":" +
                              std::to_string(o.OwnerActor) + ":" + o.Data.ToString());
            o.Views[0]->RegisterRpc("Hit", [this](const std::vector<NetValue>& a, const RpcInfo& i) {
                rpcs.push_back("Hit:" + std::to_string(i.SenderActor) + ":" + NetValue(a).ToString());
            });
        });
        // The matching "-" line leaves out owner and data; prefab and view id are enough to pair
        // it with its "+" line.
        client.SetDestroyHandler([this](NetInstantiation& o) {
            objects.push_back("-" + o.PrefabName + ":" + std::to_string(o.ViewIds[0]));
        });
    }
};

}  // namespace

TEST_F(OfflineFixture, RoomObjectsRpcsAndPropertiesRunLocally) {
    // The state changes at once, as the next check shows, but the callback is only delivered by
    // Service.
    client.SetOfflineMode(true);
    EXPECT_TRUE(client.IsConnectedAndReady());
    client.Service();
    EXPECT_EQ(rec.events, (std::vector<std::string>{"ConnectedToMaster"}));

    RoomOptions options;
    options.MaxPlayers = 4;
    options.CustomRoomProperties.Set("MP", 2);
    ASSERT_TRUE(client.CreateRoom("offline", options));
    client.Service();
    EXPECT_EQ(rec.events, (std::vector<std::string>{"ConnectedToMaster", "CreatedRoom", "JoinedRoom"}));
    ASSERT_TRUE(client.InRoom());
    EXPECT_EQ(client.LocalPlayer()->ActorNumber(), 1);
    EXPECT_TRUE(client.IsMasterClient());
    EXPECT_EQ(client.CurrentRoom()->CustomProperties().Get("MP").AsInt(), 2);

    // The factory runs inside Instantiate, as it does online for this client's own objects.
    auto car = client.Instantiate("Cars/Car1", {1, 2, 3}, {}, 0, NetValue(std::vector<NetValue>{"{}", "FF00FFFF"}));
    ASSERT_TRUE(car);
    // The local player is actor 1 and its first view gets id 1001, the id that the RPC calls below
    // use.
    EXPECT_EQ(objects, (std::vector<std::string>{"+Cars/Car1:1001:1:[\"{}\", \"FF00FFFF\"]"}));
    EXPECT_TRUE(car->Views[0]->IsMine());

    // All and AllViaServer run here at once; Others reaches nobody.
    EXPECT_TRUE(client.Rpc(1001, "Hit", RpcTarget::All, {NetValue(5)}));
    // Reaching nobody still counts as success: the call returns true, and 6 is absent from the
    // list below.
    EXPECT_TRUE(client.Rpc(1001, "Hit", RpcTarget::Others, {NetValue(6)}));
    EXPECT_TRUE(car->Views[0]->RPC("Hit", RpcTarget::AllViaServer, {NetValue(7)}));
    EXPECT_TRUE(client.Rpc(1001, "Hit", RpcTarget::AllBuffered, {NetValue(8)}));
    EXPECT_EQ(rpcs, (std::vector<std::string>{"Hit:1:[5]", "Hit:1:[7]", "Hit:1:[8]"}));

    // Properties come back as callbacks at the next Service, and are applied.
    rec.events.clear();
    client.SetLocalPlayerCustomProperties(NetHashtable{{"pI", uint8_t(0)}});
    client.SetRoomCustomProperties(NetHashtable{{"N", "name"}});
    client.Service();
    // The room already holds MP=2, yet the callback's table has only N: it carries the change, not
    // the full set of properties.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"PlayerProps:1:{pI=0}", "RoomProps:{N=\"name\"}"}));
    // The fallback of -1 tells a stored 0 from a missing key, which a fallback of 0 would hide.
    EXPECT_EQ(client.LocalPlayer()->CustomProperties().Get("pI").AsInt(-1), 0);

    // Leaving destroys the room's objects and ends on the master, ready for another room.
    rec.events.clear();
    ASSERT_TRUE(client.LeaveRoom());
    client.Service();
    EXPECT_EQ(objects.back(), "-Cars/Car1:1001");
    // The test still holds car after the room is gone, so its view must report itself dead rather
    // than merely disappear.
    EXPECT_FALSE(car->Views[0]->IsAlive());
    EXPECT_EQ(rec.events, (std::vector<std::string>{"LeftRoom", "ConnectedToMaster"}));
    EXPECT_FALSE(client.InRoom());
}

TEST_F(OfflineFixture, MessageQueueSwitchHoldsCallbacksInOrder) {
    client.SetOfflineMode(true);
    client.CreateRoom("offline", RoomOptions());
    client.Service();
    rec.events.clear();

    // With the queue stopped, property changes are still accepted but their callbacks wait.
    // Service runs twice to show that a repeated call does not let them out either.
    client.SetMessageQueueRunning(false);
    client.SetRoomCustomProperties(NetHashtable{{"a", 1}});
    client.SetLocalPlayerCustomProperties(NetHashtable{{"b", 2}});
    client.Service();
    client.Service();
    EXPECT_TRUE(rec.events.empty());

    client.SetMessageQueueRunning(true);
    client.Service();
    // Nothing was lost or merged while the queue stood still: the room change was made first and
    // is reported first.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"RoomProps:{a=1}", "PlayerProps:1:{b=2}"}));
}

TEST_F(OfflineFixture, OnlineOnlyCallsAreRefusedOutsideARoom) {
    std::vector<std::string> log;
    // The sink captures a local vector by reference, so it has to be removed before this test
    // returns; otherwise a later log line would write to a dead object.
    NetLog::SetSink([&](NetLogLevel, const std::string& line) { log.push_back(line); });
    // Offline mode is still off here, so no room can exist. Both calls must fail through their
    // return value and leave one log line each.
    EXPECT_EQ(client.Instantiate("Cars/Car1", {}, {}), nullptr);
    EXPECT_FALSE(client.Rpc(1, "Hit", RpcTarget::All));
    NetLog::SetSink(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"[NetClient] Instantiate(\"Cars/Car1\") refused: not in a room.",
                                             "[NetClient] RPC \"Hit\" refused: not in a room."}));

    // Turning offline mode off leaves the offline room (OnLeftRoom), as the connection manager expects.
    client.SetOfflineMode(true);
    client.CreateRoom("r", RoomOptions());
    client.Service();
    rec.events.clear();
    client.SetOfflineMode(false);
    client.Service();
    // Unlike LeaveRoom in offline mode, no "ConnectedToMaster" follows, because there is no
    // offline master left to return to.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"LeftRoom"}));
    EXPECT_FALSE(client.IsConnected());
}
