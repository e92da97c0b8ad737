#pragma once
// The record serializer: plain records to compact JSON and back, by field name.
//
// A record lists its serialized fields, in order, with BRIMOR_FIELDS in its public part:
//
//     struct Nested { int A = 1; BRIMOR_FIELDS(Nested, A) };
//     struct Rec {
//         float Speed = 0.195f; bool On = true; Mode M = Mode::B; Nested N; std::vector<Nested> L;
//         BRIMOR_FIELDS(Rec, Speed, On, M, N, L)
//     };
//     JsonUtility::ToJson(Rec{})  ->  {"Speed":0.195,"On":true,"M":1,"N":{"A":1},"L":[]}
//
// A record derived from another record declares its own fields with
// BRIMOR_FIELDS_DERIVED(Type, Base, fields...): the base's fields are written first, then its own. A
// derived type that declares no list of its own does not compile (its fields would be lost silently).
//
// Written form:
// - an object of the listed fields, by name, in the listed order; nested records are objects;
//   std::vector is an array; enums are their integer value; bool is true/false;
// - float is the shortest text that reads back as the same 32-bit float (std::to_chars): 0.195f gives
//   0.195, whole values have no fraction (1.0f gives 1, 5000.0f gives 5000), tiny and huge ones use an
//   exponent (1e-07, 3.4e+38). double likewise at 64 bits. -0.0 is written -0.0 so it reads back
//   negative. NaN and the infinities, which JSON cannot hold, are written as the strings "NaN",
//   "Infinity" and "-Infinity", which float and double fields read back;
// - Vector2/3/4 and Quaternion are {"x":..,"y":..[,"z":..[,"w":..]]}; Color is {"r","g","b","a"} and
//   Color32 the same with integers 0..255;
// - strings are escaped as JSON requires; UTF-8 text is kept as it is; bytes that are not valid UTF-8
//   are written as U+FFFD, so the output is always readable back.
//
// Reading (FromJson starts from a default-constructed record, FromJsonOverwrite from the given one):
// - keys that are absent keep the record's current value; unknown keys are ignored;
// - null, or a value of the wrong kind (a string for a number, a number that does not fit the integer
//   field or is not whole), keeps the current value and reading goes on;
// - an array replaces the whole vector, each element starting from a default-constructed value;
// - text that is not JSON, is empty, has trailing garbage, or is not an object at the top level throws
//   JsonException, whose message says where; the record is then left untouched.
#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/json/JsonException.h"

struct Vector2;
struct Vector3;
struct Vector4;
struct Quaternion;
struct Color;
struct Color32;

// The only door to a record's field list, so that the list may sit anywhere in the record.
struct JsonAccess {
    template <class T>
    static constexpr bool IsRecord = requires {
        typename T::BrimorFieldsType;
    };

    template <class T, class Visitor>
    static void Visit(T& record, Visitor& visitor) {
        std::remove_const_t<T>::BrimorVisitFields(record, visitor);
    }

    // Base seen with the constness of Self.
    template <class Self, class Base>
    using Like = std::conditional_t<std::is_const_v<Self>, const Base, Base>;
};

template <class T>
concept JsonRecord = JsonAccess::IsRecord<std::remove_const_t<T>>;

namespace JsonDetail {

// Appends JSON text; commas, colons and (when pretty) indentation are its business.
class Writer {
public:
    explicit Writer(bool pretty) : pretty_(pretty) { out_.reserve(256); }
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    // A member name; must be plain identifier text (it is not escaped).
    void Key(std::string_view name);
    void Bool(bool v);
    void Int(long long v);
    void UInt(unsigned long long v);
    void Float(float v);
    void Double(double v);
    void String(std::string_view v);
    std::string Take() { return std::move(out_); }

private:
    void BeforeValue();
    void Open(char bracket);
    void Close(char bracket);
    void NewLine();

    std::string out_;
    std::vector<bool> hasItems_;  // one per open object or array
    bool pretty_;
    bool afterKey_ = false;
};

struct DocumentData;

// A read-only view of one value of a parsed document; empty (false) when absent.
class Value {
public:
    Value() = default;
    explicit operator bool() const { return doc_ != nullptr; }
    bool IsObject() const;
    bool IsArray() const;

