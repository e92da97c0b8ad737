/*
 * Converts field values to JSON text and back. Writer appends tokens to a string and keeps a stack
 * of flags that decides where commas and line breaks go. Document runs nlohmann's event parser,
 * and Builder stores the events as one flat list of nodes. A Value is a light handle made of a
 * pointer and indices into that list, so it must not outlive its Document. The getters return
 * false and leave their output alone when the kind does not fit, which is how a field keeps its
 * previous value.
 */
#include "engine/json/JsonUtility.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "text/Utf8.h"

namespace JsonDetail {

// ---- writing -------------------------------------------------------------------------------------

namespace {

// Shared by the writer and NonFinite, so both directions agree on the spelling; reading compares
// exactly, including case.
constexpr std::string_view kNaN = "NaN";
constexpr std::string_view kInfinity = "Infinity";
constexpr std::string_view kMinusInfinity = "-Infinity";

// to_chars ignores the locale and gives the shortest text that reads back to the same value, so
// 0.1f becomes 0.1. The longest 64-bit integer or double fits the buffer easily, which is why the
// error code is not looked at.
template <class F>
void AppendNumber(std::string& out, F v) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}

// Expects a NaN or an infinity: a finite number would come out as one of the infinities, so
// callers test isfinite first.
template <class F>
std::string_view NonFiniteText(F v) {
    return std::isnan(v) ? kNaN : (v > 0 ? kInfinity : kMinusInfinity);
}

// A whole number such as 2.0 is written as 2 and comes back as an integer node, which the float
// getters accept.
template <class F>
void AppendFloating(std::string& out, F v) {
    if (v == 0 && std::signbit(v))
        out += "-0.0";  // "-0" would read back as the integer 0
    else
        AppendNumber(out, v);
}

}  // namespace

// Indents by four spaces for each container open at the moment of the call. Close pops its flag
// first, which lines the closing bracket up with the line that opened it.
void Writer::NewLine() {
    out_ += '\n';
    out_.append(hasItems_.size() * 4, ' ');
}

// Writes the separator an array element needs. After a Key it just resets the flag, since Key has
// already written the comma and the line break for the pair.
void Writer::BeforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (hasItems_.empty()) return;  // the top-level value
    if (hasItems_.back()) out_ += ',';
    hasItems_.back() = true;
    if (pretty_) NewLine();
}

// BeforeValue has to run before the push, because the comma belongs to the parent container and
// not to the new one.
void Writer::Open(char bracket) {
    BeforeValue();
    out_ += bracket;
    hasItems_.push_back(false);
}

// Needs a container that is still open. An empty one gets no line break and stays {} or [] in
// pretty mode too.
void Writer::Close(char bracket) {
    bool had = hasItems_.back();
    hasItems_.pop_back();
    if (pretty_ && had) NewLine();
    out_ += bracket;
}

void Writer::BeginObject() { Open('{'); }
void Writer::EndObject() { Close('}'); }
void Writer::BeginArray() { Open('['); }
void Writer::EndArray() { Close(']'); }

// Valid only inside an open object, and the next call must write the value. The name is copied as
// it is, so it must not contain characters that need escaping.
void Writer::Key(std::string_view name) {
    if (hasItems_.back()) out_ += ',';
    hasItems_.back() = true;
    if (pretty_) NewLine();
    out_.push_back('"');
    out_.append(name);
    out_.append(pretty_ ? "\": " : "\":");
    afterKey_ = true;
}

void Writer::Bool(bool v) {
    BeforeValue();
    out_ += v ? "true" : "false";
}

void Writer::Int(long long v) {
    BeforeValue();
    AppendNumber(out_, v);
}

void Writer::UInt(unsigned long long v) {
    BeforeValue();
    AppendNumber(out_, v);
}

// JSON has no NaN or infinity: they are written as strings, which float fields read back.
void Writer::Float(float v) {
    // String calls BeforeValue itself, so the non-finite case returns before the call below;
    // running it twice would add a stray comma after a key.
    if (!std::isfinite(v)) return String(NonFiniteText(v));
    BeforeValue();
    AppendFloating(out_, v);
}

void Writer::Double(double v) {
    if (!std::isfinite(v)) return String(NonFiniteText(v));
    BeforeValue();
    AppendFloating(out_, v);
}

