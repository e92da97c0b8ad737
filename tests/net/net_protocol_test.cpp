// The wire: values and messages round-trip, the encoding is pinned, and the decoder refuses
// everything malformed without crashing, over thousands of random and mutated inputs.
#include <gtest/gtest.h>

#include <random>

#include "net/NetHashtable.h"
#include "net/NetProtocol.h"
#include "net/NetReader.h"
#include "net/NetStream.h"
#include "net/NetWriter.h"

namespace {

// Yields a single bare value, a tag byte followed by its payload, with no message kind in front.
std::vector<uint8_t> Encode(const NetValue& v) {
    NetWriter w;
    w.Value(v);
    return w.Take();
}

// Wraps the number 1 in depth single-element arrays: 0 gives 1, and 2 gives [[1]]. It is used to
// hit the reader's nesting cap exactly and to exceed it by one.
NetValue Nested(int depth) {
    NetValue v(1);
    for (int i = 0; i < depth; ++i) v = NetValue(std::vector<NetValue>{v});
    return v;
}

// One well-formed message of every kind.
std::vector<std::vector<uint8_t>> SampleMessages() {
    using namespace netproto;
    std::vector<std::vector<uint8_t>> out;
    // Write is picked by the message's type and puts the kind byte first, which is why the tests
    // can print msg[0] as the kind. A new message kind needs an entry here to be covered by the
    // truncation and mutation tests.
    auto add = [&](const auto& m) {
        NetWriter w;
        Write(w, m);
        out.push_back(w.Take());
    };
    NetHashtable props{{"N", "room"}, {"ruid", 42}, {"P", true}, {"MP", 1}};
    add(Hello{kProtocolVersion, "brimor", "1.0", "Nick", ""});
    CreateRoom cr;
    cr.name = "42";
    cr.maxPlayers = 8;
    cr.properties = props;
    cr.lobbyKeys = {"N", "ruid"};
    cr.joinSecret = "1234";
    add(cr);
    add(JoinRoom{"42", "1234", NetHashtable{{"pI", uint8_t(1)}}});
    add(JoinRandomRoom{});
    add(SetPlayerProps{3, NetHashtable{{"color", "FF0000FF"}}});
    add(SetRoomProps{props});
    // A name outside ASCII takes several bytes per character, so cutting the message can also
    // split a character.
    add(SetNickName{"نام"});
    add(SetRoomFlags{true, false, false, true});
    add(SetMasterClient{2});
    // Kept in a variable because InstantiateEvent below embeds the same object.
    Instantiate in{"Cars/Car1", {1, 2, 3},    {0, 0, 0, 1},
                   0,           {2001, 2002}, NetValue(std::vector<NetValue>{"{}", "FF00FFFF"})};
    add(in);
    add(Destroy{2001});
    add(Rpc{2001, "GetInRPC", 3, {NetValue(2), NetValue(NetVector3{1, 2, 3})}});
    // Two segments. The first holds encoded values: 2 is true, and 6 followed by 0, 0, 128, 63 is
    // the little-endian float 1.0 (0x3F800000). The second is empty, which must also be a legal
    // segment.
    ViewState vs{2001, {{2, 6, 0, 0, 128, 63}, {}}};
    add(State{{vs}});
    add(Welcome{"user-1"});
    RoomInfoWire info{"42", false, true, true, 3, 8, props};
    add(RoomList{true, {info}});
    add(LobbyStats{{{"", 5, 2}}});
    add(OpFailed{2, 32765, "Game full"});
    JoinedRoom jr;
    jr.name = "42";
    jr.properties = props;
    jr.localActor = 2;
    jr.masterActor = 1;
    jr.players = {{1, "A", "", {}}, {2, "B", "uid", NetHashtable{{"pI", uint8_t(0)}}}};
    add(jr);
    add(PlayerJoined{{3, "C", "", {}}});
    add(PlayerLeft{3});
    add(MasterSwitched{2});
    add(PlayerPropsChanged{2, NetHashtable{{"pI", uint8_t(1)}}});
    // A null inside a change table makes Merge remove the key, so it has to cross the wire as a
    // real entry.
    add(RoomPropsChanged{NetHashtable{{"N", NetValue()}}});
    add(NickChanged{2, "B2"});
    add(InstantiateEvent{2, in, {vs}});
    add(DestroyEvent{{2001, 2002}});
    add(RpcEvent{2, 2001, "EmoteRPC", 0, {NetValue(3)}});
    add(StateEvent{2, {vs}});
    add(ErrorInfo{-4, "not yours"});
    add(RoomFlagsChanged{false, true});
    add(StatsReply{1.5, 10, 100, 900, 4, 2});
    // These kinds have no fields and consist of the kind byte alone, so their only truncation is
    // the empty buffer.
    for (Msg k : {Msg::JoinLobby, Msg::LeaveLobby, Msg::LeaveRoom, Msg::StatsRequest, Msg::JoinedLobby, Msg::LeftLobby,
                  Msg::JoinBurstEnd, Msg::LeftRoom}) {
        NetWriter w;
        WriteEmpty(w, k);
        out.push_back(w.Take());
    }
    return out;
}

}  // namespace