    // The member called `name` of an object. `cursor` remembers where the previous lookup ended, so
    // members read in the order they were written are found at once.
    Value Member(std::string_view name, std::uint32_t& cursor) const;
    // Elements of an array: First() then Next() until the result is empty.
    std::size_t Size() const;
    Value First() const;
    Value Next() const;

    // Each returns false and leaves `out` alone when the value is of another kind or does not fit.
    bool GetBool(bool& out) const;
    bool GetInt64(long long& out) const;
    bool GetUInt64(unsigned long long& out) const;
    bool GetFloat(float& out) const;
    bool GetDouble(double& out) const;
    bool GetString(std::string& out) const;

private:
    friend class Document;
    Value(const DocumentData* doc, std::uint32_t index, std::uint32_t end) : doc_(doc), index_(index), end_(end) {}
    const DocumentData* doc_ = nullptr;
    std::uint32_t index_ = 0;
    std::uint32_t end_ = 0;  // end of the enclosing array or object, for Next()
};

// A parsed text. Throws JsonException when the text is not one JSON object.
class Document {
public:
    explicit Document(std::string_view text);
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    Value Root() const;

private:
    std::unique_ptr<DocumentData> data_;
};

void Write(Writer& w, bool v);
void Write(Writer& w, float v);
void Write(Writer& w, double v);
void Write(Writer& w, const std::string& v);
void Write(Writer& w, const Vector2& v);
void Write(Writer& w, const Vector3& v);
void Write(Writer& w, const Vector4& v);
void Write(Writer& w, const Quaternion& v);
void Write(Writer& w, const Color& v);
void Write(Writer& w, const Color32& v);

void Read(const Value& v, bool& out);
void Read(const Value& v, float& out);
void Read(const Value& v, double& out);
void Read(const Value& v, std::string& out);
void Read(const Value& v, Vector2& out);
void Read(const Value& v, Vector3& out);
void Read(const Value& v, Vector4& out);
void Read(const Value& v, Quaternion& out);
void Read(const Value& v, Color& out);
void Read(const Value& v, Color32& out);

// A pointer would otherwise be written as a bool; object references are not record data.
template <class T>
void Write(Writer& w, T* pointer) = delete;
template <class T>
void Read(const Value& v, T*& pointer) = delete;

template <class T>
concept JsonInteger =
    std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, char8_t> &&
    !std::same_as<T, char16_t> && !std::same_as<T, char32_t> && !std::same_as<T, wchar_t>;

template <JsonInteger T>
void Write(Writer& w, T v) {
    if constexpr (std::is_signed_v<T>)
        w.Int(v);
    else
        w.UInt(v);
}

template <JsonInteger T>
void Read(const Value& v, T& out) {
    if constexpr (std::is_signed_v<T>) {
        long long x;
        if (v.GetInt64(x) && std::in_range<T>(x)) out = static_cast<T>(x);
    } else {
        unsigned long long x;
        if (v.GetUInt64(x) && std::in_range<T>(x)) out = static_cast<T>(x);
    }
}

template <class E>
requires std::is_enum_v<E>
void Write(Writer& w, E v) { Write(w, static_cast<std::underlying_type_t<E>>(v)); }

template <class E>
requires std::is_enum_v<E>
void Read(const Value& v, E& out) {
    auto raw = static_cast<std::underlying_type_t<E>>(out);
    Read(v, raw);
    out = static_cast<E>(raw);
}

template <class T>
void Write(Writer& w, const std::vector<T>& list) {
    w.BeginArray();
    for (const T& item : list) Write(w, item);
    w.EndArray();
}

template <class T>
void Read(const Value& v, std::vector<T>& out) {
    if (!v.IsArray()) return;
    std::vector<T> items;
    items.reserve(v.Size());
    for (Value e = v.First(); e; e = e.Next()) {
        T item{};
        Read(e, item);
        items.push_back(std::move(item));
    }
    out = std::move(items);
}

struct WriteFields {
    Writer& w;
    template <class F>
    void operator()(std::string_view name, const F& field) {
        w.Key(name);
        Write(w, field);
    }
};

struct ReadFields {
    const Value& object;
    std::uint32_t cursor = 0;
    template <class F>
    void operator()(std::string_view name, F& field) {
        if (Value member = object.Member(name, cursor)) Read(member, field);
    }
};

template <JsonRecord T>
void Write(Writer& w, const T& record) {
    w.BeginObject();
    WriteFields fields{w};
    JsonAccess::Visit(record, fields);
    w.EndObject();
}

template <JsonRecord T>
void Read(const Value& v, T& record) {
    if (!v.IsObject()) return;
    ReadFields fields{v};
    JsonAccess::Visit(record, fields);
}

}  // namespace JsonDetail

