/*
 * Encodes values by appending to one growing byte buffer, with fixed-width numbers in
 * little-endian order and lengths and integers as varints. Value() writes a type tag and then the
 * payload, and calls Values() and Table() for containers, which call Value() again for their
 * contents. The tags equal the NetValue::Type numbers, apart from the second one for a true Bool.
 */
#include "net/NetWriter.h"

#include <cstring>

#include "net/NetHashtable.h"

void NetWriter::U16(uint16_t v) {
    buffer.push_back(static_cast<uint8_t>(v));
    buffer.push_back(static_cast<uint8_t>(v >> 8));
}

void NetWriter::U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) buffer.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Seven bits per byte, lowest first, with the high bit set on every byte but the last. 300 becomes
// 0xAC 0x02, and a 64-bit value takes at most ten bytes.
void NetWriter::VarU(uint64_t v) {
    while (v >= 0x80) {
        buffer.push_back(static_cast<uint8_t>(v | 0x80));
        v >>= 7;
    }
    buffer.push_back(static_cast<uint8_t>(v));
}

// Zigzag mapping keeps small negatives short: 0, -1, 1, -2 become 0, 1, 2, 3. The shift by 63
// gives all ones for a negative value, which flips the doubled bits.
void NetWriter::VarI(int64_t v) { VarU((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63)); }

void NetWriter::F32(float v) {
    uint32_t bits;
    // Copies the bit pattern, so a NaN or -0.0 is written unchanged.
    std::memcpy(&bits, &v, 4);
    U32(bits);
}

void NetWriter::F64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) buffer.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

void NetWriter::Str(const std::string& s) {
    VarU(s.size());
    buffer.insert(buffer.end(), s.begin(), s.end());
}

void NetWriter::Blob(const uint8_t* d, size_t n) {
    VarU(n);
    Raw(d, n);
}

void NetWriter::Raw(const uint8_t* d, size_t n) {
    // Skips empty input, whose pointer may be null.
    if (n) buffer.insert(buffer.end(), d, d + n);
}

void NetWriter::Vec3(NetVector3 v) {
    F32(v.x);
    F32(v.y);
    F32(v.z);
}

void NetWriter::Quat(NetQuaternion q) {
    F32(q.x);
    F32(q.y);
    F32(q.z);
    F32(q.w);
}

void NetWriter::Table(const NetHashtable& t) {
    // The entry count goes first, so a reader knows how many key and value pairs follow.
    VarU(t.Size());
    for (const auto& e : t) {
        Str(e.first);
        Value(e.second);
    }
}

void NetWriter::Values(const std::vector<NetValue>& list) {
    VarU(list.size());
    for (const auto& v : list) Value(v);
}

void NetWriter::Value(const NetValue& v) {
    using T = NetValue::Type;
    switch (v.GetType()) {
        case T::Null: U8(0); break;
        // The tag itself carries the bool, so no payload byte follows.
        case T::Bool: U8(v.AsBool() ? 2 : 1); break;
        case T::Byte:
            U8(3);
            U8(v.AsByte());
            break;
        case T::Int:
            U8(4);
            VarI(v.AsInt());
            break;
        case T::Long:
            U8(5);
            VarI(v.AsLong());
            break;
        case T::Float:
            U8(6);
            F32(v.AsFloat());
            break;
        case T::Double:
            U8(7);
            F64(v.AsDouble());
            break;
        case T::String:
            U8(8);
            Str(v.AsString());
            break;
        case T::Bytes:
            U8(9);
            Blob(v.AsBytes().data(), v.AsBytes().size());
            break;
        case T::Vector2: {
            U8(10);
            NetVector2 p = v.AsVector2();
            F32(p.x);
            F32(p.y);
            break;
        }
        case T::Vector3:
            U8(11);
            Vec3(v.AsVector3());
            break;
        case T::Quaternion:
            U8(12);
            Quat(v.AsQuaternion());
            break;
        case T::Array:
            U8(13);
            Values(v.AsArray());
            break;
        case T::Table:
            U8(14);
            Table(v.AsTable());
            break;
    }
}