// Works through the text in three ways: runs of plain ASCII are copied whole, bytes from 0x80 up
// are checked as UTF-8, and the rest are escaped.
void Writer::String(std::string_view s) {
    BeforeValue();
    static constexpr char kHex[] = "0123456789abcdef";
    out_.reserve(out_.size() + s.size() + 2);
    out_ += '"';
    size_t i = 0;
    while (i < s.size()) {
        size_t run = i;  // copy plain ASCII in one go
        while (run < s.size()) {
            unsigned char c = static_cast<unsigned char>(s[run]);
            if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) break;
            ++run;
        }
        out_.append(s.data() + i, run - i);
        i = run;
        if (i >= s.size()) break;
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            const Utf8Char ch = DecodeUtf8At(s, i);
            if (ch.valid)
                out_.append(s.data() + i, ch.length);
            else
                out_ += "\xEF\xBF\xBD";  // U+FFFD for each bad subpart
            // Bad input also advances by the decoded length, so the loop relies on that length
            // being at least 1.
            i += ch.length;
            continue;
        }
        switch (c) {
            case '"': out_ += "\\\""; break;
            case '\\': out_ += "\\\\"; break;
            case '\b': out_ += "\\b"; break;
            case '\f': out_ += "\\f"; break;
            case '\n': out_ += "\\n"; break;
            case '\r': out_ += "\\r"; break;
            case '\t': out_ += "\\t"; break;
            default:
                out_ += "\\u00";
                out_ += kHex[c >> 4];
                out_ += kHex[c & 0xF];
        }
        ++i;
    }
    out_ += '"';
}

// ---- parsing -------------------------------------------------------------------------------------

namespace {

// nlohmann reports integers without a minus sign as unsigned, so 5 is Unsigned and -5 is Integer.
// Integers that do not fit 64 bits arrive as Float.
enum class Kind : std::uint8_t { Null, Bool, Integer, Unsigned, Float, String, Array, Object };

}  // namespace

// Values in document order; a container is followed by its children, and `end` is the index just past
// its subtree (so the next sibling of node i is node nodes[i].end).
struct Node {
    Kind kind = Kind::Null;
    bool boolean = false;
    std::uint32_t end = 0;
    std::uint32_t count = 0;  // children of an array or object
    std::int64_t integer = 0;
    std::uint64_t unsignedInteger = 0;
    double number = 0;
    std::string text;  // a string's value, or a float's source text (read again at float precision)
    std::string key;   // the member name, for members of an object
};

// Node 0 is the root. For {"a":[1,2],"b":3} the list is: 0 the object (end 5, count 2), 1 the
// array a (end 4, count 2), 2 and 3 its elements (ends 3 and 4), and 4 the number b (end 5).
struct DocumentData {
    std::vector<Node> nodes;
};

namespace {

// Builds the node list from nlohmann's event parser (its tokenizer and error positions, our layout).
class Builder {
public:
    using json = nlohmann::json;
    explicit Builder(std::vector<Node>& nodes) : nodes_(nodes) {}

    // Each handler returns true to let the parser go on; false stops it and makes sax_parse fail.
    bool null() {
        Add(Kind::Null);
        return true;
    }
    bool boolean(bool v) {
        Add(Kind::Bool).boolean = v;
        return true;
    }
    bool number_integer(json::number_integer_t v) {
        Add(Kind::Integer).integer = v;
        return true;
    }
    bool number_unsigned(json::number_unsigned_t v) {
        Add(Kind::Unsigned).unsignedInteger = v;
        return true;
    }
    bool number_float(json::number_float_t v, const json::string_t& source) {
        Node& n = Add(Kind::Float);
        n.number = v;
        n.text = source;
        return true;
    }
    bool string(json::string_t& v) {
        Add(Kind::String).text = std::move(v);
        return true;
    }
    bool binary(json::binary_t&) { return false; }  // not produced by JSON text
    bool start_object(std::size_t) { return Open(Kind::Object); }
    bool end_object() { return CloseContainer(); }
    bool start_array(std::size_t) { return Open(Kind::Array); }
    bool end_array() { return CloseContainer(); }
    // Held until the next Add, which moves it into the node of the member's value.
    bool key(json::string_t& k) {
        key_ = std::move(k);
        return true;
    }
    // The text kept here becomes the message of the JsonException that Document throws. Position 0
    // is handled separately because subtracting from it would wrap around.
    bool parse_error(std::size_t position, const std::string&, const nlohmann::json::exception& e) {
        std::string what = e.what();
        if (what.size() > 0 && what[0] == '[') {  // drop nlohmann's "[json.exception.parse_error.101] "
            size_t close = what.find("] ");
            if (close != std::string::npos) what.erase(0, close + 2);
        }
        // nlohmann counts the bytes it has read; the offending byte is the last of them.
        error_ = "Invalid JSON at byte " + std::to_string(position > 0 ? position - 1 : 0) + ": " + what;
        return false;
    }
    const std::string& Error() const { return error_; }

private:
    // Counts the new node in its parent and gives it an end just past itself, which is final for a
    // scalar and replaced on closing for a container. The returned reference is good only until
    // the next Add, as the vector may reallocate.
    Node& Add(Kind kind) {
        if (!open_.empty()) ++nodes_[open_.back()].count;
        Node& n = nodes_.emplace_back();
        n.kind = kind;
        n.key = std::move(key_);
        // A moved-from string has unspecified content; clearing it makes sure array elements get
        // an empty key.
        key_.clear();
        n.end = static_cast<std::uint32_t>(nodes_.size());
        return n;
    }
    bool Open(Kind kind) {
        Add(kind);
        open_.push_back(static_cast<std::uint32_t>(nodes_.size() - 1));
        return true;
    }
    // The subtree is complete at this point, so the current node count is the index just past it.
    bool CloseContainer() {
        nodes_[open_.back()].end = static_cast<std::uint32_t>(nodes_.size());
        open_.pop_back();
        return true;
    }