class JsonUtility {
public:
    template <JsonRecord T>
    static std::string ToJson(const T& record, bool prettyPrint = false) {
        JsonDetail::Writer w(prettyPrint);
        JsonDetail::Write(w, record);
        return w.Take();
    }

    template <JsonRecord T>
    static T FromJson(std::string_view text) {
        T record{};
        FromJsonOverwrite(text, record);
        return record;
    }

    // Parses the whole text first, so a malformed text throws before the record is touched.
    template <JsonRecord T>
    static void FromJsonOverwrite(std::string_view text, T& record) {
        JsonDetail::Document doc(text);
        JsonDetail::Read(doc.Root(), record);
    }
};

// ---- field lists ---------------------------------------------------------------------------------

#define BRIMOR_JSON_PARENS ()
#define BRIMOR_JSON_EXPAND(...) BRIMOR_JSON_EXPAND4(BRIMOR_JSON_EXPAND4(BRIMOR_JSON_EXPAND4(__VA_ARGS__)))
#define BRIMOR_JSON_EXPAND4(...) BRIMOR_JSON_EXPAND3(BRIMOR_JSON_EXPAND3(BRIMOR_JSON_EXPAND3(__VA_ARGS__)))
#define BRIMOR_JSON_EXPAND3(...) BRIMOR_JSON_EXPAND2(BRIMOR_JSON_EXPAND2(BRIMOR_JSON_EXPAND2(__VA_ARGS__)))
#define BRIMOR_JSON_EXPAND2(...) BRIMOR_JSON_EXPAND1(BRIMOR_JSON_EXPAND1(BRIMOR_JSON_EXPAND1(__VA_ARGS__)))
#define BRIMOR_JSON_EXPAND1(...) __VA_ARGS__
#define BRIMOR_JSON_FOR_EACH(...) __VA_OPT__(BRIMOR_JSON_EXPAND(BRIMOR_JSON_FOR_EACH_STEP(__VA_ARGS__)))
#define BRIMOR_JSON_FOR_EACH_STEP(field, ...) \
    visitor(#field, self.field);              \
    __VA_OPT__(BRIMOR_JSON_FOR_EACH_AGAIN BRIMOR_JSON_PARENS(__VA_ARGS__))
#define BRIMOR_JSON_FOR_EACH_AGAIN() BRIMOR_JSON_FOR_EACH_STEP

#define BRIMOR_JSON_VISITOR_HEAD(Type)                                 \
    friend struct JsonAccess;                                          \
    using BrimorFieldsType = Type;                                     \
    template <class Self, class Visitor>                               \
    static void BrimorVisitFields(Self& self, Visitor& visitor) {      \
        static_assert(std::is_same_v<std::remove_const_t<Self>, Type>, \
                      "this record type has no BRIMOR_FIELDS of its own (or names another type)");

// Declares the serialized fields of Type, in order (any number, none included).
#define BRIMOR_FIELDS(Type, ...)      \
    BRIMOR_JSON_VISITOR_HEAD(Type)    \
    (void)self;                       \
    (void)visitor;                    \
    BRIMOR_JSON_FOR_EACH(__VA_ARGS__) \
    }

// Declares the fields of Type, which derives from the record Base: Base's fields come first.
#define BRIMOR_FIELDS_DERIVED(Type, Base, ...)                                          \
    BRIMOR_JSON_VISITOR_HEAD(Type)                                                      \
    Base::BrimorVisitFields(static_cast<JsonAccess::Like<Self, Base>&>(self), visitor); \
    BRIMOR_JSON_FOR_EACH(__VA_ARGS__)                                                   \
    }
