// In a room: properties, the master client, networked objects, the state stream, RPC targets,
// the late joiner's burst and the server's authority over who says what.
#include "server_fixture.h"

namespace {
NetValue Data(std::vector<NetValue> items) { return NetValue(std::move(items)); }
}  // namespace

TEST_F(ServerTest, PropertyChangesComeBackToEveryoneAndForeignWritesAreRefused) {
    TestPeer& a = Creator("r");
    TestPeer& b = Joiner("r");
    a.client.SetLocalPlayerCustomProperties(NetHashtable{{"pI", uint8_t(0)}});
    // Applied when the server's echo arrives, on the sender too.
    EXPECT_FALSE(a.client.LocalPlayer()->CustomProperties().Contains("pI"));
    ASSERT_TRUE(Pump([&] { return a.rec.Has("PlayerProps:1:{pI=0}") && b.rec.Has("PlayerProps:1:{pI=0}"); }));
    EXPECT_EQ(b.client.GetPlayer(1)->CustomProperties().Get("pI").AsInt(-1), 0);

    b.client.SetRoomCustomProperties(NetHashtable{{"MP", 4}});
    ASSERT_TRUE(Pump([&] { return a.rec.Has("RoomProps:{MP=4}") && b.rec.Has("RoomProps:{MP=4}"); }));
    EXPECT_EQ(a.client.CurrentRoom()->CustomProperties().Get("MP").AsInt(), 4);

    // B may not write A's properties: B is told, nobody sees a change.
    b.client.SetPlayerCustomProperties(1, NetHashtable{{"pI", uint8_t(5)}});
    ASSERT_TRUE(Pump([&] { return b.rec.Has("Error:-4:Properties of actor 1 are not yours to set"); }));
    Barrier(b, a);
    EXPECT_EQ(Matching(a.rec.events, "PlayerProps:1:"), (std::vector<std::string>{"PlayerProps:1:{pI=0}"}));
    EXPECT_EQ(a.client.LocalPlayer()->CustomProperties().Get("pI").AsInt(-1), 0);

    // A null removes the key everywhere.
    a.client.SetLocalPlayerCustomProperties(NetHashtable{{"pI", NetValue()}});
    ASSERT_TRUE(Pump([&] { return b.rec.Has("PlayerProps:1:{pI=null}"); }));
    EXPECT_FALSE(b.client.GetPlayer(1)->CustomProperties().Contains("pI"));

    // Properties set before joining travel with the join.
    TestPeer& c = Connect();
    c.client.SetLocalPlayerCustomProperties(NetHashtable{{"color", "FF0000FF"}});
    c.client.JoinRoom("r");
    ASSERT_TRUE(Pump([&] { return a.rec.Has("Entered:3"); }));
    EXPECT_EQ(a.client.GetPlayer(3)->CustomProperties().Get("color").AsString(), "FF0000FF");
}

TEST_F(ServerTest, MasterRoleMovesToTheLowestActorAndCarriesTheSceneViews) {
    TestPeer& a = Creator("r");
    TestPeer& b = Joiner("r");
    TestPeer& c = Joiner("r");
    auto sceneB = b.client.RegisterSceneView(5);
    ASSERT_TRUE(sceneB);
    EXPECT_FALSE(sceneB->IsMine());
    EXPECT_TRUE(a.client.RegisterSceneView(5)->IsMine());

    a.client.Disconnect();
    ASSERT_TRUE(Pump([&] { return b.rec.Has("Master:2") && c.rec.Has("Master:2"); }));
    EXPECT_EQ(Matching(c.rec.events, "Left:").front(), "Left:1");
    EXPECT_TRUE(b.client.IsMasterClient());
    EXPECT_TRUE(b.client.MasterClient()->IsMasterClient());
    EXPECT_TRUE(sceneB->IsMine());

    // Only the master hands over.
    EXPECT_FALSE(c.client.SetMasterClient(3));
    ASSERT_TRUE(b.client.SetMasterClient(3));
    ASSERT_TRUE(Pump([&] { return c.rec.Has("Master:3") && b.rec.Has("Master:3"); }));
    EXPECT_FALSE(sceneB->IsMine());
}

