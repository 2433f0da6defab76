#pragma once
// The strict JSON reader and compact writer behind every server record.
//
// A record is a plain struct whose JSON form is declared once, as a table of fields:
//
//     constexpr auto kPositionJson = json::record<Position>("Position",
//         json::required("x", &Position::x),
//         json::required("y", &Position::y));
//
//     bool read_json(json::Reader& in, Position& out) { return json::read_record(in, out, kPositionJson); }
//     void Position::serialize(std::string& out) const { json::write_record(out, *this, kPositionJson); }
//
// Fields are listed in declaration order: ascending byte order of the keys, capitals first,
// a key beginning with "$" placed as if written without it. That one order is the write order,
// the element order of the array form and the order in which absent keys are reported.
//
// A key is at most 60 bytes and needs no escape: record() refuses any other while the build
// evaluates it.
//
// Presence kinds (the member's C++ type must match):
//   required(k, &T::m)           must be present; null refused.
//   optional(k, &T::m)           std::optional<V>; absent or null read as none; none not written.
//   nullable(k, &T::m)           std::optional<V>; must be present; null reads as none; none not written.
//                                `.written_always()` writes none as null, so the text reads back.
//   empty_when_absent(k, &T::m)  std::vector<V>; absent reads as empty; null refused; empty not written.
//                                `.written_always()` keeps the empty list in the output.
//   defaulted(k, &T::m)          absent keeps the member's initial value; always written.
//
// Member types that read and write: std::int32_t ("i32"), std::int64_t ("i64"),
// std::uint32_t ("u32"), double ("f64"), bool, std::string (UTF-8), std::vector<V>, and any
// record type R with `bool read_json(json::Reader&, R&)` found by argument-dependent lookup and
// a member `void serialize(std::string&) const`.
//
// Reading takes one value with only space, tab, LF or CR around it. Objects and arrays nest at
// most 127 levels (skipped values included). Unknown keys are parsed for well-formedness and
// skipped; a known key twice fails at once. A failed read carries one sentence, the fault's
// message followed by " at line L column C" (line from 1, column in bytes within the line).
// The reader keeps no state between reads; records are built fresh and returned whole.

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <concepts>
#include <expected>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace zorv_server_api::json {

// Where and why a read stopped.
struct Fault {
    std::string message;
    std::size_t line = 1;
    std::size_t column = 0;
    friend bool operator==(const Fault&, const Fault&) = default;

    // "{message} at line {line} column {column}"
    std::string text() const;
};

// A number as the grammar found it: integers keep their exact value while they fit 64 bits.
struct Number {
    enum class Kind : std::uint8_t { Unsigned, Signed, Float };
    Kind kind = Kind::Unsigned;
    std::uint64_t u = 0;
    std::int64_t i = 0;
    double f = 0.0;
};

// A pull reader over one JSON text. Every operation returns false once a fault is recorded;
// the first fault stays.
class Reader {
public:
    explicit Reader(std::string_view input) : in_(input) {}

    bool failed() const { return fault_.has_value(); }
    const Fault& fault() const { return *fault_; }

    // From here on, messages name the kind of a faulty value but never quote it, so a reply that
    // carries a secret cannot put it in a log line: "invalid type: string, expected i32",
    // "unknown variant, expected `Bearer`".
    void quote_no_values() { quote_values_ = false; }
    bool quotes_values() const { return quote_values_; }

    // Skips white space and shows the next byte without taking it; -1 at the end of input.
    int peek();
    // Takes one byte that peek() showed.
    void take() { ++at_; }

    // Records a fault at the last byte taken ("here") or at the byte after it ("ahead").
    // Both always return false, so a reader can `return in.fail_here(...)`.
    bool fail_here(std::string message);
    bool fail_ahead(std::string message);

    // Scalar readers: white space, then a value of the type, with the type's messages.
    bool read_i8(std::int8_t& out);
    bool read_u8(std::uint8_t& out);
    bool read_i32(std::int32_t& out);
    bool read_i64(std::int64_t& out);
    bool read_u32(std::uint32_t& out);
    bool read_u64(std::uint64_t& out);
    bool read_f64(double& out);
    bool read_bool(bool& out);
    bool read_string(std::string& out);
    // At a `null` (peek() showed 'n'): takes it, or fails on a cut-short or misspelt null.
    bool read_null();
    // Reads and discards one well-formed value.
    bool skip_value();
    // After white space, nothing but the end of input.
    bool finish();

