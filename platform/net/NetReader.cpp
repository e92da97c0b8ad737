/*
 * Decodes little-endian numbers, varints, UTF-8 strings and tagged, nestable values from a byte
 * buffer, moving pos forward as it goes. Reads reach the bytes through Need, and the first failure
 * clears ok for good: nothing here sets it again, so later reads yield zero or false without
 * touching the buffer. A caller may therefore chain several scalar reads and test ok once at the
 * end, but must not trust a zero before that test. Values are either built (ValueAt, TableAt) or
 * walked over in place (SkipValueAt); the two paths parse the same format and must change
 * together.
 */
#include "net/NetReader.h"

#include <cstring>
#include <string_view>

#include "net/NetHashtable.h"
#include "text/Utf8.h"

namespace {
// In encoded bytes, not characters. TableAt and SkipValueAt both apply it, so a key refused when
// building is also refused when skipping.
constexpr size_t kMaxKeyLength = 255;
}

// Comparing against size - pos instead of computing pos + n keeps a huge n from wrapping around;
// this relies on pos never passing size. Once ok is false even a request for zero bytes fails.
bool NetReader::Need(size_t n) {
    if (!ok || size - pos < n) {
        ok = false;
        return false;
    }
    return true;
}

uint8_t NetReader::U8() {
    if (!Need(1)) return 0;
    return data[pos++];
}

uint16_t NetReader::U16() {
    if (!Need(2)) return 0;
    uint16_t v = static_cast<uint16_t>(data[pos] | (data[pos + 1] << 8));
    pos += 2;
    return v;
}

uint32_t NetReader::U32() {
    if (!Need(4)) return 0;
    uint32_t v = 0;
    // The cast comes before the shift because a byte promotes to signed int, where a top byte of
    // 0x80 or more shifted by 24 would not fit.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(data[pos + i]) << (8 * i);
    pos += 4;
    return v;
}

// Seven bits per byte, lowest group first, with the high bit meaning that more follows. The bytes
// AC 02 give 0x2C + (2 << 7) = 44 + 256 = 300.
uint64_t NetReader::VarU() {
    uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (!Need(1)) return 0;
        uint8_t b = data[pos++];
        // The tenth byte may only carry the top bit of a 64-bit number.
        if (shift == 63 && b > 1) {
            ok = false;
            return 0;
        }
        v |= static_cast<uint64_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) return v;
    }
    ok = false;
    return 0;
}

// Undoes zigzag coding, which keeps small negative numbers short: 0, 1, 2, 3 become 0, -1, 1, -2.
// For u = 3 the half is 1 and the mask is all ones, so the XOR gives -2.
int64_t NetReader::VarI() {
    uint64_t u = VarU();
    return static_cast<int64_t>((u >> 1) ^ (~(u & 1) + 1));
}

// A failed VarU returns 0 and passes the range test, so a result of 0 means something only while
// ok holds.
uint32_t NetReader::VarU32(uint32_t max) {
    uint64_t v = VarU();
    if (v > max) {
        ok = false;
        return 0;
    }
    return static_cast<uint32_t>(v);
}