TEST_F(ServerTest, ObjectsStateAndRpcsReachOthersAndTheStreamKeepsOnlyTheLatest) {
    TestPeer& a = Creator("r");
    TestPeer& b = Joiner("r");
    auto car = a.client.Instantiate("Cars/Car1", {1, 2, 3}, {0, 0, 0, 1}, 0, Data({"{}", "FF00FFFF"}));
    ASSERT_TRUE(car);
    EXPECT_EQ(car->ViewIds, std::vector<int>{1001});
    ASSERT_TRUE(Pump([&] { return b.rec.Has("+Cars/Car1:1001:owner1:[\"{}\", \"FF00FFFF\"]"); }));
    auto remote = b.client.GetView(1001);
    ASSERT_TRUE(remote);
    EXPECT_FALSE(remote->IsMine());
    EXPECT_EQ(remote->InstantiationData().AsArray().at(1).AsString(), "FF00FFFF");
    EXPECT_EQ(b.client.GetInstantiation(1001)->Position, (NetVector3{1, 2, 3}));

    // The stream goes out at the serialization rate of the owner's clock: one state per 0.1 s.
    a.stateOut = NetValue(1);
    a.clock += 0.1;
    a.client.Service();  // a tick: sends 1
    a.stateOut = NetValue(2);
    a.clock += 0.05;
    a.client.Service();  // between ticks: nothing
    ASSERT_TRUE(Pump([&] { return b.rec.Has("State:1001:1"); }));
    a.stateOut = NetValue(3);
    a.clock += 0.05;
    ASSERT_TRUE(Pump([&] { return b.rec.Has("State:1001:3"); }));
    EXPECT_EQ(Matching(b.rec.events, "State:"), (std::vector<std::string>{"State:1001:1", "State:1001:3"}));
    EXPECT_TRUE(Matching(a.rec.events, "State:").empty());  // the owner never reads its own view

    // All runs at the caller at once, Others does not; both reach B stamped with A's actor number.
    a.client.Rpc(1001, "Log", RpcTarget::All, {NetValue("all")});
    a.client.Rpc(1001, "Log", RpcTarget::Others, {NetValue("others")});
    EXPECT_EQ(Matching(a.rec.events, "Rpc:"), (std::vector<std::string>{"Rpc:1001:from1:[\"all\"]"}));
    ASSERT_TRUE(Pump([&] { return b.rec.Has("Rpc:1001:from1:[\"others\"]"); }));
    EXPECT_EQ(Matching(b.rec.events, "Rpc:"),
              (std::vector<std::string>{"Rpc:1001:from1:[\"all\"]", "Rpc:1001:from1:[\"others\"]"}));
    // B may call RPCs on A's view; the stamp says who did.
    b.client.Rpc(1001, "Log", RpcTarget::MasterClient, {NetValue("to master")});
    ASSERT_TRUE(Pump([&] { return a.rec.Has("Rpc:1001:from2:[\"to master\"]"); }));

    ASSERT_TRUE(a.client.Destroy(1001));
    EXPECT_FALSE(car->Views[0]->IsAlive());
    ASSERT_TRUE(Pump([&] { return b.rec.Has("-1001"); }));
    EXPECT_EQ(b.client.GetView(1001), nullptr);
}

TEST_F(ServerTest, AllViaServerArrivesInTheServersOrderEverywhereTheSenderIncluded) {
    TestPeer& a = Creator("r");
    TestPeer& b = Joiner("r");
    TestPeer& c = Joiner("r");
    for (TestPeer* p : {&a, &b, &c}) p->Wire(*p->client.RegisterSceneView(1));
    for (int i = 0; i < 10; ++i) {
        for (TestPeer* p : {&a, &b, &c}) p->client.Rpc(1, "Log", RpcTarget::AllViaServer, {NetValue(i)});
        // Nothing runs at the caller before the server's echo.
        EXPECT_TRUE(Matching(a.rec.events, "Rpc:").size() <= static_cast<size_t>(3 * i + 3));
        PollAll();
    }
    ASSERT_TRUE(Pump([&] {
        return Matching(a.rec.events, "Rpc:").size() == 30 && Matching(b.rec.events, "Rpc:").size() == 30 &&
               Matching(c.rec.events, "Rpc:").size() == 30;
    }));
    auto order = Matching(a.rec.events, "Rpc:");
    EXPECT_EQ(Matching(b.rec.events, "Rpc:"), order);
    EXPECT_EQ(Matching(c.rec.events, "Rpc:"), order);
    for (int actor = 1; actor <= 3; ++actor) {
        std::vector<std::string> fromOne;
        for (const auto& e : order)
            if (e.rfind("Rpc:1:from" + std::to_string(actor) + ":", 0) == 0) fromOne.push_back(e);
        ASSERT_EQ(fromOne.size(), 10u);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(fromOne[i], "Rpc:1:from" + std::to_string(actor) + ":[" + std::to_string(i) + "]");
    }
}

