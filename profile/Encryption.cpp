/*
 * Turns text into AES-256-CBC cipher text written as Base64, and back. Both directions go through
 * RunCipher, which takes key and IV from one shared Cipher state; the first use fills that state
 * from the build settings unless Configure has already done so. Encrypt pads, encrypts and then
 * encodes, while Decrypt undoes these steps in reverse order. Bad settings are logged once and
 * remembered, and bad input is reported by exceptions.
 */
#include "profile/Encryption.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/BuildSettings.h"
#include "engine/object/Debug.h"

namespace Orvan {

namespace {

constexpr int kIterations = 1000;
constexpr std::size_t kPassPhraseLength = 15;
constexpr std::size_t kSaltLength = 32;
constexpr std::size_t kBlock = 16;

// `attempted` without `ready` means that the settings were tried and refused. They are not tried
// again until Configure or UseBuildSettings changes the state.
struct Cipher {
    bool attempted = false;  // settings read (or given) and checked
    bool ready = false;
    std::array<unsigned char, 32> key{};
    std::array<unsigned char, kBlock> iv{};
};

Cipher& State() {
    static Cipher cipher;
    return cipher;
}

// Accepts space (0x20) to tilde (0x7E). Within this range a character is one byte, so the size
// test in CheckValue counts characters.
bool PrintableAscii(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

bool CheckValue(const std::string& name, const std::string& value, std::size_t length) {
    if (value.size() == length && PrintableAscii(value)) return true;
    Debug::LogError("[Encryption] The build setting \"SaveCipher." + name + "\" must be " + std::to_string(length) +
                    " printable ASCII characters.");
    return false;
}

// Derives the key; leaves the cipher unusable when a value is wrong.
bool Prepare(const SaveCipherSettings& settings) {
    Cipher& c = State();
    c.attempted = true;
    // Cleared before the checks, so a failed Configure cannot leave an earlier key in use.
    c.ready = false;
    bool ok = CheckValue("PassPhrase", settings.PassPhrase, kPassPhraseLength);
    // The check stands left of && so that it runs even after an earlier failure, and one attempt
    // logs each wrong value.
    ok = CheckValue("Salt", settings.Salt, kSaltLength) && ok;
    ok = CheckValue("IV", settings.IV, kBlock) && ok;
    if (!ok) return false;
    // The pass phrase and salt are stretched to the 32 bytes that AES-256 takes as its key.
    // OpenSSL returns 1 on success.
    if (PKCS5_PBKDF2_HMAC_SHA1(settings.PassPhrase.data(), static_cast<int>(settings.PassPhrase.size()),
                               reinterpret_cast<const unsigned char*>(settings.Salt.data()),
                               static_cast<int>(settings.Salt.size()), kIterations, static_cast<int>(c.key.size()),
                               c.key.data()) != 1) {
        Debug::LogError("[Encryption] The save cipher key could not be derived.");
        return false;
    }
    std::copy(settings.IV.begin(), settings.IV.end(), c.iv.begin());
    c.ready = true;
    return true;
}

bool PrepareFromBuildSettings() {
    SaveCipherSettings s;
    bool found = true;
    for (auto [name, field] : {std::pair{"PassPhrase", &s.PassPhrase}, {"Salt", &s.Salt}, {"IV", &s.IV}}) {
        if (auto value = BuildSettings::GetString("SaveCipher", name)) {
            *field = *value;
        } else {
            Debug::LogError(std::string("[Encryption] The build setting \"SaveCipher.") + name + "\" is missing from " +
                            BuildSettings::FilePath());
            found = false;
        }
    }
    if (found) return Prepare(s);
    // With a value missing, Prepare is not called, so the attempt is recorded here; otherwise each
    // later use would look up the settings and log again.
    State().attempted = true;
    State().ready = false;
    return false;
}

// Gives the cipher only when its key and IV are filled in, so RunCipher can use both unchecked.
// After a refused attempt it throws without logging anew.
const Cipher& ReadyCipher() {
    Cipher& c = State();
    if (!c.attempted) PrepareFromBuildSettings();
    if (!c.ready) throw std::runtime_error("the save cipher has no valid settings");
    return c;
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// AES-256-CBC over whole blocks, no padding of its own.
void RunCipher(bool encrypt, const unsigned char* in, int length, unsigned char* out) {
    const Cipher& c = ReadyCipher();
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int written = 0, last = 0;
    // Padding is switched off after the init and before any data. The length must then be a
    // multiple of 16, or the final step fails; both callers make sure of it. The output is as long
    // as the input, so `out` needs `length` bytes.
    if (!ctx ||
        EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, c.key.data(), c.iv.data(), encrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1 || EVP_CipherUpdate(ctx.get(), out, &written, in, length) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), out + written, &last) != 1)
        throw std::runtime_error("the AES cipher failed");
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string ToBase64(const unsigned char* data, std::size_t size) {
    // Each started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    std::string text((size + 2) / 3 * 4, '=');
    char* out = text.data();
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3, out += 4) {
        // Three bytes form 24 bits, cut into four indices of 6 bits. "Man" is 0x4D616E, which
        // gives 19, 22, 5, 46 and so "TWFu".
        const unsigned v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        out[0] = kAlphabet[v >> 18];
        out[1] = kAlphabet[(v >> 12) & 63];
        out[2] = kAlphabet[(v >> 6) & 63];
        out[3] = kAlphabet[v & 63];
    }
    if (const std::size_t rest = size - i) {  // the '=' are already there
        // Absent bytes count as zero. A single "M" gives the indices 19 and 16, so the group
        // becomes "TQ==".
        const unsigned v = (data[i] << 16) | (rest == 2 ? data[i + 1] << 8 : 0);
        out[0] = kAlphabet[v >> 18];
        out[1] = kAlphabet[(v >> 12) & 63];
        if (rest == 2) out[2] = kAlphabet[(v >> 6) & 63];
    }
    return text;
}

// 0..63 for the alphabet's characters, 255 for every other byte.
struct SextetTable {
    unsigned char value[256];
    constexpr SextetTable() : value() {
        // 255 lies above the 6-bit range, so FromBase64 can tell a foreign character by comparing
        // with 63. '=' is foreign here too.
        for (unsigned char& v : value) v = 255;
        for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(kAlphabet[i])] = static_cast<unsigned char>(i);
    }
};
constexpr SextetTable kSextets;

[[noreturn]] void BadCharacter(std::size_t at) {
    throw std::runtime_error("the text is not valid Base64 (character " + std::to_string(at) + ")");
}

// Standard alphabet, '=' padding only at the end, whole groups of four: anything else is refused.
std::string FromBase64(const std::string& text) {
    if (text.size() % 4 != 0)
        throw std::runtime_error("the text is not valid Base64 (its length is not a multiple of 4)");
    std::size_t padding = 0;
    // A text that is not empty has at least four characters at this point, so the index size - 2
    // is valid.
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    std::string bytes(text.size() / 4 * 3 - padding, '\0');
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    char* out = bytes.data();
    // A padded last group is left to the code after the loop; the loop itself refuses any '='.
    const std::size_t whole = text.empty() ? 0 : (padding ? text.size() - 4 : text.size());
    std::size_t i = 0;
    for (; i < whole; i += 4, out += 3) {
        const unsigned a = kSextets.value[in[i]], b = kSextets.value[in[i + 1]], c = kSextets.value[in[i + 2]],
                       d = kSextets.value[in[i + 3]];
        // Valid values use only the low six bits, so the OR exceeds 63 exactly when one of the
        // four is 255. The inner loop then finds the first bad one for the message.
        if ((a | b | c | d) > 63) {
            for (std::size_t k = 0; k < 4; ++k)
                if (kSextets.value[in[i + k]] > 63) BadCharacter(i + k);
        }
        const unsigned v = (a << 18) | (b << 12) | (c << 6) | d;
        out[0] = static_cast<char>(v >> 16);
        out[1] = static_cast<char>((v >> 8) & 0xFF);
        out[2] = static_cast<char>(v & 0xFF);
    }
    if (padding) {
        const std::size_t digits = 4 - padding;
        unsigned v = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            unsigned s = 0;
            // Positions of the padding add zero bits. For "TQ==" v becomes 0x4D0000, whose top
            // byte is "M".
            if (k < digits && (s = kSextets.value[in[i + k]]) > 63) BadCharacter(i + k);
            v = (v << 6) | s;
        }
        out[0] = static_cast<char>(v >> 16);
        if (digits == 3) out[1] = static_cast<char>((v >> 8) & 0xFF);
    }
    return bytes;
}

}  // namespace

