// Lobby and matchmaking over loopback: version isolation, the room list, create/join/leave and the
// failure codes a client expects.
#include "server_fixture.h"

TEST_F(ServerTest, LobbiesAreSeparatedByGameVersion) {
    TestPeer& sameVersion = InLobby("1.0");
    TestPeer& otherVersion = InLobby("2.0");
    RoomOptions o;
    Creator("42", o);  // version 1.0
    // The recorded line reads name, players/maximum, published properties. A maximum of 0 means
    // the room sets no limit.
    ASSERT_TRUE(Pump([&] { return sameVersion.rec.Has("Room:42:1/0:{}"); }));

    // The other version never hears of the room and cannot join it by name.
    ASSERT_TRUE(otherVersion.client.LeaveLobby());
    // The join is sent only after the lobby has confirmed the leave.
    ASSERT_TRUE(Pump([&] { return otherVersion.rec.Has("LeftLobby"); }));
    // True only says the request went out; the refusal arrives later as a callback.
    ASSERT_TRUE(otherVersion.client.JoinRoom("42"));
    ASSERT_TRUE(Pump([&] { return otherVersion.rec.Has("JoinFailed:32758:Game does not exist"); }));
    EXPECT_TRUE(Matching(otherVersion.rec.events, "Room:").empty());
    EXPECT_FALSE(otherVersion.client.InRoom());
    // A failed join must leave the client on the master, ready for another try.
    EXPECT_TRUE(otherVersion.client.IsConnectedAndReady());
}

TEST_F(ServerTest, RoomListAddsUpdatesAndRemoves) {
    TestPeer& lobby = InLobby();
    RoomOptions o;
    o.MaxPlayers = 8;
    // "hidden" is a room property like the others but is missing from the published keys below, so
    // no listing may carry it.
    o.CustomRoomProperties = NetHashtable{{"N", "Drift"}, {"MP", 2}, {"hidden", "x"}};
    o.CustomRoomPropertiesForLobby = {"N", "MP"};
    TestPeer& a = Creator("7", o);
    ASSERT_TRUE(Pump([&] { return lobby.rec.Has("Room:7:1/8:{N=\"Drift\", MP=2}"); }));

    TestPeer& b = Joiner("7");
    ASSERT_TRUE(Pump([&] { return lobby.rec.Has("Room:7:2/8:{N=\"Drift\", MP=2}"); }));

    // A change to a published key updates the listing; an unpublished key never shows.
    a.client.SetRoomCustomProperties(NetHashtable{{"MP", 3}, {"hidden", "y"}});
    ASSERT_TRUE(Pump([&] { return lobby.rec.Has("Room:7:2/8:{N=\"Drift\", MP=3}"); }));

    b.client.LeaveRoom();
    // The listing keeps the changed MP=3 when the player count drops.
    ASSERT_TRUE(Pump([&] { return lobby.rec.Has("Room:7:1/8:{N=\"Drift\", MP=3}"); }));
    a.client.LeaveRoom();
    // The last player's leave ends the room, and its final entry has neither counts nor
    // properties.
    ASSERT_TRUE(Pump([&] { return lobby.rec.Has("Room:7:0/0:removed:{}"); }));
    // Looks through all the entries recorded, so a leak in an early update would be found even if
    // later ones were correct.
    for (const auto& r : lobby.rec.rooms) EXPECT_FALSE(r.CustomProperties.Contains("hidden"));

    // A lobby joined later gets the full list of what exists now: nothing.
    TestPeer& late = InLobby();
    EXPECT_TRUE(late.rec.rooms.empty());
}