    // Reads a value of the wrong kind for `expected` (a display name such as "i32" or
    // "struct Lobby") and fails with "invalid type: {found}, expected {expected}".
    bool invalid_type(std::string_view expected);
    // Reads a text and returns its position among `names`, or fails with "unknown variant";
    // a value of another kind fails as an invalid type expecting `expecting`.
    bool read_variant(std::size_t& out, std::initializer_list<std::string_view> names,
                      std::string_view expecting = "variant identifier");
    // An enumeration proper: a listed text, or the one-member object {"<text>": null}, into its
    // position among `names`. Any other JSON value fails with "expected value"; an unlisted
    // text or key with "unknown variant `{}`, expected {}".
    bool read_unit_variant(std::size_t& out, std::initializer_list<std::string_view> names);

    // Structure. open() counts one nesting level (at most 127) and takes the '{' or '['.
    bool open();
    void close() { ++depth_left_; }
    // Inside an object: 1 when a key was read into `key`, 0 at '}' (not taken), -1 on a fault.
    int next_key(bool& first, std::string_view& key);
    bool colon();
    // Takes the '}' (or fails as the object's end would).
    bool end_object();
    // Inside an array: 1 when an element follows, 0 at ']' (not taken), -1 on a fault.
    int next_element(bool& first);
    // Takes the ']'; a further element fails with "trailing characters" or "trailing comma".
    bool end_array();

    // White space, then a number where an integer named `expected` ("i32") must stand.
    bool integer_number(Number& out, std::string_view expected);

private:
    bool number(Number& out);
    bool integer(bool positive, Number& out, std::size_t start);
    bool fraction_or_exponent(std::size_t start, bool positive, Number& out);
    bool scan_fraction_and_exponent();
    bool to_float(std::size_t start, Number& out);
    bool string_body(std::string* out, bool validate);
    bool escape(std::string* out, bool validate);
    bool hex4(std::uint16_t& out);
    bool ident(std::string_view rest);
    bool fail_at(std::size_t index, std::string message);

    std::string_view in_;
    std::size_t at_ = 0;
    int depth_left_ = 128;
    bool quote_values_ = true;
    std::string key_scratch_;
    std::optional<Fault> fault_;
};