float NetReader::F32() {
    uint32_t bits = U32();
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

double NetReader::F64() {
    if (!Need(8)) return 0;
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(data[pos + i]) << (8 * i);
    pos += 8;
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

bool NetReader::ValidUtf8(const uint8_t* s, size_t n) {
    return IsValidUtf8(std::string_view(reinterpret_cast<const char*>(s), n));
}

// The length is compared with maxLen while still 64 bits wide, before it is narrowed to size_t. On
// failure out keeps its old content, since it is assigned only after the UTF-8 check.
bool NetReader::Str(std::string& out, size_t maxLen) {
    uint64_t n = VarU();
    if (!ok || n > maxLen || !Need(static_cast<size_t>(n))) {
        ok = false;
        return false;
    }
    if (!ValidUtf8(data + pos, static_cast<size_t>(n))) {
        ok = false;
        return false;
    }
    out.assign(reinterpret_cast<const char*>(data + pos), static_cast<size_t>(n));
    pos += static_cast<size_t>(n);
    return true;
}

// Checks the length limit and the UTF-8 as Str does for a string value, so skipping does not let
// through text that building would refuse.
bool NetReader::SkipStr() {
    uint64_t n = VarU();
    if (!ok || n > kMaxValueBytes || !Need(static_cast<size_t>(n)) || !ValidUtf8(data + pos, static_cast<size_t>(n))) {
        ok = false;
        return false;
    }
    pos += static_cast<size_t>(n);
    return true;
}

bool NetReader::Blob(std::vector<uint8_t>& out, size_t maxLen) {
    const uint8_t* start;
    size_t n;
    if (!BlobView(start, n) || n > maxLen) {
        ok = false;
        return false;
    }
    out.assign(start, start + n);
    return true;
}

// Hands out a pointer into the reader's own buffer without copying, so it is usable only as long
// as that buffer lives. No upper limit applies beyond the bytes left; callers compare len with
// their own maximum.
bool NetReader::BlobView(const uint8_t*& start, size_t& len) {
    uint64_t n = VarU();
    if (!ok || !Need(static_cast<size_t>(n))) {
        ok = false;
        return false;
    }
    start = data + pos;
    len = static_cast<size_t>(n);
    pos += len;
    return true;
}

bool NetReader::Skip(size_t n) {
    if (!Need(n)) return false;
    pos += n;
    return true;
}

// Separate statements fix the order of the reads as x, y, z; as arguments of one call their order
// would be unspecified.
NetVector3 NetReader::Vec3() {
    NetVector3 v;
    v.x = F32();
    v.y = F32();
    v.z = F32();
    return v;
}

NetQuaternion NetReader::Quat() {
    NetQuaternion q;
    q.x = F32();
    q.y = F32();
    q.z = F32();
    q.w = F32();
    return q;
}

bool NetReader::ListCount(size_t maxCount, uint64_t& n) {
    n = VarU();
    // Every value takes at least one byte, so a count above what is left is a lie.
    if (!ok || n > maxCount || n > Remaining()) {
        ok = false;
        return false;
    }
    return true;
}

// Replaces the content of out. If a value fails midway, out holds the values decoded before it, so
// the result must be checked before using the list.
bool NetReader::Values(std::vector<NetValue>& out, size_t maxCount) {
    uint64_t n = 0;
    if (!ListCount(maxCount, n)) return false;
    out.clear();
    // ListCount has capped n by the bytes left, so a short message cannot ask for a huge
    // reservation.
    out.reserve(static_cast<size_t>(n));
    for (uint64_t i = 0; i < n; ++i) {
        NetValue v;
        if (!ValueAt(v, kListDepth)) return false;
        out.push_back(std::move(v));
    }
    return true;
}

bool NetReader::SkipValues(size_t maxCount) {
    uint64_t n = 0;
    if (!ListCount(maxCount, n)) return false;
    for (uint64_t i = 0; i < n; ++i)
        if (!SkipValueAt(kListDepth)) return false;
    return true;
}

// Does not test depth itself: the entries go one level deeper and ValueAt refuses them past
// kMaxDepth. A table sitting exactly at kMaxDepth can thus only be empty.
bool NetReader::TableAt(NetHashtable& out, int depth) {
    uint64_t n = VarU();
    // With 7 bytes left at most 3 entries are accepted, as a fourth would need an eighth byte.
    if (!ok || n > Remaining() / 2) {  // a key length byte and a tag at least
        ok = false;
        return false;
    }
    out.Clear();
    for (uint64_t i = 0; i < n; ++i) {
        std::string key;
        if (!Str(key, kMaxKeyLength)) return false;
        NetValue v;
        if (!ValueAt(v, depth + 1)) return false;
        out.Set(key, std::move(v));
    }
    return true;
}

// One tag byte selects the type and its payload. Scalar cases do not check their reads one by one;
// the final return of ok reports a truncated payload, and out is then not to be used.
bool NetReader::ValueAt(NetValue& out, int depth) {
    // Bounds the recursion, since lists and tables call back into this method for their elements.
    if (depth > kMaxDepth) {
        ok = false;
        return false;
    }
    uint8_t tag = U8();
    if (!ok) return false;
    switch (tag) {
        case 0: out = NetValue(); break;
        case 1: out = NetValue(false); break;
        case 2: out = NetValue(true); break;
        case 3: out = NetValue(U8()); break;
        case 4: {
            int64_t v = VarI();
            // Varints can carry 64 bits, so a number outside the 32-bit range fails the message
            // instead of being silently truncated by the cast below.
            if (v < INT32_MIN || v > INT32_MAX) ok = false;
            out = NetValue(static_cast<int32_t>(v));
            break;
        }
        case 5: out = NetValue(static_cast<int64_t>(VarI())); break;
        case 6: out = NetValue(F32()); break;
        case 7: out = NetValue(F64()); break;
        case 8: {
            std::string s;
            if (!Str(s, kMaxValueBytes)) return false;
            out = NetValue(std::move(s));
            break;
        }
        case 9: {
            std::vector<uint8_t> b;
            if (!Blob(b, kMaxValueBytes)) return false;
            out = NetValue::MakeBytes(std::move(b));
            break;
        }
        case 10: {
            NetVector2 v;
            v.x = F32();
            v.y = F32();
            out = NetValue(v);
            break;
        }
        case 11: out = NetValue(Vec3()); break;
        case 12: out = NetValue(Quat()); break;
        case 13: {
            uint64_t n = VarU();
            if (!ok || n > Remaining()) {
                ok = false;
                return false;
            }
            std::vector<NetValue> list;
            list.reserve(static_cast<size_t>(n));
            for (uint64_t i = 0; i < n; ++i) {
                NetValue v;
                if (!ValueAt(v, depth + 1)) return false;
                list.push_back(std::move(v));
            }
            out = NetValue(std::move(list));
            break;
        }
        case 14: {
            NetHashtable t;
            // Passes depth unchanged because TableAt adds the one level itself; a table costs the
            // same nesting as a list.
            if (!TableAt(t, depth)) return false;
            out = NetValue(t);
            break;
        }
        default: ok = false; return false;
    }
    return ok;
}

// Walks one value without building it, applying the same depth, range, length and UTF-8 checks as
// ValueAt, so that bytes can be passed over with the same verdict.
bool NetReader::SkipValueAt(int depth) {
    if (depth > kMaxDepth) {
        ok = false;
        return false;
    }
    uint8_t tag = U8();
    if (!ok) return false;
    switch (tag) {
        case 0:
        case 1:
        case 2: return true;
        case 3: return Skip(1);
        case 4: {
            int64_t v = VarI();
            if (v < INT32_MIN || v > INT32_MAX) ok = false;
            return ok;
        }
        case 5: VarI(); return ok;
        case 6: return Skip(4);
        case 7: return Skip(8);
        case 8: return SkipStr();
        case 9: {
            const uint8_t* s;
            size_t n;
            if (BlobView(s, n) && n > kMaxValueBytes) ok = false;
            return ok;
        }
        // The fixed sizes from here are the 4-byte floats of the vector types: two, three and four
        // of them.
        case 10: return Skip(8);
        case 11: return Skip(12);
        case 12: return Skip(16);
        case 13: {
            uint64_t n = VarU();
            if (!ok || n > Remaining()) {
                ok = false;
                return false;
            }
            for (uint64_t i = 0; i < n; ++i)
                if (!SkipValueAt(depth + 1)) return false;
            return true;
        }
        case 14: {
            uint64_t n = VarU();
            if (!ok || n > Remaining() / 2) {
                ok = false;
                return false;
            }
            for (uint64_t i = 0; i < n; ++i) {
                // The key is checked inline because SkipStr would allow the length of a string
                // value, not the shorter limit for keys.
                uint64_t klen = VarU();
                if (!ok || klen > kMaxKeyLength || !Need(static_cast<size_t>(klen)) ||
                    !ValidUtf8(data + pos, static_cast<size_t>(klen))) {
                    ok = false;
                    return false;
                }
                pos += static_cast<size_t>(klen);
                if (!SkipValueAt(depth + 1)) return false;
            }
            return true;
        }
        default: ok = false; return false;
    }
}