TEST_F(ServerTest, CreateJoinAndLeaveNumberActorsAndReportFailures) {
    RoomOptions two;
    two.MaxPlayers = 2;
    TestPeer& a = Creator("full", two, "Alice");
    // The whole list is compared: the creator hears CreatedRoom before JoinedRoom and gets no
    // Entered event for itself.
    EXPECT_EQ(a.rec.events, (std::vector<std::string>{"Connected", "ConnectedToMaster", "CreatedRoom", "JoinedRoom"}));
    EXPECT_EQ(a.Actor(), 1);
    EXPECT_TRUE(a.client.IsMasterClient());

    TestPeer& b = Joiner("full", "Bob");
    EXPECT_EQ(b.Actor(), 2);
    // GetPlayer(2) gives null until the server's notice has arrived, so the nickname may be read
    // only after this.
    ASSERT_TRUE(Pump([&] { return a.rec.Has("Entered:2"); }));
    EXPECT_EQ(a.client.GetPlayer(2)->NickName(), "Bob");
    EXPECT_EQ(b.client.GetPlayer(1)->NickName(), "Alice");
    EXPECT_EQ(b.client.CurrentRoom()->PlayerCount(), 2);

    RoomOptions closed;
    // Closed refuses newcomers; the creator is inside all the same.
    closed.IsOpen = false;
    Creator("closed", closed);
    RoomOptions secret;
    secret.JoinSecret = "4321";
    Creator("private", secret);

    struct Case {
        std::string room, secret, expected;
    };
    // Each room fails for one reason only. "full" already holds its two players, and "private" is
    // open with space, so there the secret decides.
    const std::vector<Case> cases = {
        {"nowhere", "", "JoinFailed:32758:Game does not exist"},
        {"full", "", "JoinFailed:32765:Game full"},
        {"closed", "", "JoinFailed:32764:Game closed"},
        {"private", "1234", "JoinFailed:32740:Wrong join secret"},
    };
    // One client runs through every case, which works only if each refusal puts it back on the
    // master.
    TestPeer& c = Connect();
    for (const auto& k : cases) {
        ASSERT_TRUE(c.client.JoinRoom(k.room, k.secret));
        ASSERT_TRUE(Pump([&] { return c.rec.Has(k.expected); })) << k.room;
        EXPECT_EQ(c.client.State(), ClientState::ConnectedToMasterServer) << k.room;
    }
    ASSERT_TRUE(c.client.CreateRoom("full", RoomOptions()));
    ASSERT_TRUE(Pump([&] { return c.rec.Has("CreateFailed:32766:A game with the specified id already exist."); }));
    // "full" has two of two players and "closed" is not open, which leaves one candidate.
    ASSERT_TRUE(c.client.JoinRandomRoom());
    // Open rooms with space: only "private", which is never matched at random.
    ASSERT_TRUE(Pump([&] { return c.rec.Has("JoinRandomFailed:32760:No match found"); }));
    // The wrong guess in the table does not shut the room: the right secret still gets in.
    ASSERT_TRUE(c.client.JoinRoom("private", "4321"));
    ASSERT_TRUE(Pump([&] { return c.client.InRoom(); }));

    // Leaving: the others see it; the leaver is back on the master.
    b.rec.events.clear();
    ASSERT_TRUE(b.client.LeaveRoom());
    ASSERT_TRUE(Pump([&] { return a.rec.Has("Left:2") && b.rec.Has("ConnectedToMaster"); }));
    EXPECT_EQ(b.rec.events, (std::vector<std::string>{"LeftRoom", "ConnectedToMaster"}));
    EXPECT_EQ(a.client.CurrentRoom()->PlayerCount(), 1);
    // Actor numbers are not reused within a room.
    TestPeer& d = Joiner("full");
    // The room has one player again, yet the newcomer is 3 and not 2. View ids are built from the
    // actor number, 2001 for actor 2, so reusing it could mix up the newcomer's objects with the
    // leaver's.
    EXPECT_EQ(d.Actor(), 3);
}

TEST_F(ServerTest, UserIdsReachOthersOnlyWhenTheRoomPublishesThem) {
    for (bool publish : {true, false}) {
        RoomOptions o;
        o.PublishUserId = publish;
        // The room of the first pass still exists in the second, so the two need different names.
        const std::string name = publish ? "pub" : "nopub";
        TestPeer& a = Creator(name, o);
        TestPeer& b = Joiner(name);
        // With empty ids the comparisons below would hold whether the room publishes them or not.
        ASSERT_FALSE(a.client.UserId().empty());
        EXPECT_NE(a.client.UserId(), b.client.UserId());
        // Two routes are checked: b learns of a from the join itself, while a learns of b from the
        // notice that somebody entered.
        EXPECT_EQ(b.client.GetPlayer(1)->UserId(), publish ? a.client.UserId() : "") << name;
        ASSERT_TRUE(Pump([&] { return a.client.GetPlayer(2) != nullptr; }));
        EXPECT_EQ(a.client.GetPlayer(2)->UserId(), publish ? b.client.UserId() : "") << name;
        // A player's own id is known to its client in both kinds of room.
        EXPECT_EQ(b.client.LocalPlayer()->UserId(), b.client.UserId());
    }
}