    std::vector<Node>& nodes_;
    // Indices of the containers still open, innermost last. Pointers would dangle when nodes_
    // grows.
    std::vector<std::uint32_t> open_;
    std::string key_;
    std::string error_;
};

const char* KindName(Kind k) {
    switch (k) {
        case Kind::Null: return "null";
        case Kind::Bool: return "a boolean";
        case Kind::Integer:
        case Kind::Unsigned:
        case Kind::Float: return "a number";
        case Kind::String: return "a string";
        case Kind::Array: return "an array";
        case Kind::Object: return "an object";
    }
    return "a value";
}

// 3.0 and 1e3 pass, 2.5 does not. Infinity equals its own truncation, so it needs the isfinite
// test.
bool IntegralDouble(double d) { return std::isfinite(d) && std::trunc(d) == d; }

}  // namespace

// Throws JsonException for blank text, malformed text or a top-level value that is not an object.
// Any Document that gets constructed therefore has a node 0, which Root relies on.
Document::Document(std::string_view text) : data_(std::make_unique<DocumentData>()) {
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
        throw JsonException("Invalid JSON: the text is empty");
    data_->nodes.reserve(text.size() / 16 + 4);  // about one value per 16 bytes of typical records
    Builder builder(data_->nodes);
    bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder);
    if (!ok) throw JsonException(builder.Error().empty() ? "Invalid JSON" : builder.Error());
    Kind top = data_->nodes.empty() ? Kind::Null : data_->nodes[0].kind;
    if (top != Kind::Object)
        throw JsonException(std::string("Invalid JSON: a record must be an object, not ") + KindName(top));
}

// Defined here because unique_ptr needs the complete DocumentData type to delete it.
Document::~Document() = default;

// The sibling limit is the end of the whole list, so Next on the root gives an empty Value.
Value Document::Root() const { return Value(data_.get(), 0, static_cast<std::uint32_t>(data_->nodes.size())); }

// An empty Value has a null doc_. The queries test for that first, so a failed lookup can be asked
// further without a separate check.
bool Value::IsObject() const { return doc_ && doc_->nodes[index_].kind == Kind::Object; }

bool Value::IsArray() const { return doc_ && doc_->nodes[index_].kind == Kind::Array; }

// Searches from the cursor to the end and then wraps round to the start, so members read in
// document order are found at the first comparison. The cursor must be 0 or the value left by an
// earlier call on the same object, since it has to sit on a member boundary. A name that is not
// found leaves it unchanged. With duplicate names, the first one met from the cursor wins.
Value Value::Member(std::string_view name, std::uint32_t& cursor) const {
    if (!IsObject()) return {};
    const std::vector<Node>& nodes = doc_->nodes;
    const std::uint32_t first = index_ + 1;
    const std::uint32_t end = nodes[index_].end;
    const std::uint32_t start = (cursor > first && cursor < end) ? cursor : first;
    for (int pass = 0; pass < 2; ++pass) {
        const std::uint32_t from = pass == 0 ? start : first;
        const std::uint32_t to = pass == 0 ? end : start;
        // Stepping by end jumps over nested content, so a key inside a child object is not
        // mistaken for a member of this one.
        for (std::uint32_t i = from; i < to; i = nodes[i].end) {
            if (nodes[i].key == name) {
                cursor = nodes[i].end;
                return Value(doc_, i, end);
            }
        }
    }
    return {};
}