TEST_F(ServerTest, LateJoinerGetsOneOrderedBurstBeforeLiveTraffic) {
    TestPeer& a = Creator("r");
    TestPeer& b = Joiner("r");
    a.client.SetRoomCustomProperties(NetHashtable{{"MP", 1}});
    a.client.Instantiate("Characters/Tovel-Character", {}, {}, 0, Data({"{}", "Alice", "FF0000FF"}));
    a.client.Instantiate("Cars/Car1", {}, {}, 0, Data({"{\"car\":1}", "FF0000FF"}));
    Barrier(a, b);  // the server's order decides; make it A's objects first
    b.client.Instantiate("Cars/Car2", {}, {}, 0, Data({"{}", "00FF00FF"}));
    auto gone = a.client.Instantiate("Props/Cone", {}, {}, 0, Data({}));
    ASSERT_TRUE(Pump([&] {
        return a.rec.Has("+Cars/Car2:2001:owner2:[\"{}\", \"00FF00FF\"]") && b.rec.Has("+Props/Cone:1003:owner1:[]");
    }));

    // Buffered calls from both players on several views, one that is not buffered, and one on an
    // object destroyed afterwards, which goes with it.
    a.client.Rpc(1002, "Log", RpcTarget::AllBuffered, {NetValue("a-in-car")});
    b.client.Rpc(1002, "Log", RpcTarget::AllBuffered, {NetValue("b-in-a's-car")});
    Barrier(b, a);
    a.client.Rpc(1001, "Log", RpcTarget::AllBufferedViaServer, {NetValue("a-walks")});
    a.client.Rpc(1001, "Log", RpcTarget::All, {NetValue("not kept")});
    a.client.Rpc(1003, "Log", RpcTarget::AllBuffered, {NetValue("cone")});
    b.client.Rpc(2001, "Log", RpcTarget::OthersBuffered, {NetValue("b-car")});
    Barrier(b, a);
    ASSERT_TRUE(a.client.Destroy(gone->ViewIds[0]));
    // Latest state of A's car.
    a.stateOut = NetValue(41);
    a.client.Service();
    a.clock += 0.1;
    a.stateOut = NetValue(42);
    ASSERT_TRUE(Pump([&] { return b.rec.Has("State:1002:42"); }));

    // C switches its queue off in its joined callback, as the lobby does while the scene loads.
    TestPeer& c = Connect();
    struct QueueOff : NetCallbacks {
        NetClient* client;
        void OnJoinedRoom() override { client->SetMessageQueueRunning(false); }
    } off;
    off.client = &c.client;
    c.client.AddCallbackTarget(&off);
    c.rec.events.clear();
    c.client.JoinRoom("r");
    ASSERT_TRUE(Pump([&] { return c.client.InRoom(); }));
    for (int i = 0; i < 20; ++i) PollAll();
    EXPECT_EQ(c.rec.events, (std::vector<std::string>{"JoinedRoom"}));
    EXPECT_EQ(c.client.CurrentRoom()->CustomProperties().Get("MP").AsInt(), 1);
    EXPECT_EQ(c.client.CurrentRoom()->PlayerCount(), 3);
    c.client.RemoveCallbackTarget(&off);

    // Live traffic sent while C's burst is held must come after it.
    a.client.Rpc(1001, "Log", RpcTarget::Others, {NetValue("live")});
    for (int i = 0; i < 5; ++i) PollAll();
    c.client.SetMessageQueueRunning(true);
    ASSERT_TRUE(Pump([&] { return c.rec.Has("Rpc:1001:from1:[\"live\"]"); }));
    std::vector<std::string> seen;
    for (const auto& e : c.rec.events)
        if (e[0] == '+' || e[0] == '-' || e.rfind("Rpc:", 0) == 0 || e.rfind("State:", 0) == 0) seen.push_back(e);
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "+Characters/Tovel-Character:1001:owner1:[\"{}\", \"Alice\", \"FF0000FF\"]",
                        "State:1001:42",
                        "+Cars/Car1:1002:owner1:[\"{\"car\":1}\", \"FF0000FF\"]",
                        "State:1002:42",
                        "+Cars/Car2:2001:owner2:[\"{}\", \"00FF00FF\"]",
                        "Rpc:1002:from1:[\"a-in-car\"]",
                        "Rpc:1002:from2:[\"b-in-a's-car\"]",
                        "Rpc:1001:from1:[\"a-walks\"]",
                        "Rpc:2001:from2:[\"b-car\"]",
                        "Rpc:1001:from1:[\"live\"]",
                    }));
}

