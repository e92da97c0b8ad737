#pragma once
// One value of the room service's wire: what properties, RPC arguments, instantiation data and the
// state stream carry. Vectors and quaternions are plain float tuples so this layer needs no engine.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class NetHashtable;

struct NetVector2 {
    float x = 0, y = 0;
    bool operator==(const NetVector2&) const = default;
};
struct NetVector3 {
    float x = 0, y = 0, z = 0;
    bool operator==(const NetVector3&) const = default;
};
struct NetQuaternion {
    float x = 0, y = 0, z = 0, w = 1;
    bool operator==(const NetQuaternion&) const = default;
};

class NetValue {
public:
    // The numbers are the wire tags (a Bool is tag 1 when false, 2 when true); never renumber.
    enum class Type : uint8_t {
        Null = 0,
        Bool = 1,
        Byte = 3,
        Int = 4,
        Long = 5,
        Float = 6,
        Double = 7,
        String = 8,
        Bytes = 9,
        Vector2 = 10,
        Vector3 = 11,
        Quaternion = 12,
        Array = 13,
        Table = 14,
    };

    NetValue();
    NetValue(bool v);
    NetValue(uint8_t v);
    NetValue(int32_t v);
    NetValue(int64_t v);
    NetValue(float v);
    NetValue(double v);
    NetValue(const char* v);
    NetValue(std::string v);
    NetValue(NetVector2 v);
    NetValue(NetVector3 v);
    NetValue(NetQuaternion v);
    NetValue(std::vector<NetValue> items);
    NetValue(const NetHashtable& table);
    static NetValue MakeBytes(std::vector<uint8_t> bytes);

    NetValue(const NetValue& other);
    NetValue(NetValue&& other) noexcept;
    NetValue& operator=(const NetValue& other);
    NetValue& operator=(NetValue&& other) noexcept;
    ~NetValue();

    Type GetType() const { return type; }
    bool IsNull() const { return type == Type::Null; }
    bool Is(Type t) const { return type == t; }

    // Readers return the fallback when the value holds another type; integer readers accept any
    // integer type that fits, float readers any number.
    bool AsBool(bool fallback = false) const;
    uint8_t AsByte(uint8_t fallback = 0) const;
    int32_t AsInt(int32_t fallback = 0) const;
    int64_t AsLong(int64_t fallback = 0) const;
    float AsFloat(float fallback = 0) const;
    double AsDouble(double fallback = 0) const;
    const std::string& AsString() const;  // empty unless String
    const std::vector<uint8_t>& AsBytes() const;
    NetVector2 AsVector2() const;
    NetVector3 AsVector3() const;
    NetQuaternion AsQuaternion() const;
    const std::vector<NetValue>& AsArray() const;  // empty unless Array
    const NetHashtable& AsTable() const;           // empty unless Table

    bool operator==(const NetValue& other) const;
    bool operator!=(const NetValue& other) const { return !(*this == other); }

    // Short text for logs: 5, 1.5f, "text", (1, 2, 3), [a, b], {k=v}.
    std::string ToString() const;

private:
    Type type = Type::Null;
    union {
        bool b;
        uint8_t u8;
        int32_t i32;
        int64_t i64;
        double f64;
        float f[4];
    } scalar{};
    std::string text;
    std::vector<uint8_t> bytes;
    std::vector<NetValue> items;
    std::unique_ptr<NetHashtable> table;
};