std::size_t Value::Size() const { return doc_ ? doc_->nodes[index_].count : 0; }

// The first child sits directly after its container, and the container's end is passed on as the
// limit for Next.
Value Value::First() const {
    if (!doc_ || doc_->nodes[index_].count == 0) return {};
    return Value(doc_, index_ + 1, doc_->nodes[index_].end);
}

// end_ is where the parent stops. In an array at node 1 with end 4, the element at 2 leads to 3,
// and from 3 the next index is 4, which gives an empty Value.
Value Value::Next() const {
    if (!doc_) return {};
    std::uint32_t next = doc_->nodes[index_].end;
    return next < end_ ? Value(doc_, next, end_) : Value();
}

bool Value::GetBool(bool& out) const {
    if (!doc_ || doc_->nodes[index_].kind != Kind::Bool) return false;
    out = doc_->nodes[index_].boolean;
    return true;
}

// Accepts integer and float notation as long as the stored number is whole and in range: 7, -7 and
// 7.0 work, 7.5 does not. An unsigned value above the long long maximum is refused rather than
// wrapped.
bool Value::GetInt64(long long& out) const {
    if (!doc_) return false;
    const Node& n = doc_->nodes[index_];
    switch (n.kind) {
        case Kind::Integer: out = n.integer; return true;
        case Kind::Unsigned:
            if (n.unsignedInteger > static_cast<std::uint64_t>(std::numeric_limits<long long>::max())) return false;
            out = static_cast<long long>(n.unsignedInteger);
            return true;
        case Kind::Float:
            // 2^63 itself is out of range; every integral double below it converts exactly.
            if (!IntegralDouble(n.number) || n.number < -9223372036854775808.0 || n.number >= 9223372036854775808.0)
                return false;
            out = static_cast<long long>(n.number);
            return true;
        default: return false;
    }
}

bool Value::GetUInt64(unsigned long long& out) const {
    if (!doc_) return false;
    const Node& n = doc_->nodes[index_];
    switch (n.kind) {
        case Kind::Integer:
            if (n.integer < 0) return false;
            out = static_cast<unsigned long long>(n.integer);
            return true;
        case Kind::Unsigned: out = n.unsignedInteger; return true;
        case Kind::Float:
            // The upper bound is 2^64, which is itself out of range. -0.0 is not less than 0 and
            // reads as 0.
            if (!IntegralDouble(n.number) || n.number < 0 || n.number >= 18446744073709551616.0) return false;
            out = static_cast<unsigned long long>(n.number);
            return true;
        default: return false;
    }
}

namespace {

// Recognises just the three spellings the writer produces. Any other string returns false, so a
// quoted "1.5" is not taken as a number.
template <class F>
bool NonFinite(const Node& n, F& out) {
    if (n.text == kNaN)
        out = std::numeric_limits<F>::quiet_NaN();
    else if (n.text == kInfinity)
        out = std::numeric_limits<F>::infinity();
    else if (n.text == kMinusInfinity)
        out = -std::numeric_limits<F>::infinity();
    else
        return false;
    return true;
}

}  // namespace

bool Value::GetFloat(float& out) const {
    if (!doc_) return false;
    const Node& n = doc_->nodes[index_];
    switch (n.kind) {
        case Kind::Integer: out = static_cast<float>(n.integer); return true;
        case Kind::Unsigned: out = static_cast<float>(n.unsignedInteger); return true;
        case Kind::Float: {
            // Straight from the text: going through double first could round twice.
            float f;
            // from_chars does not write f when the number is out of range, so f is used only after
            // a clear error code.
            auto res = std::from_chars(n.text.data(), n.text.data() + n.text.size(), f);
            out = res.ec == std::errc() ? f : static_cast<float>(n.number);  // beyond float: inf or 0
            return true;
        }
        case Kind::String: return NonFinite(n, out);
        default: return false;
    }
}

// Integers beyond 2^53 may be rounded: 9007199254740993 reads as 9007199254740992.
bool Value::GetDouble(double& out) const {
    if (!doc_) return false;
    const Node& n = doc_->nodes[index_];
    switch (n.kind) {
        case Kind::Integer: out = static_cast<double>(n.integer); return true;
        case Kind::Unsigned: out = static_cast<double>(n.unsignedInteger); return true;
        case Kind::Float: out = n.number; return true;
        case Kind::String: return NonFinite(n, out);
        default: return false;
    }
}

