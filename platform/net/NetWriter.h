/*
 * Collects an outgoing message in one growing byte vector. The inline writers shown append at its
 * end, so bytes leave in call order and a reader has to consume them in that same order. Once
 * writing is done, the buffer can be read in place, moved out with Take or emptied with Clear for
 * the next message.
 */
#pragma once
// Appends the wire encoding: little-endian fixed numbers, LEB128 varints (zig-zag for signed),
// length-prefixed strings and tagged values.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/NetValue.h"

class NetHashtable;

class NetWriter {
public:
    NetWriter() = default;
    explicit NetWriter(size_t reserve) { buffer.reserve(reserve); }

    void U8(uint8_t v) { buffer.push_back(v); }
    void U16(uint16_t v);
    void U32(uint32_t v);
    // Keeps the two's complement bits, so -1 goes out as 0xFFFF.
    void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
    void VarU(uint64_t v);
    void VarI(int64_t v);  // zig-zag
    void F32(float v);
    void F64(double v);
    void Str(const std::string& s);
    void Blob(const uint8_t* data, size_t size);  // length prefix + bytes
    void Raw(const uint8_t* data, size_t size);   // bytes only
    void Raw(const std::vector<uint8_t>& data) { Raw(data.data(), data.size()); }

    void Value(const NetValue& v);
    void Table(const NetHashtable& t);
    void Values(const std::vector<NetValue>& list);  // count + values
    void Vec3(NetVector3 v);
    void Quat(NetQuaternion q);

    size_t Size() const { return buffer.size(); }
    const std::vector<uint8_t>& Bytes() const { return buffer; }
    std::vector<uint8_t>& Bytes() { return buffer; }
    std::vector<uint8_t> Take() { return std::move(buffer); }
    void Clear() { buffer.clear(); }

private:
    std::vector<uint8_t> buffer;
};
