// The save cipher and the build settings it reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "ProfileFixture.h"
#include "core/BuildSettings.h"
#include "profile/Encryption.h"

using Orvan::BuildSettings;
using Orvan::Encryption;
using Orvan::SaveCipherSettings;

namespace {

// Inherits the cipher reset before and after each test, so a test may configure bad or foreign
// values without affecting the next.
class EncryptionTest : public ProfileFixture {};

// Bytes a Base64 text stands for.
std::size_t DecodedSize(const std::string& b64) {
    // Four characters carry three bytes and each '=' takes one away: 24 characters with two '='
    // give 18 - 2 = 16 bytes.
    return b64.size() / 4 * 3 - static_cast<std::size_t>(std::count(b64.begin(), b64.end(), '='));
}

// Creates the folders first, since a stream does not. The temporary stream closes at the end of
// its statement, so the file is complete when the function returns.
void WriteFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Made once with the command-line tools, not with this code:
//   key = openssl kdf -keylen 32 -kdfopt digest:SHA1 -kdfopt pass:<PassPhrase> -kdfopt salt:<Salt>
//         -kdfopt iter:1000 PBKDF2   (checked against Python's hashlib.pbkdf2_hmac)
//   openssl enc -aes-256-cbc -nopad -K <key> -iv <hex of IV> -in <text + NULs to 48 bytes> | base64 -w0
// with the values of content/Settings/build-settings.json.
const std::string kVectorText = "{\"DisplayName\":\"سامي\",\"Coins\":5000}";  // 39 bytes
// The 39 bytes of text are padded with 9 NULs to three blocks, 48 bytes, which is 64 characters of
// Base64.
const std::string kVectorCipher = "+lNm8LTZnrJck00a0pYRY/a4qqlE4FBIRqk5aM4kPg8iK6x5LycY38p5Pzbau6MU";
// Exactly one block, so this vector involves no padding at all.
const std::string kSixteen = "0123456789abcdef";
const std::string kSixteenCipher = "FQ/5MZ57GckItCOpCgAeEw==";

// Comparing cipher texts for equality works because key and IV are fixed: the same text gives the
// same result each time.
TEST_F(EncryptionTest, MatchesVectorsMadeByOpenSslTools) {
    EXPECT_EQ(Encryption::Decrypt(kVectorCipher), kVectorText);
    EXPECT_EQ(Encryption::Encrypt(kVectorText), kVectorCipher);
    EXPECT_EQ(Encryption::Encrypt(kSixteen), kSixteenCipher);
    EXPECT_EQ(Encryption::Decrypt(kSixteenCipher), kSixteen);
}

TEST_F(EncryptionTest, ZeroPaddingFillsOnlyTheLastBlock) {
    struct Case {
        std::size_t textBytes, cipherBytes, base64Chars;
    };
    // Each row straddles a block boundary. 16 bytes stay one block, where PKCS#7 padding would add
    // a second; 17 bytes grow to 32, which Base64 writes as 44 characters.
    for (Case c : {Case{0, 0, 0}, Case{1, 16, 24}, Case{15, 16, 24}, Case{16, 16, 24}, Case{17, 32, 44},
                   Case{32, 32, 44}, Case{33, 48, 64}}) {
        const std::string text(c.textBytes, 'a');
        const std::string b64 = Encryption::Encrypt(text);
        EXPECT_EQ(b64.size(), c.base64Chars) << c.textBytes;
        EXPECT_EQ(DecodedSize(b64), c.cipherBytes) << c.textBytes;
        // The text must be one unbroken line, without the line breaks some Base64 encoders insert.
        EXPECT_EQ(b64.find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(Encryption::Decrypt(b64), text) << c.textBytes;
    }
}

TEST_F(EncryptionTest, RoundTripsTextThatDoesNotEndInNul) {
    std::string big;
    // 700 printable characters from '!' to 'z', repeating every 90: 43 full blocks and 12 bytes
    // more, so chaining and padding are both exercised.
    for (int i = 0; i < 700; ++i) big += static_cast<char>('!' + i % 90);
    // The length is passed explicitly because a plain literal would end at the inner NUL.
    const std::string withInnerNul("a\0b", 3);
    for (const std::string& s : {std::string("x"), std::string("{\"Stats\":{\"Coins\":5000}}"),
                                 std::string("مرحبا بالعالم 123"), withInnerNul, big})
        EXPECT_EQ(Encryption::Decrypt(Encryption::Encrypt(s)), s);
    // Trailing NULs look like padding and are dropped (profile JSON always ends in '}').
    EXPECT_EQ(Encryption::Decrypt(Encryption::Encrypt(std::string("ab\0\0", 4))), "ab");
}

TEST_F(EncryptionTest, MalformedInputThrowsAClearError) {
    struct Case {
        std::string input, message;
    };
    // The checks run in a fixed order: text length, then characters, then whole blocks. "QU=D"
    // fails at index 2, where data follows a '='. One block's cipher text has its first '=' at
    // index 22, so appending to it fails there. 27 letters and a '=' decode to 21 - 1 = 20 bytes.
    for (const Case& c : {
             Case{"abc", "the text is not valid Base64 (its length is not a multiple of 4)"},
             Case{"@@@@", "the text is not valid Base64 (character 0)"},
             Case{"QU=D", "the text is not valid Base64 (character 2)"},
             Case{"====", "the text is not valid Base64 (character 0)"},
             Case{"QUJD", "the cipher text is 3 bytes, not a whole number of 16-byte blocks"},
             Case{kSixteenCipher + "QUJD", "the text is not valid Base64 (character 22)"},  // '=' inside
             Case{std::string(27, 'A') + "=", "the cipher text is 20 bytes, not a whole number of 16-byte blocks"},
         }) {
        try {
            Encryption::Decrypt(c.input);
            // Reached only when no exception came, which would otherwise let the case pass
            // unnoticed.
            ADD_FAILURE() << c.input << " was accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.input;
        }
    }
    // Empty input is zero blocks, not an error.
    EXPECT_EQ(Encryption::Decrypt(""), "");
}

TEST_F(EncryptionTest, ValuesOfTheWrongLengthLeaveNoCipher) {
    // Only the first value is wrong, and that is enough: the cipher that worked before is not kept
    // in its place.
    EXPECT_FALSE(Encryption::Configure({"short", "q7Vn2LxT9pWc4HsR8jKd6FbZ3mYg5NaE", "Xe4Lr9Tq2Wz7Pb6K"}));
    EXPECT_TRUE(
        Logged("[Encryption] The build setting \"SaveCipher.PassPhrase\" must be 15 printable ASCII characters."));
    EXPECT_FALSE(Encryption::IsReady());
    EXPECT_THROW(Encryption::Encrypt("x"), std::runtime_error);
    EXPECT_THROW(Encryption::Decrypt(kSixteenCipher), std::runtime_error);

    // The last value ends in a two-byte UTF-8 letter, so it looks 16 characters long but has 17
    // bytes and is not plain ASCII. Both bad values are reported by one call.
    EXPECT_FALSE(Encryption::Configure({"Brm#Garage-2019", "salt", "Xe4Lr9Tq2Wz7Pb6\xC3\xA9"}));
    EXPECT_TRUE(Logged("[Encryption] The build setting \"SaveCipher.Salt\" must be 32 printable ASCII characters."));
    EXPECT_TRUE(Logged("[Encryption] The build setting \"SaveCipher.IV\" must be 16 printable ASCII characters."));

    // Other valid values give another key: the build's vector no longer decrypts to its text.
    EXPECT_TRUE(Encryption::Configure({"Another-Phrase!", "q7Vn2LxT9pWc4HsR8jKd6FbZ3mYg5NaE", "Xe4Lr9Tq2Wz7Pb6K"}));
    // Nothing in the format detects a wrong key: decryption returns other bytes and does not
    // throw.
    EXPECT_NE(Encryption::Decrypt(kVectorCipher), kVectorText);
    // Drops the explicitly given values and goes back to the file's.
    Encryption::UseBuildSettings();
    EXPECT_EQ(Encryption::Decrypt(kVectorCipher), kVectorText);
}

TEST_F(EncryptionTest, MissingSettingsFileIsReportedOnce) {
    TempDir root;
    ContentRootOverride content(root.path);
    // Must follow the override, so that the settings are looked for in the empty folder.
    Encryption::UseBuildSettings();
    const std::string file = root.path + "/Settings/build-settings.json";
    EXPECT_FALSE(Encryption::IsReady());
    EXPECT_THROW(Encryption::Encrypt("x"), std::runtime_error);
    // The cipher has been asked for twice by now, and the failed read is still logged once.
    EXPECT_EQ(LoggedCount("[BuildSettings] Cannot read " + file), 1);
    // Each of the three missing values gets its own line, also once.
    for (const char* name : {"PassPhrase", "Salt", "IV"})
        EXPECT_EQ(LoggedCount(std::string("[Encryption] The build setting \"SaveCipher.") + name +
                              "\" is missing from " + file),
                  1)
            << name;
}

TEST_F(EncryptionTest, BuildSettingsReadTextValuesBySectionAndKey) {
    // The build's own file.
    EXPECT_EQ(BuildSettings::GetString("SaveCipher", "IV"), "Xe4Lr9Tq2Wz7Pb6K");

    TempDir root;
    ContentRootOverride content(root.path);
    // The file begins with a UTF-8 byte order mark, which the reader must skip. The path follows
    // the override above.
    WriteFile(BuildSettings::FilePath(), "\xEF\xBB\xBF{\"Net\":{\"AppId\":\"abc\",\"Port\":5055},\"Flat\":\"x\"}");
    EXPECT_EQ(BuildSettings::GetString("Net", "AppId"), "abc");
    EXPECT_EQ(BuildSettings::GetString("Net", "Port"), std::nullopt);  // not text
    EXPECT_EQ(BuildSettings::GetString("Net", "Missing"), std::nullopt);
    EXPECT_EQ(BuildSettings::GetString("Flat", "x"), std::nullopt);  // not a section
    EXPECT_EQ(BuildSettings::GetString("Nowhere", "AppId"), std::nullopt);

    TempDir broken;
    // Laid over the first override. Locals are destroyed in reverse order, so each puts back the
    // value it found and the original root returns last.
    ContentRootOverride brokenContent(broken.path);
    // Cut off after the key, so the parser fails and the lookup has no value to give.
    WriteFile(BuildSettings::FilePath(), "{\"SaveCipher\": ");
    EXPECT_EQ(BuildSettings::GetString("SaveCipher", "IV"), std::nullopt);
    ASSERT_EQ(log->Entries().back().level, LogLevel::Error);
    // Only the start is compared, since the parser's own detail follows it.
    EXPECT_TRUE(log->Entries().back().message.starts_with("[BuildSettings] " + BuildSettings::FilePath() +
                                                          " is not valid JSON: "))
        << LogText();
}

}  // namespace
