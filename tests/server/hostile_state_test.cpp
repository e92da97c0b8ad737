// What a few clients cannot do to everybody else: grow a room, a player or a lobby listing past
// what one message carries, fill a room's call buffer or object table, or guess a join secret by
// reconnecting. Honest traffic next to them keeps working.
#include <set>

#include "net/NetReader.h"
#include "server_fixture.h"

namespace {

// Every payload here is built from these strings, so a test's sizes can be added up in KiB from
// the count passed in.
NetValue Bytes(size_t n) { return NetValue(std::string(n, 'x')); }

// The per-connection rate limits are not what these tests are about: room for the traffic.
class HostileStateTest : public ServerTest {
protected:
    // A subclass that overrides this again must call this version first, or it loses the raised
    // bursts.
    void Configure(ServerConfig& c) override {
        // Only the burst allowances grow; the per-second rates keep their configured values.
        c.limits.reliableBurst = 2000;
        c.limits.bytesBurst = 16 * 1024 * 1024;
    }

    // Sends CreateRoom from a raw peer and pumps until that peer is told it has joined. The check
    // is an EXPECT because ASSERT cannot be used in a function that returns a value, so after a
    // timeout the peer is still returned and the room name in the message tells which creation
    // failed. The peer has to stay connected: a room goes when its last player leaves.
    RawPeer& RawCreator(const std::string& room, NetHashtable props, std::vector<std::string> lobbyKeys = {}) {
        RawPeer& r = Raw();
        netproto::CreateRoom m;
        m.name = room;
        m.properties = std::move(props);
        m.lobbyKeys = std::move(lobbyKeys);
        r.SendMsg(m);
        EXPECT_TRUE(Pump([&] { return r.Got(netproto::Msg::JoinedRoom); })) << room;
        return r;
    }
};

}  // namespace

TEST_F(HostileStateTest, ARoomListBiggerThanOneMessageArrivesInPartsAndWhole) {
    // 27 rooms publishing 10 KiB each: 270 KiB, more than ENet sends in one packet.
    for (int i = 0; i < 27; ++i)
        RawCreator("room" + std::to_string(i), NetHashtable{{"map", Bytes(10 * 1024)}}, {"map"});
    // Two listeners see the same list from both ends: the raw peer keeps the single messages, the
    // client shows what it put together from them.
    RawPeer& listener = Raw();
    listener.Send({static_cast<uint8_t>(netproto::Msg::JoinLobby)});
    TestPeer& honest = InLobby();
    ASSERT_TRUE(Pump([&] { return honest.rec.rooms.size() >= 27; })) << honest.rec.rooms.size() << " rooms seen";
    // 27 entries could still hide a duplicate and a missing room; 27 distinct names cannot.
    std::set<std::string> names;
    for (const auto& r : honest.rec.rooms) names.insert(r.Name);
    EXPECT_EQ(names.size(), 27u);
    EXPECT_EQ(honest.rec.rooms.front().CustomProperties.Get("map").AsString().size(), 10u * 1024);

    // On the wire: the first part replaces the list, the others add to it; each fits.
    std::vector<int> fullFlags;
    size_t entries = 0;
    // The predicate runs again on every pump and rereads everything received so far, so both
    // tallies must restart from zero or earlier messages would be counted twice.
    ASSERT_TRUE(Pump([&] {
        fullFlags.clear();
        entries = 0;
        for (const auto& m : listener.received) {
            if (m.empty() || m[0] != static_cast<uint8_t>(netproto::Msg::RoomList)) continue;
            EXPECT_LE(m.size(), netproto::kMaxServerMessageSize);
            // The first byte is the message kind; the body that Read expects starts after it.
            NetReader r(m.data() + 1, m.size() - 1);
            netproto::RoomList list;
            EXPECT_TRUE(netproto::Read(r, list));
            fullFlags.push_back(list.full ? 1 : 0);
            entries += list.rooms.size();
        }
        return entries >= 27;
    }));
    ASSERT_GE(fullFlags.size(), 4u);
    EXPECT_EQ(fullFlags.front(), 1);
    // A second full part would make a client throw away the rooms of the parts before it.
    EXPECT_EQ(std::count(fullFlags.begin(), fullFlags.end(), 1), 1);
}