bool Value::GetString(std::string& out) const {
    if (!doc_ || doc_->nodes[index_].kind != Kind::String) return false;
    out = doc_->nodes[index_].text;
    return true;
}

// ---- field kinds ---------------------------------------------------------------------------------

void Write(Writer& w, bool v) { w.Bool(v); }
void Write(Writer& w, float v) { w.Float(v); }
void Write(Writer& w, double v) { w.Double(v); }
void Write(Writer& w, const std::string& v) { w.String(v); }

// The result of the getter is ignored on purpose of the contract above: a value of the wrong kind
// leaves out as it was.
void Read(const Value& v, bool& out) { v.GetBool(out); }
void Read(const Value& v, float& out) { v.GetFloat(out); }
void Read(const Value& v, double& out) { v.GetDouble(out); }
void Read(const Value& v, std::string& out) { v.GetString(out); }

namespace {

struct NamedFloat {
    const char* name;
    float* value;
};

// Members appear in the text in the order they are listed.
void WriteFloats(Writer& w, std::initializer_list<std::pair<const char*, float>> members) {
    w.BeginObject();
    for (const auto& [name, value] : members) {
        w.Key(name);
        w.Float(value);
    }
    w.EndObject();
}

// One cursor is shared by all the lookups, so text in the listed order needs a single pass. A
// missing or unsuitable member leaves its float unchanged, and so does a value that is not an
// object.
void ReadFloats(const Value& v, std::initializer_list<NamedFloat> members) {
    if (!v.IsObject()) return;
    std::uint32_t cursor = 0;
    for (const NamedFloat& m : members)
        if (Value member = v.Member(m.name, cursor)) member.GetFloat(*m.value);
}

}  // namespace

void Write(Writer& w, const Vector2& v) { WriteFloats(w, {{"x", v.x}, {"y", v.y}}); }
void Write(Writer& w, const Vector3& v) { WriteFloats(w, {{"x", v.x}, {"y", v.y}, {"z", v.z}}); }
void Write(Writer& w, const Vector4& v) { WriteFloats(w, {{"x", v.x}, {"y", v.y}, {"z", v.z}, {"w", v.w}}); }
void Write(Writer& w, const Quaternion& v) { WriteFloats(w, {{"x", v.x}, {"y", v.y}, {"z", v.z}, {"w", v.w}}); }
void Write(Writer& w, const Color& v) { WriteFloats(w, {{"r", v.r}, {"g", v.g}, {"b", v.b}, {"a", v.a}}); }

// Channels are written as integers, unlike those of Color: an opaque red gives r 255, g 0, b 0, a
// 255.
void Write(Writer& w, const Color32& v) {
    w.BeginObject();
    w.Key("r");
    w.UInt(v.r);
    w.Key("g");
    w.UInt(v.g);
    w.Key("b");
    w.UInt(v.b);
    w.Key("a");
    w.UInt(v.a);
    w.EndObject();
}

void Read(const Value& v, Vector2& out) { ReadFloats(v, {{"x", &out.x}, {"y", &out.y}}); }
void Read(const Value& v, Vector3& out) { ReadFloats(v, {{"x", &out.x}, {"y", &out.y}, {"z", &out.z}}); }
void Read(const Value& v, Vector4& out) { ReadFloats(v, {{"x", &out.x}, {"y", &out.y}, {"z", &out.z}, {"w", &out.w}}); }
void Read(const Value& v, Quaternion& out) {
    ReadFloats(v, {{"x", &out.x}, {"y", &out.y}, {"z", &out.z}, {"w", &out.w}});
}
void Read(const Value& v, Color& out) { ReadFloats(v, {{"r", &out.r}, {"g", &out.g}, {"b", &out.b}, {"a", &out.a}}); }

void Read(const Value& v, Color32& out) {
    if (!v.IsObject()) return;
    std::uint32_t cursor = 0;
    // Listed in the order Write uses, so that the cursor finds each channel at once. The channels
    // are bytes, so they go through Read for std::uint8_t instead of ReadFloats.
    const std::pair<const char*, std::uint8_t*> channels[] = {
        {"r", &out.r}, {"g", &out.g}, {"b", &out.b}, {"a", &out.a}};
    for (const auto& [name, channel] : channels)
        if (Value member = v.Member(name, cursor)) Read(member, *channel);
}

}  // namespace JsonDetail