std::string Encryption::Encrypt(const std::string& plainText) {
    // Returns before the cipher is asked for, so an empty text needs no settings.
    if (plainText.empty()) return {};
    // Zero padding: the last block is filled with NUL bytes; a whole last block gets none.
    const std::size_t padded = (plainText.size() + kBlock - 1) / kBlock * kBlock;
    std::string block(plainText);
    block.resize(padded, '\0');
    std::string cipherText(padded, '\0');
    RunCipher(true, reinterpret_cast<const unsigned char*>(block.data()), static_cast<int>(padded),
              reinterpret_cast<unsigned char*>(cipherText.data()));
    return ToBase64(reinterpret_cast<const unsigned char*>(cipherText.data()), cipherText.size());
}

std::string Encryption::Decrypt(const std::string& encryptedText) {
    const std::string cipherText = FromBase64(encryptedText);
    // Checked before RunCipher, so a cut-off text gets a message with its size instead of a
    // general cipher failure.
    if (cipherText.size() % kBlock != 0)
        throw std::runtime_error("the cipher text is " + std::to_string(cipherText.size()) +
                                 " bytes, not a whole number of 16-byte blocks");
    if (cipherText.empty()) return {};
    std::string plain(cipherText.size(), '\0');
    RunCipher(false, reinterpret_cast<const unsigned char*>(cipherText.data()), static_cast<int>(cipherText.size()),
              reinterpret_cast<unsigned char*>(plain.data()));
    // npos means that the text held nothing but NULs, and the result is then empty.
    const std::size_t end = plain.find_last_not_of('\0');
    plain.resize(end == std::string::npos ? 0 : end + 1);
    return plain;
}

bool Encryption::Configure(const SaveCipherSettings& settings) { return Prepare(settings); }

// A fresh state has `attempted` false, so the next use derives the key from the build settings
// again.
void Encryption::UseBuildSettings() { State() = Cipher{}; }

// May derive the key on its first call. Unlike Encrypt and Decrypt it reports unusable settings by
// returning false.
bool Encryption::IsReady() {
    if (!State().attempted) PrepareFromBuildSettings();
    return State().ready;
}

}  // namespace Orvan