TEST_F(HostileStateTest, PropertiesPastTheirByteCapsAreRefusedWithTheirCode) {
    RoomOptions published;
    published.CustomRoomPropertiesForLobby = {"map"};
    TestPeer& a = Creator("r", published);
    // Each cap is crossed by one write. 20 KiB under the published key "map" is too much by
    // itself. "car" fits at 20 KiB, but "paint" would bring the player to 40. big0 and big1 make
    // 120 KiB of room properties, and big2 would make 180.
    a.client.SetRoomCustomProperties(NetHashtable{{"map", Bytes(20 * 1024)}});
    a.client.SetLocalPlayerCustomProperties(NetHashtable{{"car", Bytes(20 * 1024)}});
    a.client.SetLocalPlayerCustomProperties(NetHashtable{{"paint", Bytes(20 * 1024)}});
    for (int i = 0; i < 3; ++i)
        a.client.SetRoomCustomProperties(NetHashtable{{"big" + std::to_string(i), Bytes(60 * 1024)}});
    ASSERT_TRUE(Pump([&] { return Matching(a.rec.events, "Error:").size() >= 3; }));
    // Comparing the whole list also shows that the accepted writes caused no error and that the
    // refusals came back in the order of the calls.
    EXPECT_EQ(
        Matching(a.rec.events, "Error:"),
        (std::vector<std::string>{"Error:-2:Too many lobby-published property bytes",
                                  "Error:-2:Too many player property bytes", "Error:-2:Too many room property bytes"}));
    // Accepted properties appear locally only with the server's echo, so the echoes must be in
    // before the contents are checked.
    Barrier(a, a);
    EXPECT_EQ(a.client.CurrentRoom()->CustomProperties().Size(), 2u);  // big0 and big1
    EXPECT_TRUE(a.client.LocalPlayer()->CustomProperties().Contains("car"));
    EXPECT_FALSE(a.client.LocalPlayer()->CustomProperties().Contains("paint"));

    // The same caps on create and join.
    TestPeer& b = Connect();
    RoomOptions big;
    big.CustomRoomPropertiesForLobby = {"map"};
    big.CustomRoomProperties = NetHashtable{{"map", Bytes(20 * 1024)}};
    b.client.CreateRoom("s", big);
    ASSERT_TRUE(Pump([&] { return !Matching(b.rec.events, "CreateFailed:").empty(); }));
    EXPECT_EQ(Matching(b.rec.events, "CreateFailed:").front(),
              "CreateFailed:-2:Too many lobby-published property bytes");
    // Stored locally only, so the 40 KiB first reach the server as part of the join request.
    b.client.SetLocalPlayerPropertiesWithoutSending(NetHashtable{{"car", Bytes(40 * 1024)}});
    b.client.JoinRoom("r");
    ASSERT_TRUE(Pump([&] { return !Matching(b.rec.events, "JoinFailed:").empty(); }));
    EXPECT_EQ(Matching(b.rec.events, "JoinFailed:").front(), "JoinFailed:-2:Too many player property bytes");
}

TEST_F(HostileStateTest, AVisitorCannotMakeARoomUnjoinable) {
    TestPeer& a = Creator("r");
    TestPeer& v = Joiner("r");
    // 300 KiB in all: k0 and k1 are kept at 120 KiB, and the other three would each pass the
    // room's cap.
    for (int i = 0; i < 5; ++i)
        v.client.SetRoomCustomProperties(NetHashtable{{"k" + std::to_string(i), Bytes(60 * 1024)}});
    Barrier(v, a);
    v.client.LeaveRoom();
    // The visitor's properties belong to the room and stay after it leaves, so the late joiner
    // still has to receive them.
    ASSERT_TRUE(Pump([&] { return a.rec.Has("Left:2"); }));
    TestPeer& late = Joiner("r");
    ASSERT_TRUE(late.client.InRoom());
    EXPECT_EQ(late.client.CurrentRoom()->CustomProperties().Size(), 2u);
}

TEST_F(HostileStateTest, AJoinBurstBiggerThanOneMessageReachesTheJoinerWhole) {
    // Nine players at 30 KiB of properties each: 270 KiB of players.
    TestPeer& a = Creator("r");
    a.client.SetLocalPlayerCustomProperties(NetHashtable{{"car", Bytes(30 * 1024)}});
    for (int i = 0; i < 8; ++i) {
        TestPeer& p = Joiner("r");
        p.client.SetLocalPlayerCustomProperties(NetHashtable{{"car", Bytes(30 * 1024)}});
        // Makes sure the server has this player's properties before the next one joins.
        Barrier(p, a);
    }
    TestPeer& late = Joiner("r");
    ASSERT_TRUE(late.client.InRoom());
    // InRoom can be true before the last part of the burst has arrived, so wait for all ten
    // players: the nine with properties and the late one.
    ASSERT_TRUE(Pump([&] { return late.client.CurrentRoom()->PlayerCount() == 10; }));
    for (const auto& p : late.client.PlayerList()) {
        // The late joiner never set "car".
        if (p->IsLocal()) continue;
        EXPECT_EQ(p->CustomProperties().Get("car").AsString().size(), 30u * 1024) << p->ActorNumber();
    }
}