TEST(NetWire, EveryValueTypeRoundTrips) {
    NetHashtable inner{{"a", 1}, {"b", NetValue()}};
    // The extremes matter most. INT32_MIN zig-zags to 4294967295, the largest 32-bit result, and
    // -1 shifted left by 62 does not fit in 32 bits at all. The last entry nests exactly to
    // kMaxDepth, which must still be accepted.
    const std::vector<NetValue> cases = {NetValue(),
                                         NetValue(true),
                                         NetValue(false),
                                         NetValue(uint8_t(255)),
                                         NetValue(INT32_MIN),
                                         NetValue(INT32_MAX),
                                         NetValue(int64_t(-1) << 62),
                                         NetValue(1.5f),
                                         NetValue(-2.25),
                                         NetValue(""),
                                         NetValue("سلام world"),
                                         NetValue::MakeBytes({0, 1, 255}),
                                         NetValue(NetVector2{1, -1}),
                                         NetValue(NetVector3{1, 2, 3}),
                                         NetValue(NetQuaternion{0, 0.7071f, 0, 0.7071f}),
                                         NetValue(std::vector<NetValue>{1, "x", NetValue(inner)}),
                                         NetValue(inner),
                                         Nested(NetReader::kMaxDepth)};
    for (const auto& v : cases) {
        auto bytes = Encode(v);
        NetReader r(bytes);
        NetValue back;
        ASSERT_TRUE(r.Value(back)) << v.ToString();
        // A value must consume precisely its own bytes; one left over would be taken for the start
        // of whatever follows it.
        EXPECT_TRUE(r.AtEnd());
        EXPECT_EQ(back, v) << v.ToString() << " came back as " << back.ToString();
    }
}