// A byte a JSON text cannot hold as it stands: a quote, a backslash or a control character.
constexpr bool escaped(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

// Compact writing of values.
void write_string(std::string& out, std::string_view text);
// The longest key a record may have.
inline constexpr std::size_t kLongestKey = 60;
// A field's key and its colon, after a comma unless it is the first: one append. A key is a
// name of the code's own, which record() makes sure is short and needs no escape.
inline void write_key(std::string& out, std::string_view key, bool first) {
    char text[kLongestKey + 4];
    char* p = text;
    if (!first) *p++ = ',';
    *p++ = '"';
    if (!key.empty()) std::memcpy(p, key.data(), key.size());
    p += key.size();
    *p++ = '"';
    *p++ = ':';
    out.append(text, static_cast<std::size_t>(p - text));
}

void write_i64(std::string& out, std::int64_t value);
void write_u64(std::string& out, std::uint64_t value);
// Shortest text that reads back as the same double; non-finite values are written as null.
void write_f64(std::string& out, double value);

// The pretty form of a compact text (as the writer produces): each member and each list element
// on a line of its own, two spaces of indent per level, ": " between key and value, empty
// objects and lists as {} and [], and no line break after the last closing bracket.
std::string pretty(std::string_view compact);

// "struct {name}" and "struct {name} with {n} elements" ("element" when n is 1).
std::string struct_name(std::string_view name);
std::string struct_name_with(std::string_view name, std::size_t fields);

// ---- values -------------------------------------------------------------------------------

inline bool read_value(Reader& in, std::int32_t& out) { return in.read_i32(out); }
inline bool read_value(Reader& in, std::int64_t& out) { return in.read_i64(out); }
inline bool read_value(Reader& in, std::uint32_t& out) { return in.read_u32(out); }
inline bool read_value(Reader& in, double& out) { return in.read_f64(out); }
inline bool read_value(Reader& in, bool& out) { return in.read_bool(out); }
inline bool read_value(Reader& in, std::string& out) { return in.read_string(out); }

template <class R>
    requires requires(Reader& in, R& out) { { read_json(in, out) } -> std::same_as<bool>; }
bool read_value(Reader& in, R& out) {
    return read_json(in, out);
}

template <class V>
bool read_value(Reader& in, std::vector<V>& out) {
    const int c = in.peek();
    if (c < 0) return in.fail_ahead("EOF while parsing a value");
    if (c != '[') return in.invalid_type("a sequence");
    if (!in.open()) return false;
    bool first = true;
    for (;;) {
        const int more = in.next_element(first);
        if (more < 0) return false;
        if (more == 0) break;
        V element{};
        if (!read_value(in, element)) return false;
        out.push_back(std::move(element));
    }
    in.close();
    return in.end_array();
}

inline void write_value(std::string& out, std::int32_t v) { write_i64(out, v); }
inline void write_value(std::string& out, std::int64_t v) { write_i64(out, v); }
inline void write_value(std::string& out, std::uint32_t v) { write_u64(out, v); }
inline void write_value(std::string& out, double v) { write_f64(out, v); }
inline void write_value(std::string& out, bool v) { out += v ? "true" : "false"; }
inline void write_value(std::string& out, const std::string& v) { write_string(out, v); }

template <class R>
    requires requires(const R& r, std::string& out) { r.serialize(out); }
void write_value(std::string& out, const R& r) {
    r.serialize(out);
}

template <class V>
void write_value(std::string& out, const std::vector<V>& list) {
    out += '[';
    bool first = true;
    for (const auto& element : list) {
        if (!first) out += ',';
        first = false;
        if constexpr (std::is_same_v<V, bool>) {
            write_value(out, static_cast<bool>(element));
        } else {
            write_value(out, element);
        }
    }
    out += ']';
}

// ---- field declarations -------------------------------------------------------------------

enum class Presence : std::uint8_t { Required, Optional, Nullable, EmptyWhenAbsent, Defaulted };

template <class T, class M>
struct Field {
    std::string_view key;
    M T::*member;
    Presence presence;
    bool write_empty = false;

    // For an empty_when_absent list that the output always carries, even when empty, and a
    // nullable value that the output carries as null when it holds none.
    constexpr Field written_always() const {
        Field copy = *this;
        copy.write_empty = true;
        return copy;
    }
};

template <class T, class M>
constexpr Field<T, M> required(std::string_view key, M T::*member) {
    return {key, member, Presence::Required};
}
template <class T, class V>
constexpr Field<T, std::optional<V>> optional(std::string_view key, std::optional<V> T::*member) {
    return {key, member, Presence::Optional};
}
template <class T, class V>
constexpr Field<T, std::optional<V>> nullable(std::string_view key, std::optional<V> T::*member) {
    return {key, member, Presence::Nullable};
}
template <class T, class V>
constexpr Field<T, std::vector<V>> empty_when_absent(std::string_view key, std::vector<V> T::*member) {
    return {key, member, Presence::EmptyWhenAbsent};
}
template <class T, class M>
constexpr Field<T, M> defaulted(std::string_view key, M T::*member) {
    return {key, member, Presence::Defaulted};
}

template <class T, class... Fields>
struct Record {
    std::string_view name;  // last segment of the type name, as in "struct {name}"
    std::tuple<Fields...> fields;
    static constexpr std::size_t size = sizeof...(Fields);
};

// True when `key` is written as it stands between quotes (write_key).
constexpr bool plain_key(std::string_view key) {
    if (key.size() > kLongestKey) return false;
    for (const char c : key)
        if (escaped(static_cast<unsigned char>(c))) return false;
    return true;
}

template <class T, class... Fields>
constexpr Record<T, Fields...> record(std::string_view name, Fields... fields) {
    static_assert(sizeof...(Fields) <= 64, "a record holds at most 64 fields");
    // Records are constants: a key too long, or one that needs escaping, stops the build here.
    if (!(plain_key(fields.key) && ...)) throw std::logic_error("a record's key is too long or needs escaping");
    return {name, std::tuple<Fields...>{fields...}};
}

namespace detail {

template <class F>
constexpr bool has_default(const F& field) {
    return field.presence == Presence::EmptyWhenAbsent || field.presence == Presence::Defaulted;
}

template <class T, class M>
bool read_field(Reader& in, T& out, const Field<T, M>& field) {
    M& member = out.*(field.member);
    if constexpr (requires { typename M::value_type; member.has_value(); }) {
        if (in.peek() == 'n') return in.read_null();
        typename M::value_type value{};
        if (!read_value(in, value)) return false;
        member.emplace(std::move(value));
        return true;
    } else {
        return read_value(in, member);
    }
}

template <class T, class M>
void write_field(std::string& out, const T& value, const Field<T, M>& field, bool& first) {
    const M& member = value.*(field.member);
    if constexpr (requires { member.has_value(); *member; }) {
        if (!member.has_value()) {
            if (field.presence != Presence::Nullable || !field.write_empty) return;
            write_key(out, field.key, first);
            first = false;
            out += "null";
            return;
        }
    } else if constexpr (requires { member.empty(); typename M::allocator_type; }) {
        if (field.presence == Presence::EmptyWhenAbsent && !field.write_empty && member.empty()) return;
    }
    write_key(out, field.key, first);
    first = false;
    if constexpr (requires { member.has_value(); *member; }) {
        write_value(out, *member);
    } else {
        write_value(out, member);
    }
}

template <class R, std::size_t... I>
constexpr std::size_t find_key(const R& rec, std::string_view key, std::index_sequence<I...>) {
    std::size_t found = R::size;
    ((std::get<I>(rec.fields).key == key ? (found = I, true) : false) || ...);
    return found;
}

template <class T, class R, std::size_t... I>
bool read_field_at(Reader& in, T& out, const R& rec, std::size_t index, std::index_sequence<I...>) {
    bool ok = false;
    ((index == I ? (ok = read_field(in, out, std::get<I>(rec.fields)), true) : false) || ...);
    return ok;
}

template <class R, std::size_t... I>
bool settle_missing(Reader& in, const R& rec, const std::bitset<64>& seen, std::index_sequence<I...>) {
    std::string_view missing;
    ((!seen[I] && (std::get<I>(rec.fields).presence == Presence::Required ||
                   std::get<I>(rec.fields).presence == Presence::Nullable)
          ? (missing = std::get<I>(rec.fields).key, true)
          : false) ||
     ...);
    if (missing.empty()) return true;
    return in.fail_here("missing field `" + std::string(missing) + "`");
}

template <class T, class R>
bool read_object(Reader& in, T& out, const R& rec) {
    constexpr auto indexes = std::make_index_sequence<R::size>{};
    std::bitset<64> seen;
    bool first = true;
    std::string_view key;
    for (;;) {
        const int more = in.next_key(first, key);
        if (more < 0) return false;
        if (more == 0) break;
        const std::size_t index = find_key(rec, key, indexes);
        if (index == R::size) {
            if (!in.colon() || !in.skip_value()) return false;
            continue;
        }
        if (seen[index]) return in.fail_here("duplicate field `" + std::string(key) + "`");
        seen[index] = true;
        if (!in.colon() || !read_field_at(in, out, rec, index, indexes)) return false;
    }
    in.close();
    if (!in.end_object()) return false;
    return settle_missing(in, rec, seen, indexes);
}

template <class T, class R, std::size_t I>
bool read_element(Reader& in, T& out, const R& rec, bool& first, bool& ended, std::size_t& count) {
    const auto& field = std::get<I>(rec.fields);
    if (!ended) {
        const int more = in.next_element(first);
        if (more < 0) return false;
        if (more > 0) {
            if (!read_field(in, out, field)) return false;
            ++count;
            return true;
        }
        ended = true;
        in.close();
        if (!in.end_array()) return false;
    }
    if (has_default(field)) return true;
    return in.fail_here("invalid length " + std::to_string(count) + ", expected " +
                        struct_name_with(rec.name, R::size));
}

template <class T, class R, std::size_t... I>
bool read_array(Reader& in, T& out, const R& rec, std::index_sequence<I...>) {
    bool first = true;
    bool ended = false;
    std::size_t count = 0;
    if (!(read_element<T, R, I>(in, out, rec, first, ended, count) && ...)) return false;
    if (ended) return true;
    in.close();
    return in.end_array();
}

}  // namespace detail

// Reads one record at the reader's place, object or array form, into a fresh value.
template <class T, class R>
bool read_record(Reader& in, T& out, const R& rec) {
    const int c = in.peek();
    if (c < 0) return in.fail_ahead("EOF while parsing a value");
    T value{};
    if (c == '{') {
        if (!in.open() || !detail::read_object(in, value, rec)) return false;
    } else if (c == '[') {
        if (!in.open() || !detail::read_array(in, value, rec, std::make_index_sequence<R::size>{}))
            return false;
    } else {
        return in.invalid_type(struct_name(rec.name));
    }
    out = std::move(value);
    return true;
}

// Appends the record as one compact object, fields in declaration order.
template <class T, class R>
void write_record(std::string& out, const T& value, const R& rec) {
    out += '{';
    bool first = true;
    std::apply([&](const auto&... field) { (detail::write_field(out, value, field, first), ...); },
               rec.fields);
    out += '}';
}

// As write_record, with the field named `key` written as `made`, that field's JSON text
// already written once: a large field kept as text need not be written again. Where in `out`
// that text begins.
template <class T, class R>
std::size_t write_record_with(std::string& out, const T& value, const R& rec, std::string_view key,
                              std::string_view made) {
    out += '{';
    bool first = true;
    std::size_t at = out.size();
    const auto one = [&](const auto& field) {
        if (field.key != key) return detail::write_field(out, value, field, first);
        write_key(out, field.key, first);
        first = false;
        at = out.size();
        out += made;
    };
    std::apply([&](const auto&... field) { (one(field), ...); }, rec.fields);
    out += '}';
    return at;
}

// A whole text as one value of T: the value, then nothing but white space.
template <class T>
std::expected<T, std::string> read(std::string_view text) {
    Reader in(text);
    T value{};
    if (!read_value(in, value) || !in.finish()) return std::unexpected(in.fault().text());
    return value;
}

template <class T>
std::string write(const T& value) {
    std::string out;
    write_value(out, value);
    return out;
}

}  // namespace zorv_server_api::json