// A small room buffer so that two actors at their quota fill it.
class SmallBufferTest : public HostileStateTest {
protected:
    void Configure(ServerConfig& c) override {
        HostileStateTest::Configure(c);
        // The quota per actor stays at its default of 64, so the first actor's 64 calls and 36 of
        // the second's make exactly 100.
        c.limits.maxBufferedRpcsPerRoom = 100;
    }
};

TEST_F(SmallBufferTest, BufferedCallsPastAnActorsQuotaOrAFullBufferAreRefusedToTheirSender) {
    TestPeer& a = Creator("r");
    TestPeer& b = Joiner("r");
    TestPeer& honest = Joiner("r");
    // The calls address view 1, so each peer registers that scene view and wires it up to record
    // them.
    for (TestPeer* p : {&a, &b, &honest}) p->Wire(*p->client.RegisterSceneView(1));
    const auto buffer = [](TestPeer& p, int calls) {
        for (int i = 0; i < calls; ++i) p.client.Rpc(1, "Log", RpcTarget::AllBuffered, {NetValue(i)});
    };
    buffer(a, 65);  // one past the quota
    // The server must have counted a's calls before b starts, because arrival order decides whose
    // calls fill the buffer.
    Barrier(a, honest);
    EXPECT_EQ(Matching(a.rec.events, "Error:"),
              std::vector<std::string>{"Error:-2:Your buffered call quota is used up; the call was not kept"});
    buffer(b, 40);  // the room's 100 are full at b's 36th
    Barrier(b, honest);
    buffer(honest, 1);
    Barrier(honest, a);
    // Four of b's 40 calls are refused, the 37th to the 40th, yet b is told once. The honest peer
    // still gets its own notice for its single call.
    EXPECT_EQ(Matching(b.rec.events, "Error:"),
              std::vector<std::string>{"Error:-2:The room's RPC buffer is full; the call was not kept"});
    EXPECT_EQ(Matching(honest.rec.events, "Error:"),
              std::vector<std::string>{"Error:-2:The room's RPC buffer is full; the call was not kept"});
}

TEST_F(HostileStateTest, InstantiatesPastAnActorsObjectQuotaAreRefused) {
    TestPeer& a = Creator("r");
    // 50 KiB of instantiation data each: the 21st passes the 1 MiB per actor.
    for (int i = 0; i < 21; ++i)
        a.client.Instantiate("car", {}, {}, 0, NetValue(std::vector<NetValue>{Bytes(50 * 1024)}));
    // Twenty objects hold 1000 KiB, which fits in 1024; the 21st would make 1050.
    Barrier(a, a);
    EXPECT_EQ(Matching(a.rec.events, "Error:"),
              std::vector<std::string>{"Error:-2:Instantiate refused: your object quota is used up"});
    // Destroying one gives its share back.
    a.client.Destroy(1001);
    // View 1001 is actor 1's first object. Without it 950 KiB are in use, so another 50 KiB fit
    // again.
    a.client.Instantiate("car", {}, {}, 0, NetValue(std::vector<NetValue>{Bytes(50 * 1024)}));
    Barrier(a, a);
    EXPECT_EQ(Matching(a.rec.events, "Error:").size(), 1u);
}

TEST_F(HostileStateTest, WrongJoinSecretsAreLimitedPerRoomAcrossConnections) {
    RoomOptions o;
    o.JoinSecret = "4711";
    Creator("r", o);
    // The guesses are "0", "1", "2" and so on, none of them the real secret as long as the limit
    // stays below 4712.
    for (int i = 0; i < netproto::kMaxWrongSecretsPerRoomPerMinute; ++i) {
        RawPeer& guesser = Raw();  // a fresh connection for every guess
        guesser.SendMsg(netproto::JoinRoom{"r", std::to_string(i), {}});
        ASSERT_TRUE(Pump([&] { return guesser.Got(netproto::Msg::OpFailed); }));
        // Up to and including the last allowed guess the answer is the ordinary one; the limit
        // shows only on the next attempt.
        EXPECT_TRUE(guesser.Saw("Wrong join secret")) << i;
    }
    // This client has the right secret and has never guessed, and is still refused: the count
    // belongs to the room, and it is checked before the secret. If a right secret got through, a
    // guesser could simply go on trying.
    TestPeer& late = Connect();
    late.client.JoinRoom("r", "4711");
    ASSERT_TRUE(Pump([&] { return !Matching(late.rec.events, "JoinFailed:").empty(); }));
    EXPECT_EQ(Matching(late.rec.events, "JoinFailed:").front(),
              "JoinFailed:32740:Too many wrong join secrets; try again later");
}