TEST(NetWire, EncodingIsPinned) {
    // Peers of other builds read these bytes; a change here is a protocol change.
    EXPECT_EQ(Encode(NetValue(300)), (std::vector<uint8_t>{4, 0xD8, 0x04}));  // zig-zag 600 as LEB128
    // Zig-zag maps -1 to 1, so small negative numbers stay at one payload byte.
    EXPECT_EQ(Encode(NetValue(-1)), (std::vector<uint8_t>{4, 1}));
    // The tag itself carries the truth value, so a bool has no payload.
    EXPECT_EQ(Encode(NetValue(true)), (std::vector<uint8_t>{2}));
    // Tag 8, the length in bytes, then the text without a terminator.
    EXPECT_EQ(Encode(NetValue("hi")), (std::vector<uint8_t>{8, 2, 'h', 'i'}));
    // Tag 11, then three little-endian floats; 1.0 is 0x3F800000 and so ends in 0x80, 0x3F.
    EXPECT_EQ(Encode(NetValue(NetVector3{1, 0, 0})),
              (std::vector<uint8_t>{11, 0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Tag 14 and the entry count, then the key as length and text without a tag of its own, then
    // the value with its tag: 3 for a byte, and 7.
    EXPECT_EQ(Encode(NetValue(NetHashtable{{"k", uint8_t(7)}})), (std::vector<uint8_t>{14, 1, 1, 'k', 3, 7}));
}

TEST(NetWire, EveryMessageKindDecodesAndEveryTruncationFails) {
    for (const auto& msg : SampleMessages()) {
        ASSERT_TRUE(netproto::DecodeAny(msg.data(), msg.size())) << "kind " << int(msg[0]);
        // Every shorter prefix has to fail, from the empty buffer up to one byte short. A field
        // that may be left off the end of a message would therefore break this test.
        for (size_t n = 0; n < msg.size(); ++n)
            EXPECT_FALSE(netproto::DecodeAny(msg.data(), n)) << "kind " << int(msg[0]) << " cut at " << n;
        // The opposite direction: a decoder that stops after the last field without checking for
        // the end would accept this.
        auto longer = msg;
        longer.push_back(0);
        EXPECT_FALSE(netproto::DecodeAny(longer.data(), longer.size()))
            << "kind " << int(msg[0]) << " with a trailing byte";
    }
}

TEST(NetWire, HostileValuesAreRefused) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    auto deep = Encode(Nested(NetReader::kMaxDepth + 1));
    // Sizes are claimed far beyond what follows: the string says 4294967295 bytes and has one, the
    // array says 268435455 elements and has none, the table says 65536 entries and has one. A
    // 64-bit varint needs at most ten bytes, and the oversized int decodes to 2^35 - 1. In the
    // text cases, 0xC3 lacks its continuation byte, 0xC0 0xAF is a two-byte form of "/", and 0xED
    // 0xA0 0x80 is U+D800.
    const std::vector<Case> cases = {
        {"nesting beyond the cap", deep},
        {"string length beyond the buffer", {8, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 'a'}},
        {"array count beyond the buffer", {13, 0xFF, 0xFF, 0xFF, 0x7F}},
        {"table count beyond the buffer", {14, 0x80, 0x80, 0x04, 1, 'k', 0}},
        {"varint of eleven bytes", {5, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
        {"int beyond 32 bits", {4, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
        {"invalid UTF-8", {8, 2, 0xC3, 0x28}},
        {"over-long UTF-8", {8, 2, 0xC0, 0xAF}},
        {"UTF-16 surrogate", {8, 3, 0xED, 0xA0, 0x80}},
        {"unknown tag", {99}},
        {"truncated float", {6, 0, 0}},
    };
    for (const auto& c : cases) {
        NetReader r(c.bytes);
        NetValue v;
        EXPECT_FALSE(r.Value(v)) << c.what;
        // Skipping starts over on a fresh reader and must refuse the same input, so a check added
        // to Value has to be added to SkipValue as well.
        NetReader skip(c.bytes);
        EXPECT_FALSE(skip.SkipValue()) << c.what;
    }
}

TEST(NetWire, DecoderSurvivesRandomAndMutatedInput) {
    // The fixed seed makes every run feed the same inputs, so a failure can be reproduced.
    std::mt19937 rng(20240601);
    auto samples = SampleMessages();
    // Results are ignored, since random bytes may happen to be valid; what counts is that both
    // decoders return.
    auto feed = [](const std::vector<uint8_t>& b) {
        netproto::DecodeAny(b.data(), b.size());
        NetStream s = NetStream::ForReading(b.data(), b.size());
        for (int i = 0; i < s.Count() + 2; ++i) s.ReceiveNext();
    };
    int decodedMutants = 0;
    for (int i = 0; i < 3000; ++i) {
        // Lengths run from 0 to 299. An empty vector may hand over a null pointer with size 0,
        // which the decoders have to accept.
        std::vector<uint8_t> b(rng() % 300);
        for (auto& x : b) x = static_cast<uint8_t>(rng());
        // Odd rounds get a first byte from 1 to 122, so more of them reach the field decoding
        // instead of ending at an unknown kind.
        if (!b.empty() && i % 2) b[0] = static_cast<uint8_t>(1 + rng() % 122);  // a plausible kind byte
        feed(b);
    }
    for (int i = 0; i < 3000; ++i) {
        auto b = samples[rng() % samples.size()];
        int edits = 1 + static_cast<int>(rng() % 4);
        // Erasing can empty a one-byte message, and the modulo by size below would then divide by
        // zero.
        for (int e = 0; e < edits && !b.empty(); ++e) {
            size_t at = rng() % b.size();
            switch (rng() % 4) {
                case 0: b[at] = static_cast<uint8_t>(rng()); break;
                case 1: b[at] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
                // Removing or inserting a byte shifts everything after it, so lengths and counts
                // no longer match their contents.
                case 2: b.erase(b.begin() + static_cast<long>(at)); break;
                case 3: b.insert(b.begin() + static_cast<long>(at), static_cast<uint8_t>(rng())); break;
            }
        }
        feed(b);
        decodedMutants += netproto::DecodeAny(b.data(), b.size()) ? 1 : 0;
    }
    // Some mutants stay well formed (a changed number); most are refused. Either way nothing broke.
    EXPECT_GT(decodedMutants, 0);
    // The two bounds also check the test itself: no accepted mutant would suggest broken samples,
    // and 3000 would mean that the decoder refuses nothing.
    EXPECT_LT(decodedMutants, 3000);
}

TEST(NetStream, ReadsBackInOrderAndPastTheEndGivesDefaults) {
    NetStream w = NetStream::ForWriting();
    w.SendNext(true);
    w.SendNext(0.5f);
    w.SendNext(7);
    w.SendNext(NetVector3{1, 2, 3});
    w.SendNext(NetQuaternion{0, 1, 0, 0});
    const auto bytes = w.Bytes();
    NetStream r = NetStream::ForReading(bytes.data(), bytes.size());
    EXPECT_EQ(r.Count(), 5);
    EXPECT_TRUE(r.ReceiveBool());
    // Exact comparison is fine here, as 0.5 has an exact binary form and the float's bits travel
    // unchanged.
    EXPECT_EQ(r.ReceiveFloat(), 0.5f);
    EXPECT_EQ(r.ReceiveInt(), 7);
    EXPECT_EQ(r.ReceiveVector3(), (NetVector3{1, 2, 3}));
    EXPECT_EQ(r.ReceiveQuaternion(), (NetQuaternion{0, 1, 0, 0}));
    // All five values are used up. The untyped read now gives null, and the typed one after it
    // gives zero instead of failing.
    EXPECT_TRUE(r.ReceiveNext().IsNull());
    EXPECT_EQ(r.ReceiveInt(), 0);
}

TEST(NetHashtable, MergeSetsAndNullRemoves) {
    NetHashtable t{{"pI", uint8_t(0)}, {"color", "FFFFFFFF"}};
    // One table covers the three outcomes: null removes pI, color is replaced and new is added.
    t.Merge(NetHashtable{{"pI", NetValue()}, {"color", "FF0000FF"}, {"new", 1}});
    EXPECT_EQ(t, (NetHashtable{{"color", "FF0000FF"}, {"new", 1}}));
    // The key must be gone altogether, not kept with a null value.
    EXPECT_FALSE(t.Contains("pI"));
}
