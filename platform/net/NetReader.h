#pragma once
// Reads what NetWriter wrote from untrusted bytes. Every read checks the remaining length; the first
// failure sticks (Ok() turns false and later reads return defaults), so a decoder can read a whole
// message and test Ok() once at the end. Lengths are checked against what is left before anything
// is allocated, nesting is capped, and strings must be valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/NetValue.h"

class NetHashtable;

class NetReader {
public:
    static constexpr int kMaxDepth = 16;
    // The limits both sides read values with: the values of a list (RPC arguments) sit one level
    // below it, as NetClient nests them when it checks what it sends, and no string or byte array
    // inside a value is longer than kMaxValueBytes. The server validates with these same rules
    // (SkipValues, SkipValue), so it refuses exactly what a client's reader would.
    static constexpr int kListDepth = 1;
    static constexpr size_t kMaxValueBytes = 1u << 20;

    NetReader(const uint8_t* data, size_t size) : data(data), size(size) {}
    explicit NetReader(const std::vector<uint8_t>& v) : data(v.data()), size(v.size()) {}

    bool Ok() const { return ok; }
    void Fail() { ok = false; }
    size_t Position() const { return pos; }
    size_t Remaining() const { return ok ? size - pos : 0; }
    bool AtEnd() const { return ok && pos == size; }
    const uint8_t* Cursor() const { return data + pos; }

    uint8_t U8();
    uint16_t U16();
    uint32_t U32();
    int16_t I16() { return static_cast<int16_t>(U16()); }
    uint64_t VarU();
    int64_t VarI();
    // A varint that must fit the given maximum.
    uint32_t VarU32(uint32_t max = 0xFFFFFFFFu);
    float F32();
    double F64();
    bool Str(std::string& out, size_t maxLen = 1u << 20);
    bool Blob(std::vector<uint8_t>& out, size_t maxLen = 1u << 20);
    // A length-prefixed byte range without copying it.
    bool BlobView(const uint8_t*& start, size_t& len);
    bool Skip(size_t n);

    bool Value(NetValue& out) { return ValueAt(out, 0); }
    bool Table(NetHashtable& out) { return TableAt(out, 0); }
    bool Values(std::vector<NetValue>& out, size_t maxCount = 4096);
    // Checks what Values() would read, by the same rules, without building the values.
    bool SkipValues(size_t maxCount = 4096);
    // Checks one value's encoding and steps over it without building it.
    bool SkipValue() { return SkipValueAt(0); }
    NetVector3 Vec3();
    NetQuaternion Quat();

    // Well-formed UTF-8 only: a string with any bad subpart is refused, never repaired.
    static bool ValidUtf8(const uint8_t* s, size_t n);

private:
    bool Need(size_t n);
    bool ValueAt(NetValue& out, int depth);
    bool TableAt(NetHashtable& out, int depth);
    bool SkipValueAt(int depth);
    bool SkipStr();
    bool ListCount(size_t maxCount, uint64_t& n);

    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    bool ok = true;
};
