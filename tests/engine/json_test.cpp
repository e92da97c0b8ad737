/*
 * Checks the JSON serializer from both sides: the exact text it writes, and what it makes of good,
 * odd and malformed text. Records list their fields with BRIMOR_FIELDS; the names become the keys
 * and the list's order is the order of the output. Reading starts from a record that already holds
 * values and replaces only those for which the text has a usable value, so many checks look at
 * which default survived. Text that does not parse raises JsonException and leaves the target as
 * it was.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/json/JsonUtility.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace {

// Three kinds of enum: scoped, scoped over a signed byte with a negative value, and unscoped. They
// are written as numbers, Mode::B as 1 and Signed::Low as -100.
enum class Mode { A, B, C };
enum class Signed : std::int8_t { Low = -100, High = 100 };
enum Plain { PlainZero, PlainOne, PlainTwo };

struct Nested {
    int A = 1;
    BRIMOR_FIELDS(Nested, A)
};

struct Small {
    float Speed = 0.195f;
    bool On = true;
    Mode M = Mode::B;
    Nested N;
    // The element holds 2, not the 1 that Nested starts with, so a test can tell this default
    // element from one newly made while reading a list.
    std::vector<Nested> L{Nested{2}};
    std::string S = "x";
    BRIMOR_FIELDS(Small, Speed, On, M, N, L, S)
};

// Holds one number in each width. The float cases leave D at 0, so their text always ends in the
// same "D":0.
struct FloatBox {
    float F = 0;
    double D = 0;
    BRIMOR_FIELDS(FloatBox, F, D)
};

struct Base {
    int Id = 7;
    std::string Name = "base";
    BRIMOR_FIELDS(Base, Id, Name)
};

// The inherited fields are written into the same object, ahead of Extra, and not as a nested
// record.
struct Derived : Base {
    float Extra = 2.5f;
    BRIMOR_FIELDS_DERIVED(Derived, Base, Extra)
};

struct Empty {
    BRIMOR_FIELDS(Empty)
};

// Every field kind the serializer knows, with defaults that differ from Filled().
struct Big {
    // Starts at -1, not 0, so a refused number can be told from one that was read as 0.
    int I32 = -1;
    std::int64_t I64 = 0;
    std::uint32_t U32 = 0;
    std::uint64_t U64 = 0;
    std::int8_t I8 = 0;
    std::uint16_t U16 = 0;
    float F = 0;
    double D = 0;
    bool B = false;
    Mode M = Mode::A;
    Signed E8 = Signed::High;
    Plain P = PlainZero;
    std::string S;
    Nested N;
    Derived Sub;
    std::vector<int> Ints;
    std::vector<float> Floats;
    // The elements of std::vector<bool> are proxies and cannot be bound to a bool&, so this list
    // tests a case the other lists do not.
    std::vector<bool> Bools;
    std::vector<std::string> Strings;
    std::vector<Mode> Modes;
    std::vector<std::vector<int>> Grid;
    std::vector<Nested> Records;
    Vector2 V2;
    Vector3 V3;
    Vector4 V4;
    Quaternion Q;
    Color C;
    Color32 C32;
    Empty Nothing;
    // A field has to be named here as well as declared: this list is what gives the serializer its
    // keys and their order.
    BRIMOR_FIELDS(Big, I32, I64, U32, U64, I8, U16, F, D, B, M, E8, P, S, N, Sub, Ints, Floats, Bools, Strings, Modes,
                  Grid, Records, V2, V3, V4, Q, C, C32, Nothing)
};

// Fills each kind of field with values at the edge of its range or awkward to write, so that a
// round trip which loses anything shows up.
Big Filled() {
    Big b;
    b.I32 = std::numeric_limits<int>::min();
    b.I64 = std::numeric_limits<std::int64_t>::min();
    b.U32 = std::numeric_limits<std::uint32_t>::max();
    // 2^64 - 1 has more digits than a double can hold, so it survives only if it is never passed
    // through one.
    b.U64 = std::numeric_limits<std::uint64_t>::max();
    b.I8 = -128;
    b.U16 = 65535;
    b.F = 0.1f;
    b.D = 0.1;
    b.B = true;
    b.M = Mode::C;
    b.E8 = Signed::Low;
    b.P = PlainTwo;
    // Mixes characters that need a short escape, a control character without one, and characters
    // written as they are. The space after \x01 matters: the d of "del" is a hex digit and would
    // otherwise become part of the escape.
    b.S = "quote \" backslash \\ slash / tab \t newline \n bell \x01 del \x7f عربي 🚗";
    b.N.A = -5;
    b.Sub.Id = 70;
    b.Sub.Name = "sub";
    b.Sub.Extra = -1e-7f;
    b.Ints = {0, -1, 2147483647};
    // Includes the smallest normal float, the smallest denormal (1e-45) and 2^24, after which
    // floats can no longer hold every whole number.
    b.Floats = {0.1f, 1e-7f, 3.4e38f, 1.17549435e-38f, 1e-45f, 16777216.0f, 123456.79f};
    b.Bools = {true, false, true};
    b.Strings = {"", "a", "سلام"};
    b.Modes = {Mode::C, Mode::A};
    b.Grid = {{1, 2}, {}, {3}};
    b.Records = {Nested{10}, Nested{11}};
    b.V2 = {0.5f, -0.25f};
    b.V3 = {1.5f, 2.0f, -3.0f};
    b.V4 = {1, 2, 3, 4};
    b.Q = {0.0f, 0.70710677f, 0.0f, 0.70710677f};
    b.C = {1.0f, 0.5f, 0.25f, 0.0f};
    b.C32 = {255, 128, 0, 7};
    return b;
}

// Comparing bit patterns tells -0.0 from 0.0, which == treats as equal.
std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }
std::uint64_t Bits(double d) { return std::bit_cast<std::uint64_t>(d); }

TEST(JsonUtility, WritesTheCompactForm) {
    EXPECT_EQ(JsonUtility::ToJson(Small{}), R"({"Speed":0.195,"On":true,"M":1,"N":{"A":1},"L":[{"A":2}],"S":"x"})");
    EXPECT_EQ(JsonUtility::ToJson(Derived{}), R"({"Id":7,"Name":"base","Extra":2.5})");
    EXPECT_EQ(JsonUtility::ToJson(Empty{}), "{}");
}

TEST(JsonUtility, PrettyPrintIndentsByFour) {
    Small s;
    s.L.clear();
    // The empty list stays on one line as [], while a record with fields is opened out one level
    // deeper.
    EXPECT_EQ(JsonUtility::ToJson(s, true),
              "{\n"
              "    \"Speed\": 0.195,\n"
              "    \"On\": true,\n"
              "    \"M\": 1,\n"
              "    \"N\": {\n"
              "        \"A\": 1\n"
              "    },\n"
              "    \"L\": [],\n"
              "    \"S\": \"x\"\n"
              "}");
    EXPECT_EQ(JsonUtility::FromJson<Small>(JsonUtility::ToJson(Small{}, true)).L.at(0).A, 2);
}

TEST(JsonUtility, FloatsAreShortestAndReadBackBitForBit) {
    const float inf = std::numeric_limits<float>::infinity();
    // One value and the exact text expected for it. Negative zero keeps a fraction, since a reader
    // taking -0 as a whole number would lose the sign. JSON has no number for infinity, so that is
    // written as a string and has to be read back from one.
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {0.195f, "0.195"},         {1.0f, "1"},
        {5000.0f, "5000"},         {0.1f, "0.1"},
        {1e-7f, "1e-07"},          {3.4e38f, "3.4e+38"},
        {-0.0f, "-0.0"},           {-2.5f, "-2.5"},
        {1e-45f, "1e-45"},         {16777216.0f, "16777216"},
        {123456.79f, "123456.79"}, {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {inf, "\"Infinity\""},     {-inf, "\"-Infinity\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FloatBox box;
        box.F = c.value;
        std::string json = JsonUtility::ToJson(box);
        EXPECT_EQ(json, std::string(R"({"F":)") + c.text + R"(,"D":0})");
        EXPECT_EQ(Bits(JsonUtility::FromJson<FloatBox>(json).F), Bits(c.value));
    }

    FloatBox nan;
    nan.F = std::numeric_limits<float>::quiet_NaN();
    nan.D = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(JsonUtility::ToJson(nan), R"({"F":"NaN","D":"NaN"})");
    FloatBox back = JsonUtility::FromJson<FloatBox>(JsonUtility::ToJson(nan));
    // NaN is unequal even to itself, so the check asks only whether a NaN came back.
    EXPECT_TRUE(std::isnan(back.F));
    EXPECT_TRUE(std::isnan(back.D));

    // Includes the smallest denormal, 5e-324, and 0.30000000000000004, which needs all 17 digits
    // to be told from 0.3.
    for (double d : {0.1, 1e300, -0.0, 5e-324, 0.30000000000000004, 1.0 / 3.0}) {
        FloatBox box;
        box.D = d;
        EXPECT_EQ(Bits(JsonUtility::FromJson<FloatBox>(JsonUtility::ToJson(box)).D), Bits(d)) << d;
    }
    FloatBox tenth;
    tenth.D = 0.1;
    EXPECT_EQ(JsonUtility::ToJson(tenth), R"({"F":0,"D":0.1})");
}

// Text that nearly halves two floats must round once, at float precision.
TEST(JsonUtility, FloatTextIsReadAtFloatPrecision) {
    // 1 + 2^-24 + 2^-60 lies just above the midpoint of 1 and the next float: a double rounds it to the
    // midpoint, and the float after that to 1 (ties to even), while the correct float is 1 + 2^-23.
    const char* text = R"({"F":1.000000059604644776257986737988403547205962240695953369140625})";
    EXPECT_EQ(Bits(JsonUtility::FromJson<FloatBox>(text).F), Bits(std::nextafter(1.0f, 2.0f)));
}

TEST(JsonUtility, RoundTripsEveryFieldKind) {
    const Big in = Filled();
    const std::string json = JsonUtility::ToJson(in);
    const Big out = JsonUtility::FromJson<Big>(json);

    EXPECT_EQ(out.I32, in.I32);
    EXPECT_EQ(out.I64, in.I64);
    EXPECT_EQ(out.U32, in.U32);
    EXPECT_EQ(out.U64, in.U64);
    EXPECT_EQ(out.I8, in.I8);
    EXPECT_EQ(out.U16, in.U16);
    EXPECT_EQ(Bits(out.F), Bits(in.F));
    EXPECT_EQ(Bits(out.D), Bits(in.D));
    EXPECT_EQ(out.B, in.B);
    EXPECT_EQ(out.M, in.M);
    EXPECT_EQ(out.E8, in.E8);
    EXPECT_EQ(out.P, in.P);
    EXPECT_EQ(out.S, in.S);
    EXPECT_EQ(out.N.A, in.N.A);
    EXPECT_EQ(out.Sub.Id, 70);
    EXPECT_EQ(out.Sub.Name, "sub");
    EXPECT_EQ(Bits(out.Sub.Extra), Bits(in.Sub.Extra));
    EXPECT_EQ(out.Ints, in.Ints);
    ASSERT_EQ(out.Floats.size(), in.Floats.size());
    // Compared one by one by bits, with the index in the message, so a failure names the value
    // that changed.
    for (size_t i = 0; i < in.Floats.size(); ++i) EXPECT_EQ(Bits(out.Floats[i]), Bits(in.Floats[i])) << i;
    EXPECT_EQ(out.Bools, in.Bools);
    EXPECT_EQ(out.Strings, in.Strings);
    EXPECT_EQ(out.Modes, in.Modes);
    EXPECT_EQ(out.Grid, in.Grid);
    ASSERT_EQ(out.Records.size(), 2u);
    EXPECT_EQ(out.Records[1].A, 11);
    // Components are compared as plain floats, so the result does not depend on how the vector
    // types define ==.
    EXPECT_EQ(std::vector<float>({out.V2.x, out.V2.y}), std::vector<float>({0.5f, -0.25f}));
    EXPECT_EQ(std::vector<float>({out.V3.x, out.V3.y, out.V3.z}), std::vector<float>({1.5f, 2.0f, -3.0f}));
    EXPECT_EQ(std::vector<float>({out.V4.x, out.V4.y, out.V4.z, out.V4.w}), std::vector<float>({1, 2, 3, 4}));
    EXPECT_EQ(std::vector<float>({out.Q.x, out.Q.y, out.Q.z, out.Q.w}),
              std::vector<float>({0.0f, 0.70710677f, 0.0f, 0.70710677f}));
    EXPECT_EQ(std::vector<float>({out.C.r, out.C.g, out.C.b, out.C.a}), std::vector<float>({1, 0.5f, 0.25f, 0}));
    EXPECT_TRUE(out.C32 == in.C32);
    // Writing the copy again must give the same text, which also covers the parts not compared one
    // by one above, such as the first record in the list.
    EXPECT_EQ(JsonUtility::ToJson(out), json);

    // The wire shape of the engine types and of the escapes, as other programs read it.
    EXPECT_NE(json.find(R"("V3":{"x":1.5,"y":2,"z":-3})"), std::string::npos) << json;
    EXPECT_NE(json.find(R"("Q":{"x":0,"y":0.70710677,"z":0,"w":0.70710677})"), std::string::npos);
    EXPECT_NE(json.find(R"("C":{"r":1,"g":0.5,"b":0.25,"a":0})"), std::string::npos);
    EXPECT_NE(json.find(R"("C32":{"r":255,"g":128,"b":0,"a":7})"), std::string::npos);
    EXPECT_NE(json.find(R"("Bools":[true,false,true])"), std::string::npos);
    EXPECT_NE(json.find(R"("Grid":[[1,2],[],[3]])"), std::string::npos);
    EXPECT_NE(json.find(R"("E8":-100)"), std::string::npos);
    EXPECT_NE(json.find(R"("U64":18446744073709551615)"), std::string::npos);
    EXPECT_NE(json.find(R"("Sub":{"Id":70,"Name":"sub","Extra":-1e-07})"), std::string::npos);
    EXPECT_NE(json.find(R"(\" backslash \\ slash / tab \t newline \n bell \u0001 del )"
                        "\x7f"
                        " عربي 🚗\""),
              std::string::npos)
        << json;
}

// Each default equals the field's own number, so a value that ends up under the wrong name is
// visible.
struct Wide {
    int f0 = 0, f1 = 1, f2 = 2, f3 = 3, f4 = 4, f5 = 5, f6 = 6, f7 = 7, f8 = 8, f9 = 9;
    int f10 = 10, f11 = 11, f12 = 12, f13 = 13, f14 = 14, f15 = 15, f16 = 16, f17 = 17, f18 = 18, f19 = 19;
    int f20 = 20, f21 = 21, f22 = 22, f23 = 23, f24 = 24, f25 = 25, f26 = 26, f27 = 27, f28 = 28, f29 = 29;
    int f30 = 30, f31 = 31, f32 = 32, f33 = 33, f34 = 34, f35 = 35, f36 = 36, f37 = 37, f38 = 38, f39 = 39;
    int f40 = 40, f41 = 41, f42 = 42, f43 = 43, f44 = 44, f45 = 45, f46 = 46, f47 = 47, f48 = 48, f49 = 49;
    BRIMOR_FIELDS(Wide, f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20,
                  f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39, f40,
                  f41, f42, f43, f44, f45, f46, f47, f48, f49)
};

TEST(JsonUtility, RecordsOfFiftyFields) {
    std::string expected = "{";
    // Builds {"f0":0,"f1":1, and so on up to f49; the comma is left out only for i = 0.
    for (int i = 0; i < 50; ++i) expected += (i ? ",\"f" : "\"f") + std::to_string(i) + "\":" + std::to_string(i);
    expected += "}";
    EXPECT_EQ(JsonUtility::ToJson(Wide{}), expected);
    // Members in reverse order are still found.
    EXPECT_EQ(JsonUtility::FromJson<Wide>(R"({"f49":-49,"f25":-25,"f0":-100})").f49, -49);
    Wide w = JsonUtility::FromJson<Wide>(R"({"f49":-49,"f25":-25,"f0":-100})");
    EXPECT_EQ(w.f0, -100);
    EXPECT_EQ(w.f25, -25);
    // Not in the text and next to f25, so it shows that the neighbour kept its default.
    EXPECT_EQ(w.f24, 24);
}

TEST(JsonUtility, AbsentNullUnknownAndWrongKeysKeepTheCurrentValues) {
    // Absent keys keep the constructor's values.
    Small fromEmpty = JsonUtility::FromJson<Small>("{}");
    // Comparing the written text checks all listed fields at once.
    EXPECT_EQ(JsonUtility::ToJson(fromEmpty), JsonUtility::ToJson(Small{}));

    // A value of the wrong kind is skipped and is no error: the keys after it are still read, as M
    // and L after the bad On show.
    Small s = JsonUtility::FromJson<Small>(
        R"({"Unknown":{"deep":[1,{"x":null}]},"Speed":null,"On":"yes","M":2.0,"N":{},"L":[{},{"A":3.0},{"A":"z"}],"S":5})");
    EXPECT_EQ(s.Speed, 0.195f);  // null
    EXPECT_TRUE(s.On);           // a string for a bool
    EXPECT_EQ(s.M, Mode::C);     // an integral float for an enum
    EXPECT_EQ(s.N.A, 1);         // absent inside a nested record
    ASSERT_EQ(s.L.size(), 3u);   // an array replaces the list; each element starts from its default
    // The value 1 is Nested's own default; the old list's element held 2, so nothing was carried
    // over from it.
    EXPECT_EQ(s.L[0].A, 1);
    EXPECT_EQ(s.L[1].A, 3);
    EXPECT_EQ(s.L[2].A, 1);
    EXPECT_EQ(s.S, "x");  // a number for a string

    // An expected -1 means the number was refused and the default stayed. A float form is accepted
    // when it is whole (1e3 gives 1000, 3.5 does not fit), and 2147483648 is refused as one more
    // than an int can hold.
    struct IntCase {
        const char* json;
        int expected;
    } ints[] = {
        {R"({"I32":3.0})", 3},
        {R"({"I32":1e3})", 1000},
        {R"({"I32":3.5})", -1},
        {R"({"I32":2147483648})", -1},
        {R"({"I32":-2147483648})", INT32_MIN},
        {R"({"I32":true})", -1},
        {R"({"I32":"4"})", -1},
        {R"({"I32":[4]})", -1},
    };
    for (const IntCase& c : ints) EXPECT_EQ(JsonUtility::FromJson<Big>(c.json).I32, c.expected) << c.json;
    // 128 is one above the range of the type and is dropped, not wrapped to -128; likewise -1
    // below does not turn into a huge unsigned number.
    EXPECT_EQ(JsonUtility::FromJson<Big>(R"({"I8":128})").I8, 0);
    EXPECT_EQ(JsonUtility::FromJson<Big>(R"({"U32":-1})").U32, 0u);
    EXPECT_EQ(JsonUtility::FromJson<Big>(R"({"U64":18446744073709551615})").U64, UINT64_MAX);
    // A float field accepts the strings written for infinity and NaN, but any other string leaves
    // the default.
    EXPECT_EQ(JsonUtility::FromJson<Big>(R"({"F":"fast"})").F, 0.0f);
    // Beyond the largest float, about 3.4e38. Where an integer out of range is refused, a float
    // goes to infinity.
    EXPECT_EQ(JsonUtility::FromJson<Big>(R"({"F":1e39})").F, std::numeric_limits<float>::infinity());

    // Overwrite keeps what the record already holds.
    Small mine;
    mine.Speed = 9.0f;
    mine.S = "mine";
    // An empty array is a value like any other and empties the list, whereas the absent Speed
    // stays at 9.
    JsonUtility::FromJsonOverwrite(R"({"S":"theirs","L":[]})", mine);
    EXPECT_EQ(mine.Speed, 9.0f);
    EXPECT_EQ(mine.S, "theirs");
    EXPECT_TRUE(mine.L.empty());
}

TEST(JsonUtility, StringsKeepUtf8AndNeverWriteInvalidText) {
    Small s;
    s.S = "سيارة";
    EXPECT_EQ(JsonUtility::ToJson(s).substr(JsonUtility::ToJson(s).find("\"S\"")), "\"S\":\"سيارة\"}");

    // Bytes that are not UTF-8 (a cut multi-byte character, a lone continuation byte, an overlong form)
    // become U+FFFD: the profile text must stay readable.
    // A cut three-byte character is one U+FFFD, as everywhere else in the game.
    s.S = std::string("ok\xD8") + "|" + "\x80" + "|" + "\xC0\xAF" + "|" + "\xED\xA0\x80" + "|" + "\xE2\x82" + "|";
    std::string json = JsonUtility::ToJson(s);
    Small back = JsonUtility::FromJson<Small>(json);
    // Bytes that cannot belong to a character are replaced one by one: C0 AF gives two marks and
    // ED A0 80, a surrogate half, gives three. E2 82 is a proper beginning cut short and gives a
    // single mark.
    EXPECT_EQ(back.S, "ok\uFFFD|\uFFFD|\uFFFD\uFFFD|\uFFFD\uFFFD\uFFFD|\uFFFD|");

    // Escapes in the input, including a surrogate pair.
    EXPECT_EQ(JsonUtility::FromJson<Small>(R"({"S":"\u0645\ud83d\ude97\n\/"})").S, "م🚗\n/");
}

TEST(JsonUtility, MalformedTextThrowsAndLeavesTheRecordAlone) {
    // Covers empty text, brackets left open or closed wrongly, text after the end, a missing
    // colon, wrong quotes, a leading zero, a trailing comma and bad string contents. The array,
    // string and number on their own are valid JSON, but a record must be read from an object.
    const char* bad[] = {
        "",
        "   \n",
        "{",
        R"({"S":"x")",
        R"({"S":"x"}})",
        R"({"S":"x"} x)",
        R"({"L":[{"A":1}})",
        R"({"S" "x"})",
        "{'S':'x'}",
        R"({"A":01})",
        R"({"A":1,})",
        "nul",
        "[1,2]",
        "\"text\"",
        "42",
        "{\"S\":\"\xFF\"}",
        R"({"S":"\q"})",
        "{\"S\":\"a\nb\"}",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        Small s;
        s.S = "untouched";
        try {
            JsonUtility::FromJsonOverwrite(text, s);
            ADD_FAILURE() << "no exception";
        } catch (const JsonException& e) {
            // With a start of 0, rfind can match only at the very beginning, so a result of 0
            // means the message starts with these words.
            EXPECT_EQ(std::string(e.what()).rfind("Invalid JSON", 0), 0u) << e.what();
        }
        // Some of the texts give a good S before the mistake, so nothing may be stored until the
        // whole text has been accepted.
        EXPECT_EQ(s.S, "untouched");
    }

    // The message says where.
    try {
        JsonUtility::FromJson<Small>(R"({"S":"x",)");
        ADD_FAILURE() << "no exception";
    } catch (const JsonException& e) {
        // The text is 9 bytes long and breaks off at its end. The byte offset counts from 0 and
        // gives 9; the column counts from 1 and gives 10.
        EXPECT_NE(std::string(e.what()).find("at byte 9"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("line 1, column 10"), std::string::npos) << e.what();
    }
    // Empty text is an error, unlike "{}", which gives a record with its defaults.
    EXPECT_THROW(JsonUtility::FromJson<Small>(""), JsonException);
}

}  // namespace
