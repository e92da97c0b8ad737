/*
 * Implements a tagged value: the type field says which member holds the payload, the scalar union
 * for bools, numbers, vectors and quaternions, and text, bytes, items or table for the rest.
 * Constructors set the type and its payload together, and readers test the type before they touch
 * the payload, so a mismatch yields a fallback or an empty object. Arrays and tables own their
 * nested values, so copying, comparing and printing recurse through them.
 */
#include "net/NetValue.h"

#include <cstdio>
#include <cstring>
#include <limits>

#include "net/NetHashtable.h"

namespace {
// Shared empty objects that let the reference-returning readers answer a type mismatch without a
// dangling reference.
const std::string kEmptyString;
const std::vector<uint8_t> kEmptyBytes;
const std::vector<NetValue> kEmptyArray;
const NetHashtable kEmptyTable;

// The %g format keeps six significant digits, so 1234567 prints as 1.23457e+06; the text is not
// meant for reading a value back.
std::string FloatText(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}
}  // namespace

NetValue::NetValue() = default;
NetValue::NetValue(bool v) : type(Type::Bool) { scalar.b = v; }
NetValue::NetValue(uint8_t v) : type(Type::Byte) { scalar.u8 = v; }
NetValue::NetValue(int32_t v) : type(Type::Int) { scalar.i32 = v; }
NetValue::NetValue(int64_t v) : type(Type::Long) { scalar.i64 = v; }
NetValue::NetValue(float v) : type(Type::Float) { scalar.f[0] = v; }
NetValue::NetValue(double v) : type(Type::Double) { scalar.f64 = v; }
// A null pointer becomes an empty String, not a Null value, so IsNull() is false for it.
NetValue::NetValue(const char* v) : type(Type::String), text(v ? v : "") {}
NetValue::NetValue(std::string v) : type(Type::String), text(std::move(v)) {}
NetValue::NetValue(NetVector2 v) : type(Type::Vector2) {
    scalar.f[0] = v.x;
    scalar.f[1] = v.y;
}
NetValue::NetValue(NetVector3 v) : type(Type::Vector3) {
    scalar.f[0] = v.x;
    scalar.f[1] = v.y;
    scalar.f[2] = v.z;
}
NetValue::NetValue(NetQuaternion v) : type(Type::Quaternion) {
    scalar.f[0] = v.x;
    scalar.f[1] = v.y;
    scalar.f[2] = v.z;
    scalar.f[3] = v.w;
}
NetValue::NetValue(std::vector<NetValue> v) : type(Type::Array), items(std::move(v)) {}
// Deep copy: the value owns its own table, and later changes to the argument do not reach it.
NetValue::NetValue(const NetHashtable& t) : type(Type::Table), table(std::make_unique<NetHashtable>(t)) {}

NetValue NetValue::MakeBytes(std::vector<uint8_t> b) {
    NetValue v;
    v.type = Type::Bytes;
    v.bytes = std::move(b);
    return v;
}

// The unique_ptr cannot be copied, so the table is cloned by hand. A new member must be added to
// this list too, or copies would silently lose it.
NetValue::NetValue(const NetValue& o)
    : type(o.type),
      scalar(o.scalar),
      text(o.text),
      bytes(o.bytes),
      items(o.items),
      table(o.table ? std::make_unique<NetHashtable>(*o.table) : nullptr) {}
// The moved-from value keeps its type while its table pointer becomes null, which is why AsTable()
// tests the pointer as well as the type.
NetValue::NetValue(NetValue&& o) noexcept = default;
NetValue& NetValue::operator=(const NetValue& o) {
    if (this != &o) {
        // The copy is finished before the old contents go. That keeps this value intact if copying
        // throws, and lets a value be assigned from an element of its own array.
        NetValue copy(o);
        *this = std::move(copy);
    }
    return *this;
}
NetValue& NetValue::operator=(NetValue&& o) noexcept = default;
// Defaulted here and not in the header because destroying the unique_ptr needs the complete
// NetHashtable type, which the header only forward-declares.
NetValue::~NetValue() = default;

bool NetValue::AsBool(bool fallback) const { return type == Type::Bool ? scalar.b : fallback; }

uint8_t NetValue::AsByte(uint8_t fallback) const {
    // Non-integer types come back as -1 and fail the range test together with real negatives. An
    // Int of 7 gives 7, an Int of 300 gives the fallback.
    int64_t v = AsLong(-1);
    if (v < 0 || v > 255) return fallback;
    return static_cast<uint8_t>(v);
}

int32_t NetValue::AsInt(int32_t fallback) const {
    switch (type) {
        case Type::Byte: return scalar.u8;
        case Type::Int: return scalar.i32;
        case Type::Long:
            // A Long outside the 32-bit range gives the fallback instead of being cut: 2147483648
            // is refused, 2147483647 passes.
            if (scalar.i64 < std::numeric_limits<int32_t>::min() || scalar.i64 > std::numeric_limits<int32_t>::max())
                return fallback;
            return static_cast<int32_t>(scalar.i64);
        default: return fallback;
    }
}

int64_t NetValue::AsLong(int64_t fallback) const {
    switch (type) {
        case Type::Byte: return scalar.u8;
        case Type::Int: return scalar.i32;
        case Type::Long: return scalar.i64;
        default: return fallback;
    }
}

