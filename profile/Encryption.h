#pragma once
// The save cipher of the player profile: AES-256-CBC with zero padding under a PBKDF2-HMAC-SHA1 key
// (1000 iterations), as standard Base64 text without line breaks.
//
// Its pass phrase (15 characters), salt (32) and initialisation vector (16), all printable ASCII, are
// the build settings "SaveCipher" / "PassPhrase", "Salt" and "IV" (BuildSettings); one build keeps them
// fixed so that stored profiles stay readable. The key is derived on first use, once per run. Invalid or
// missing settings log one error line, and every Encrypt and Decrypt then throws.
//
// Zero padding cannot tell padding from text that itself ends in NUL characters: Decrypt drops every
// trailing NUL. The profile's JSON always ends in '}', so it is unaffected.
#include <string>

namespace Orvan {

struct SaveCipherSettings {
    std::string PassPhrase;
    std::string Salt;
    std::string IV;
};

class Encryption {
public:
    // UTF-8 text to Base64; an empty text gives an empty string.
    static std::string Encrypt(const std::string& plainText);
    // Base64 to text, trailing NUL characters removed. Throws std::runtime_error on malformed Base64, a
    // length that is not a multiple of 16 bytes, or a cipher without settings.
    static std::string Decrypt(const std::string& encryptedText);

    // Uses these values instead of the build settings (tools, tests) and derives their key at once.
    // Invalid values log an error, leave no usable cipher and return false.
    static bool Configure(const SaveCipherSettings& settings);
    // Goes back to the build settings; they are read again on next use.
    static void UseBuildSettings();
    // True when a key is ready or can be derived from the settings.
    static bool IsReady();
};

}  // namespace Orvan