TEST_F(ServerTest, ALeaversObjectsAndBufferedCallsDisappearEverywhere) {
    TestPeer& a = Creator("r");
    TestPeer& b = Joiner("r");
    b.client.Instantiate("Cars/Car2", {}, {}, 0, Data({}));
    b.client.Instantiate("Characters/Tovel-Character", {}, {}, 0, Data({}));
    a.client.Instantiate("Cars/Car1", {}, {}, 0, Data({}));
    ASSERT_TRUE(Pump([&] {
        return a.rec.Has("+Characters/Tovel-Character:2002:owner2:[]") && b.rec.Has("+Cars/Car1:1001:owner1:[]");
    }));
    b.client.Rpc(1001, "Log", RpcTarget::AllBuffered, {NetValue("b sat in a's car")});
    a.client.Rpc(2001, "Log", RpcTarget::AllBuffered, {NetValue("a sat in b's car")});
    Barrier(b, a);
    Barrier(a, b);

    a.rec.events.clear();
    b.client.Disconnect();
    ASSERT_TRUE(Pump([&] { return a.rec.Has("-2002"); }));
    // The leave comes first, so a handler can still look at the leaver's objects.
    EXPECT_EQ(Matching(a.rec.events, "Left:").size(), 1u);
    std::vector<std::string> order;
    for (const auto& e : a.rec.events)
        if (e[0] == '-' || e.rfind("Left:", 0) == 0) order.push_back(e);
    EXPECT_EQ(order, (std::vector<std::string>{"Left:2", "-2001", "-2002"}));
    EXPECT_EQ(a.client.InstantiationCount(), 1u);

    // A newcomer sees only what is left: A's car, and no call of B's or on B's views.
    TestPeer& c = Joiner("r");
    a.client.Rpc(1001, "Log", RpcTarget::Others, {NetValue("after")});
    ASSERT_TRUE(Pump([&] { return c.rec.Has("Rpc:1001:from1:[\"after\"]"); }));
    std::vector<std::string> seen;
    for (const auto& e : c.rec.events)
        if (e[0] == '+' || e.rfind("Rpc:", 0) == 0) seen.push_back(e);
    EXPECT_EQ(seen, (std::vector<std::string>{"+Cars/Car1:1001:owner1:[]", "Rpc:1001:from1:[\"after\"]"}));
}

TEST_F(ServerTest, OnlyTheOwnerMayDestroyOrStreamAView) {
    TestPeer& a = Creator("r");
    TestPeer& b = Joiner("r");
    a.client.Instantiate("Cars/Car1", {}, {}, 0, Data({}));
    ASSERT_TRUE(Pump([&] { return b.rec.Has("+Cars/Car1:1001:owner1:[]"); }));

    // The client layer refuses at once; a raw peer in the room gets the server's refusal.
    EXPECT_FALSE(b.client.Destroy(1001));
    RawPeer& raw = Raw();
    raw.SendMsg(netproto::JoinRoom{"r", "", {}});
    ASSERT_TRUE(Pump([&] { return raw.Got(netproto::Msg::JoinedRoom) && a.rec.Has("Entered:3"); }));
    raw.SendMsg(netproto::Destroy{1001});
    netproto::Instantiate foreign;
    foreign.prefab = "Cars/Fake";
    foreign.viewIds = {1005};  // actor 1's range
    raw.SendMsg(foreign);
    netproto::ViewState fake{1001, {}};
    NetWriter seg;
    seg.Value(NetValue(666));
    fake.segments.push_back(seg.Take());
    raw.SendMsg(netproto::State{{fake}}, false);
    netproto::Instantiate own;
    own.prefab = "Cars/Own";
    own.viewIds = {3001};
    raw.SendMsg(own);
    ASSERT_TRUE(Pump([&] { return a.rec.Has("+Cars/Own:3001:owner3:null"); }));
    EXPECT_FALSE(a.rec.Has("-1001"));
    EXPECT_FALSE(b.rec.Has("-1001"));
    EXPECT_TRUE(Matching(b.rec.events, "+Cars/Fake").empty());
    EXPECT_TRUE(Matching(b.rec.events, "State:").empty());
    int refusals = 0;
    for (const auto& m : raw.received) {
        if (m.empty() || m[0] != static_cast<uint8_t>(netproto::Msg::ErrorInfo)) continue;
        NetReader r(m.data() + 1, m.size() - 1);
        netproto::ErrorInfo e;
        ASSERT_TRUE(netproto::Read(r, e));
        EXPECT_EQ(e.code, ReturnCode::OperationDenied);
        ++refusals;
    }
    EXPECT_EQ(refusals, 2);
}