float NetValue::AsFloat(float fallback) const {
    switch (type) {
        case Type::Float: return scalar.f[0];
        case Type::Double: return static_cast<float>(scalar.f64);
        case Type::Byte:
        case Type::Int:
        // Large integers round to the nearest float, as 16777217 does to 16777216.
        case Type::Long: return static_cast<float>(AsLong());
        default: return fallback;
    }
}

double NetValue::AsDouble(double fallback) const {
    switch (type) {
        case Type::Float: return scalar.f[0];
        case Type::Double: return scalar.f64;
        case Type::Byte:
        case Type::Int:
        case Type::Long: return static_cast<double>(AsLong());
        default: return fallback;
    }
}

// The reference is to this value's own member, so it lasts only as long as the value lives and is
// not reassigned.
const std::string& NetValue::AsString() const { return type == Type::String ? text : kEmptyString; }
const std::vector<uint8_t>& NetValue::AsBytes() const { return type == Type::Bytes ? bytes : kEmptyBytes; }

NetVector2 NetValue::AsVector2() const {
    if (type != Type::Vector2) return {};
    return {scalar.f[0], scalar.f[1]};
}
NetVector3 NetValue::AsVector3() const {
    if (type != Type::Vector3) return {};
    return {scalar.f[0], scalar.f[1], scalar.f[2]};
}
NetQuaternion NetValue::AsQuaternion() const {
    // A mismatch gives the default quaternion (0, 0, 0, 1), the identity rotation, not four zeros.
    if (type != Type::Quaternion) return {};
    return {scalar.f[0], scalar.f[1], scalar.f[2], scalar.f[3]};
}
const std::vector<NetValue>& NetValue::AsArray() const { return type == Type::Array ? items : kEmptyArray; }
const NetHashtable& NetValue::AsTable() const { return type == Type::Table && table ? *table : kEmptyTable; }

bool NetValue::operator==(const NetValue& o) const {
    // Types must match exactly, with no numeric conversion: an Int 5 and a Long 5 are unequal,
    // though AsLong() returns 5 for both.
    if (type != o.type) return false;
    switch (type) {
        case Type::Null: return true;
        case Type::Bool: return scalar.b == o.scalar.b;
        case Type::Byte: return scalar.u8 == o.scalar.u8;
        case Type::Int: return scalar.i32 == o.scalar.i32;
        case Type::Long: return scalar.i64 == o.scalar.i64;
        // Bitwise for floats, so a NaN that went over the wire equals itself.
        case Type::Float: return std::memcmp(&scalar.f[0], &o.scalar.f[0], 4) == 0;
        // Comparing bits also makes 0.0 and -0.0 differ, here and in the vector cases, unlike the
        // == of the plain vector structs.
        case Type::Double: return std::memcmp(&scalar.f64, &o.scalar.f64, 8) == 0;
        case Type::Vector2: return std::memcmp(scalar.f, o.scalar.f, 8) == 0;
        case Type::Vector3: return std::memcmp(scalar.f, o.scalar.f, 12) == 0;
        case Type::Quaternion: return std::memcmp(scalar.f, o.scalar.f, 16) == 0;
        case Type::String: return text == o.text;
        case Type::Bytes: return bytes == o.bytes;
        // Element by element through this same operator, so nested values follow the same rules.
        case Type::Array: return items == o.items;
        case Type::Table: return AsTable() == o.AsTable();
    }
    return false;
}

std::string NetValue::ToString() const {
    // Built by appending: GCC 12 warns falsely on "literal" + std::string temporaries.
    std::string s;
    // Prints the first n floats of the union, so the caller must pass the component count of the
    // current type, at most 4.
    auto floats = [&](int n) {
        s += '(';
        for (int i = 0; i < n; ++i) {
            if (i) s += ", ";
            s += FloatText(scalar.f[i]);
        }
        s += ')';
    };
    switch (type) {
        case Type::Null: s = "null"; break;
        case Type::Bool: s = scalar.b ? "true" : "false"; break;
        case Type::Byte: s = std::to_string(scalar.u8); break;
        case Type::Int: s = std::to_string(scalar.i32); break;
        case Type::Long:
            s = std::to_string(scalar.i64);
            // The suffix tells a Long from an Int in logs: 5L against 5.
            s += 'L';
            break;
        case Type::Float:
            s = FloatText(scalar.f[0]);
            s += 'f';
            break;
        case Type::Double: s = FloatText(scalar.f64); break;
        case Type::String:
            s += '"';
            s += text;
            s += '"';
            break;
        case Type::Bytes:
            // Shows the length only, so ten bytes print as byte[10].
            s = "byte[";
            s += std::to_string(bytes.size());
            s += ']';
            break;
        case Type::Vector2: floats(2); break;
        case Type::Vector3: floats(3); break;
        case Type::Quaternion: floats(4); break;
        case Type::Array:
            s += '[';
            for (size_t i = 0; i < items.size(); ++i) {
                if (i) s += ", ";
                s += items[i].ToString();
            }
            s += ']';
            break;
        case Type::Table: s = AsTable().ToString(); break;
    }
    return s;
}
