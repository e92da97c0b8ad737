// The customization records carried by the profile and their hex colours.
#include <gtest/gtest.h>

#include <cmath>

#include "customization/CarCustomData.h"
#include "customization/ColorUtils.h"
#include "customization/DecalInfo.h"
#include "engine/json/JsonUtility.h"
#include "gameplay/CharacterCustomData.h"

using namespace Orvan::CarCustomization;

namespace {

// Checks how colours and customization records turn into text and back. Colours go through
// ColorUtils as hex, and decals hold their colour in that same form. Records go through
// JsonUtility, where an exact expected string fixes key order, number form and the values a new
// record starts with. The cases build their own plain data and need no engine running.
TEST(ColorUtilsTest, HexTextParsesInEveryAcceptedForm) {
    struct Case {
        const char* text;
        bool ok;
        int r, g, b, a;
    };
    // Three or four digits are the short form, each digit doubled: F008 gives alpha 0x88, and FF00
    // reads as FF, FF, 00 with alpha 00. Forms without an alpha part become opaque. One leading #
    // is allowed.
    for (const Case& c : {
             Case{"F00", true, 255, 0, 0, 255},
             Case{"#F00", true, 255, 0, 0, 255},
             Case{"FF0000", true, 255, 0, 0, 255},
             Case{"#FF000080", true, 255, 0, 0, 128},
             Case{"FF000080", true, 255, 0, 0, 128},
             Case{"F008", true, 255, 0, 0, 0x88},
             Case{"FF00", true, 255, 255, 0, 0},
             Case{"4d4d4dff", true, 0x4D, 0x4D, 0x4D, 255},
             Case{"FF00001", true, 255, 255, 0, 255},  // seven digits: the short form of the first three
             Case{"FF000", false, 0, 0, 0, 0},
             Case{"GG0000", false, 0, 0, 0, 0},
             Case{"", false, 0, 0, 0, 0},
             Case{"#", false, 0, 0, 0, 0},
             Case{"##F00", false, 0, 0, 0, 0},
             Case{"FF0000FF0", false, 0, 0, 0, 0},
         }) {
        // Starting from grey shows that a rejected text still overwrites the output, with all four
        // channels zero.
        Color color(0.5f, 0.5f, 0.5f, 0.5f);
        EXPECT_EQ(ColorUtils::HexToColor(c.text, color), c.ok) << c.text;
        EXPECT_EQ(std::lround(color.r * 255), c.r) << c.text;
        EXPECT_EQ(std::lround(color.g * 255), c.g) << c.text;
        EXPECT_EQ(std::lround(color.b * 255), c.b) << c.text;
        EXPECT_EQ(std::lround(color.a * 255), c.a) << c.text;
    }
}

TEST(ColorUtilsTest, HexIsAlwaysEightUpperCaseDigits) {
    EXPECT_EQ(ColorUtils::ToHex(Color(1, 0, 0, 1)), "FF0000FF");
    // 1.5 clamps to FF and -1 to 00; 0.5 * 255 = 127.5 rounds up to 80, and 0.2 * 255 = 51 is 33.
    EXPECT_EQ(ColorUtils::ToHex(Color(1.5f, -1.0f, 0.5f, 0.2f)), "FF008033");  // clamped, rounded
    Color parsed;
    ASSERT_TRUE(ColorUtils::HexToColor("12ABEF7C", parsed));
    EXPECT_EQ(ColorUtils::ToHex(parsed), "12ABEF7C");
}

TEST(CarCustomDataTest, CopyLeavesOutDecalsAndSkin) {
    CarCustomData original;
    original.CarId = "Hyundai_Sonata";
    original.SkinIndex = 2;
    original.BodyPaint.push_back({"FF0000FF", 0.5f, 0.25f});
    original.WheelCustoms[1].TireWidth = 305;
    original.savedBrakeLevel = 4;
    original.Decals.DecalsList.resize(3);

    CarCustomData copy = CarCustomData::Copy(original);
    EXPECT_TRUE(copy.Decals.DecalsList.empty());
    EXPECT_EQ(copy.SkinIndex, -1);
    // Everything else is the same.
    copy.Decals = original.Decals;
    copy.SkinIndex = original.SkinIndex;
    // With the two left-out members put back, comparing the JSON covers the remaining written
    // fields at once, nested lists included.
    EXPECT_EQ(JsonUtility::ToJson(copy), JsonUtility::ToJson(original));
}

TEST(CarCustomDataTest, DecalRecordFormAndDerivedValues) {
    DecalInfo decal;
    EXPECT_EQ(
        JsonUtility::ToJson(decal),
        R"({"Index":0,"ScreenOffset":{"x":0,"y":0,"z":0},"Position":{"x":0,"y":0,"z":0},)"
        R"("Rotation":{"x":0,"y":0,"z":0,"w":0},"ExtraRotation":0,"Scale":{"x":1,"y":3,"z":1},"HexColor":"",)"
        R"("CameraPosition":{"Rotation":{"x":0,"y":0,"z":0,"w":0},"Position":{"x":0,"y":0,"z":0},"Distance":0}})");
    EXPECT_EQ(ColorUtils::ToHex(decal.Color()), "FFFFFFFF");  // unparsable text reads as white
    decal.SetColor(Color(0, 0, 1, 1));
    EXPECT_EQ(decal.HexColor, "0000FFFF");

    // The extra turn is about the projector's own y axis, after the aimed rotation.
    decal.Rotation = Quaternion::Euler(90, 0, 0);
    // The extra turn takes x to -z, and the aimed rotation then tilts that. In the opposite order
    // the aim would leave x alone, as it turns about x, and the result would stay at -z.
    decal.ExtraRotation = 90;
    const Vector3 x = decal.TotalRotation() * Vector3(1, 0, 0);
    const Vector3 expected = Quaternion::Euler(90, 0, 0) * Vector3(0, 0, -1);
    EXPECT_NEAR(x.x, expected.x, 1e-5f);
    EXPECT_NEAR(x.y, expected.y, 1e-5f);
    EXPECT_NEAR(x.z, expected.z, 1e-5f);
}

TEST(CharacterCustomDataTest, NewRecordForm) {
    EXPECT_EQ(JsonUtility::ToJson(CharacterCustomData{}),
              R"({"Outfit":2,"Tops":1,"Bottoms":1,"Shoes":1,"Hair":0,"Glasses":-1,"Hat":-1,"Mask":-1,)"
              R"("FaceTexture":0,"HairColor":0,"SkinColor":0})");
    const auto read = JsonUtility::FromJson<CharacterCustomData>(R"({"Tops":7,"Mask":3})");
    EXPECT_EQ(read.Tops, 7);
    EXPECT_EQ(read.Mask, 3);
    EXPECT_EQ(read.Outfit, 2);  // absent keys keep the new record's values
}

}  // namespace
