/*
 * Reads JSON text in one forward pass straight into the caller's variables, and writes strings,
 * numbers and indented JSON back out. The reader shares one cursor, `at_`, among its methods:
 * `peek` skips whitespace and shows the next byte, and the chosen method then consumes it.
 * Containers go in a fixed order, as `skip_value` shows: `open`, then `next_key` with `colon` or
 * `next_element` before each value, then `close` and `end_object` or `end_array`, with `finish`
 * after the outermost value. Failures return false or -1 and keep the first fault with its line
 * and column, so callers must stop there.
 */
#include "server_records/json.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fmt/format.h>
#include <limits>
#include <system_error>

#include "engine/text.hpp"
#include "engine/utf8.hpp"

namespace zorv_server_api::json {

namespace {

bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Gives -1 for a byte that is not a hex digit, which `hex4` uses to mark the whole escape as bad.
int hex_value(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// `cp` must be a real scalar value. `escape` sees to that by refusing or pairing surrogates before
// it calls this.
void push_utf8(std::string& out, char32_t cp) { out += engine::text::encode_utf8(std::span<const char32_t>(&cp, 1)); }

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool valid_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        // ASCII bytes are stepped over here, so the decoder runs only where a multi-byte sequence
        // should begin.
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        const auto scalar = engine::utf8::scalar_at(s, i);
        if (!scalar) return false;
        // Moves by the length of the decoded sequence, so the next round starts on a lead byte and
        // not inside a character.
        i += scalar->length;
    }
    return true;
}

// A text as the messages quote it: in double quotes, with quotes, backslashes and control
// characters escaped.
std::string quoted(std::string_view s) {
    std::string out = "\"";
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case 0: out += "\\0"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                out += fmt::format("\\u{{{:x}}}", c);
            } else {
                out += ch;
            }
        }
    }
    out += '"';
    return out;
}

// A double in plain decimal notation, shortest digits that read back exactly, with ".0" when
// it would otherwise look like an integer.
std::string float_text(double v) {
    // `v != v` holds only for NaN. These three must be handled first, because the code below
    // relies on finding an `e` in the text.
    if (!std::isfinite(v)) return v != v ? "NaN" : (v < 0 ? "-inf" : "inf");
    std::array<char, 64> buf{};
    // Scientific form always has one digit before the point and an exponent, so the digits and the
    // position of the point can be taken apart without further cases.
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::scientific);
    std::string_view sci(buf.data(), static_cast<std::size_t>(res.ptr - buf.data()));
    std::string out;
    if (sci.front() == '-') {
        out += '-';
        sci.remove_prefix(1);
    }
    const std::size_t e = sci.find('e');
    std::string digits;
    for (const char c : sci.substr(0, e)) {
        if (c != '.') digits += c;
    }
    int exp = 0;
    // `from_chars` takes a leading minus but not a plus, so a plus is stepped over: `e+21` is read
    // from `21`, while `e-03` is read whole.
    std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exp);
    const int point = exp + 1;  // digits before the decimal point
    // Three layouts follow from `point`. 0.001 is `1e-03`, so point is -2 and two zeros go before
    // the digit. 1e21 has point 22 and one digit, so 21 zeros and `.0` follow it. 1.5 has digits
    // `15` and point 1, so the point falls between them.
    if (point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    } else if (static_cast<std::size_t>(point) >= digits.size()) {
        out += digits;
        out.append(static_cast<std::size_t>(point) - digits.size(), '0');
        out += ".0";
    } else {
        out += digits.substr(0, static_cast<std::size_t>(point));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(point));
    }
    return out;
}

// Words a number for an error message. With `quote` false only its kind is named, so the value
// from the input stays out of the message.
std::string describe(const Number& n, bool quote) {
    if (!quote) return n.kind == Number::Kind::Float ? "floating point" : "integer";
    switch (n.kind) {
    case Number::Kind::Unsigned: return fmt::format("integer `{}`", n.u);
    case Number::Kind::Signed: return fmt::format("integer `{}`", n.i);
    case Number::Kind::Float: break;
    }
    return "floating point `" + float_text(n.f) + "`";
}

// The wording depends on the count: `a` alone, `a` or `b` for two, and from three on a list such
// as one of `a`, `b`, `c`.
std::string variants_text(std::initializer_list<std::string_view> names) {
    std::string out;
    if (names.size() == 0) return "there are no variants";
    if (names.size() == 1) return fmt::format("`{}`", *names.begin());
    if (names.size() == 2) return fmt::format("`{}` or `{}`", *names.begin(), *(names.begin() + 1));
    out = "one of ";
    bool first = true;
    for (const auto name : names) {
        if (!first) out += ", ";
        first = false;
        out += fmt::format("`{}`", name);
    }
    return out;
}

// `quote` governs only the text that came from the input; the accepted names are listed either
// way.
std::string unknown_variant(std::string_view text, std::initializer_list<std::string_view> names, bool quote) {
    if (!quote) return fmt::format("unknown variant, expected {}", variants_text(names));
    return fmt::format("unknown variant `{}`, expected {}", text, variants_text(names));
}

}  // namespace

std::string Fault::text() const {
    return fmt::format("{} at line {} column {}", message, line, column);
}

std::string struct_name(std::string_view name) { return fmt::format("struct {}", name); }

// Only a count of 1 takes the singular, so 0 gives "0 elements".
std::string struct_name_with(std::string_view name, std::size_t fields) {
    return fmt::format("struct {} with {} element{}", name, fields, fields == 1 ? "" : "s");
}

// ---- reader -------------------------------------------------------------------------------

int Reader::peek() {
    while (at_ < in_.size() && is_space(static_cast<unsigned char>(in_[at_]))) ++at_;
    // The cast to unsigned char keeps byte 0xFF at 255, so it can't be mistaken for the -1 that
    // means end of input. The whitespace is already consumed, and callers may index `in_[at_]`
    // directly after a result that isn't -1.
    return at_ < in_.size() ? static_cast<unsigned char>(in_[at_]) : -1;
}

// Records a fault at a byte offset and always returns false, so callers can return its result
// directly. `index` counts the bytes up to and including the one blamed, which makes the column
// 1-based for that byte.
bool Reader::fail_at(std::size_t index, std::string message) {
    // The first fault wins. An outer method that fails as a consequence of an inner one can't
    // replace the more exact message.
    if (fault_) return false;
    const std::string_view before = in_.substr(0, index);
    const std::size_t last_newline = before.rfind('\n');
    const std::size_t line_start = last_newline == std::string_view::npos ? 0 : last_newline + 1;
    Fault f;
    f.message = std::move(message);
    f.line = 1;
    for (std::size_t i = 0; i < line_start; ++i) {
        if (in_[i] == '\n') ++f.line;
    }
    f.column = index - line_start;
    fault_ = std::move(f);
    return false;
}

// Blames the byte just consumed, so callers advance past a bad byte before calling this.
bool Reader::fail_here(std::string message) { return fail_at(at_, std::move(message)); }

// Blames the next byte, the one `peek` showed but nobody has taken. At the end of input the offset
// is clamped to the size, so the column stays on the last byte.
bool Reader::fail_ahead(std::string message) {
    return fail_at(std::min(in_.size(), at_ + 1), std::move(message));
}

// Matches the rest of a literal whose first letter the caller has already taken. The cursor moves
// before the comparison, so a mismatch is reported at the wrong letter itself.
bool Reader::ident(std::string_view rest) {
    for (const char expected : rest) {
        if (at_ >= in_.size()) return fail_here("EOF while parsing a value");
        const char got = in_[at_++];
        if (got != expected) return fail_here("expected ident");
    }
    return true;
}

// Takes the first byte without looking at it, so the caller must have seen `n` from `peek`.
bool Reader::read_null() {
    take();
    return ident("ull");
}

bool Reader::finish() {
    if (failed()) return false;
    // Whitespace after the value is allowed, since `peek` skips it; any other byte is a fault.
    if (peek() >= 0) return fail_ahead("trailing characters");
    return true;
}

// ---- numbers ------------------------------------------------------------------------------

bool Reader::number(Number& out) {
    // Remembers where the literal begins, sign included, because `to_float` converts from the text
    // again. The caller must have peeked a minus or a digit, as nothing here checks for the end of
    // input.
    const std::size_t start = at_;
    if (in_[at_] == '-') {
        ++at_;
        return integer(false, out, start);
    }
    return integer(true, out, start);
}

// Consumes the digits and picks the representation: unsigned without a sign, signed with one, and
// floating point for a fraction, an exponent or a value too large for 64 bits.
bool Reader::integer(bool positive, Number& out, std::size_t start) {
    if (at_ >= in_.size()) return fail_here("EOF while parsing a value");
    const auto first = static_cast<unsigned char>(in_[at_++]);
    std::uint64_t significand = 0;
    bool overflowed = false;
    if (first == '0') {
        // A zero may not be followed by another digit, so `012` is refused while `0` and `0.5` go
        // on.
        if (at_ < in_.size() && is_digit(static_cast<unsigned char>(in_[at_])))
            return fail_ahead("invalid number");
    } else if (first >= '1' && first <= '9') {
        significand = first - '0';
        while (at_ < in_.size() && is_digit(static_cast<unsigned char>(in_[at_]))) {
            const std::uint64_t digit = static_cast<unsigned char>(in_[at_]) - '0';
            if (!overflowed) {
                // Tests for overflow before multiplying. With 1844674407370955161 so far, a 5
                // still fits and gives the largest 64-bit value; a 6 lowers the limit to
                // 1844674407370955160 and sets the flag.
                if (significand > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
                    overflowed = true;
                } else {
                    significand = significand * 10 + digit;
                }
            }
            // Digits are still consumed after an overflow, so that `at_` ends up behind the whole
            // literal when `to_float` parses it.
            ++at_;
        }
    } else {
        return fail_here("invalid number");
    }
    if (at_ < in_.size() && (in_[at_] == '.' || in_[at_] == 'e' || in_[at_] == 'E'))
        return fraction_or_exponent(start, positive, out);
    if (overflowed) return to_float(start, out);
    if (positive) {
        out.kind = Number::Kind::Unsigned;
        out.u = significand;
        return true;
    }
    // The negative side reaches one further than the positive: a magnitude of 9223372036854775808
    // is still an integer, and anything above becomes a double.
    if (significand > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1)
        return to_float(start, out);
    out.kind = Number::Kind::Signed;
    // Negating in unsigned arithmetic wraps without undefined behaviour, which matters for the
    // smallest value, whose magnitude has no signed 64-bit form.
    out.i = significand == 0 ? 0 : static_cast<std::int64_t>(0 - significand);
    return true;
}

bool Reader::fraction_or_exponent(std::size_t start, bool /*positive*/, Number& out) {
    return scan_fraction_and_exponent() && to_float(start, out);
}

// The optional fraction and exponent after an integer part, checked but not converted.
bool Reader::scan_fraction_and_exponent() {
    if (at_ < in_.size() && in_[at_] == '.') {
        ++at_;
        std::size_t digits = 0;
        while (at_ < in_.size() && is_digit(static_cast<unsigned char>(in_[at_]))) {
            ++at_;
            ++digits;
        }
        // At least one digit must follow the point. `1.x` is an invalid number, while `1.` at the
        // end of input is reported as an early end.
        if (digits == 0) {
            if (at_ < in_.size()) return fail_ahead("invalid number");
            return fail_ahead("EOF while parsing a value");
        }
    }
    if (at_ < in_.size() && (in_[at_] == 'e' || in_[at_] == 'E')) {
        ++at_;
        if (at_ < in_.size() && (in_[at_] == '+' || in_[at_] == '-')) ++at_;
        if (at_ >= in_.size()) return fail_here("EOF while parsing a value");
        // The first exponent digit is mandatory and is consumed before the check, so the fault
        // lands on the offending byte.
        if (!is_digit(static_cast<unsigned char>(in_[at_++]))) return fail_here("invalid number");
        while (at_ < in_.size() && is_digit(static_cast<unsigned char>(in_[at_]))) ++at_;
    }
    return true;
}

// Converts the text from `start` to the cursor. Its grammar must have been checked already, since
// `from_chars` would also stop early at a bad byte without an error, and the end position is not
// examined here.
bool Reader::to_float(std::size_t start, Number& out) {
    const char* first = in_.data() + start;
    const char* last = in_.data() + at_;
    double value = 0.0;
    const auto res = std::from_chars(first, last, value);
    if (res.ec == std::errc::result_out_of_range) {
        // Too small rounds to zero; too large is refused. The decimal exponent of the first
        // significant digit tells the two apart.
        std::string_view text(first, static_cast<std::size_t>(last - first));
        const bool negative = text.front() == '-';
        if (negative) text.remove_prefix(1);
        const std::size_t e = text.find_first_of("eE");
        const std::string_view mantissa = text.substr(0, e);
        long long exponent = 0;
        if (e != std::string_view::npos) {
            std::string_view ex = text.substr(e + 1);
            const bool ex_negative = !ex.empty() && ex.front() == '-';
            if (!ex.empty() && (ex.front() == '-' || ex.front() == '+')) ex.remove_prefix(1);
            for (const char c : ex) {
                // The exponent is capped at a billion on every digit, so a very long run of
                // exponent digits can't overflow the accumulator.
                exponent = std::min<long long>(exponent * 10 + (c - '0'), 1'000'000'000LL);
            }
            if (ex_negative) exponent = -exponent;
        }
        const std::size_t point = mantissa.find('.');
        const std::size_t int_digits = point == std::string_view::npos ? mantissa.size() : point;
        const std::size_t first_nonzero = mantissa.find_first_not_of("0.");
        long long magnitude = 0;
        if (first_nonzero != std::string_view::npos) {
            // Magnitude is the power of ten when the number is written as 0.d, with d starting at
            // the first significant digit. `123` gives 3 and `0.001` gives -2.
            magnitude = first_nonzero < int_digits
                            ? static_cast<long long>(int_digits - first_nonzero)
                            : -static_cast<long long>(first_nonzero - int_digits - 1);
        }
        // Only the sign of the sum is needed, because out-of-range values lie far to one side of
        // 1. `1e400` gives 1 + 400 and is refused; `1e-400` gives 1 - 400 and becomes zero with
        // the literal's sign.
        if (first_nonzero != std::string_view::npos && magnitude + exponent > 0)
            return fail_here("number out of range");
        value = negative ? -0.0 : 0.0;
    } else if (res.ec != std::errc{} || !std::isfinite(value)) {
        return fail_here("number out of range");
    }
    out.kind = Number::Kind::Float;
    out.f = value;
    return true;
}

template <class Int>
static bool integer_as(Reader& in, const Number& n, Int& out, std::string_view expected) {
    using L = std::numeric_limits<Int>;
    switch (n.kind) {
    case Number::Kind::Unsigned:
        // An integer that doesn't fit leaves the switch and is reported as an invalid value, so
        // 256 read as `u8` is a wrong value and not a wrong type.
        if (n.u <= static_cast<std::uint64_t>(L::max())) {
            out = static_cast<Int>(n.u);
            return true;
        }
        break;
    case Number::Kind::Signed:
        // For unsigned targets the lower bound is 0, so `-0` is accepted as 0 and `-1` is not. The
        // upper comparison is made unsigned, after negatives are ruled out by `n.i < 0`.
        if (n.i >= static_cast<std::int64_t>(L::min()) &&
            (n.i < 0 || static_cast<std::uint64_t>(n.i) <= static_cast<std::uint64_t>(L::max()))) {
            out = static_cast<Int>(n.i);
            return true;
        }
        break;
    case Number::Kind::Float:
        // No float is turned into an integer, not even `1.0`. An integer literal beyond 64 bits
        // also arrives here, as it was parsed as a double.
        return in.fail_here(fmt::format("invalid type: {}, expected {}", describe(n, in.quotes_values()), expected));
    }
    return in.fail_here(fmt::format("invalid value: {}, expected {}", describe(n, in.quotes_values()), expected));
}

// Peeks so that `number` can rely on a minus or digit under the cursor, and sends any other kind
// of value to `invalid_type`.
bool Reader::integer_number(Number& out, std::string_view expected) {
    const int c = peek();
    if (c < 0) return fail_ahead("EOF while parsing a value");
    if (c != '-' && !is_digit(c)) return invalid_type(expected);
    return number(out);
}

// Range checking comes after the whole literal is consumed, so a range fault is placed at the
// number's last byte. `out` is written only on success.
template <class Int>
static bool read_integer(Reader& in, Int& out, std::string_view name) {
    Number n;
    return in.integer_number(n, name) && integer_as(in, n, out, name);
}

bool Reader::read_i8(std::int8_t& out) { return read_integer(*this, out, "i8"); }
bool Reader::read_u8(std::uint8_t& out) { return read_integer(*this, out, "u8"); }
bool Reader::read_i32(std::int32_t& out) { return read_integer(*this, out, "i32"); }
bool Reader::read_i64(std::int64_t& out) { return read_integer(*this, out, "i64"); }
bool Reader::read_u32(std::uint32_t& out) { return read_integer(*this, out, "u32"); }
bool Reader::read_u64(std::uint64_t& out) { return read_integer(*this, out, "u64"); }

bool Reader::read_f64(double& out) {
    const int c = peek();
    if (c < 0) return fail_ahead("EOF while parsing a value");
    if (c != '-' && !is_digit(c)) return invalid_type("f64");
    Number n;
    if (!number(n)) return false;
    switch (n.kind) {
    // Integer literals are accepted as doubles, and those above 2^53 may be rounded to the nearest
    // double.
    case Number::Kind::Unsigned: out = static_cast<double>(n.u); break;
    case Number::Kind::Signed: out = static_cast<double>(n.i); break;
    case Number::Kind::Float: out = n.f; break;
    }
    return true;
}

bool Reader::read_bool(bool& out) {
    const int c = peek();
    if (c < 0) return fail_ahead("EOF while parsing a value");
    if (c == 't') {
        take();
        // `out` is set before the rest of the word is checked, so it has no meaning when this
        // returns false.
        out = true;
        return ident("rue");
    }
    if (c == 'f') {
        take();
        out = false;
        return ident("alse");
    }
    return invalid_type("a boolean");
}

// ---- strings ------------------------------------------------------------------------------

bool Reader::hex4(std::uint16_t& out) {
    // `at_` never exceeds the size here, so the unsigned subtraction can't wrap. A short escape
    // moves the cursor to the end, which puts the fault there.
    if (in_.size() - at_ < 4) {
        at_ = in_.size();
        return fail_here("EOF while parsing a string");
    }
    int value = 0;
    bool ok = true;
    for (int k = 0; k < 4; ++k) {
        const int h = hex_value(static_cast<unsigned char>(in_[at_ + static_cast<std::size_t>(k)]));
        if (h < 0) ok = false;
        value = value * 16 + (h < 0 ? 0 : h);
    }
    // All four bytes are consumed before a bad digit is reported, so the fault lands on the fourth
    // byte whichever one was wrong.
    at_ += 4;
    if (!ok) return fail_here("invalid escape");
    out = static_cast<std::uint16_t>(value);
    return true;
}

// After the backslash. `out` is null while a value is only skipped; then surrogates are not
// paired, as nothing is kept.
bool Reader::escape(std::string* out, bool validate) {
    if (at_ >= in_.size()) return fail_here("EOF while parsing a string");
    const char c = in_[at_++];
    char plain = 0;
    switch (c) {
    case '"': plain = '"'; break;
    case '\\': plain = '\\'; break;
    case '/': plain = '/'; break;
    case 'b': plain = '\b'; break;
    case 'f': plain = '\f'; break;
    case 'n': plain = '\n'; break;
    case 'r': plain = '\r'; break;
    case 't': plain = '\t'; break;
    case 'u': {
        std::uint16_t n = 0;
        if (!hex4(n)) return false;
        // In a skipped text four hex digits are enough. A lone surrogate is therefore accepted
        // there, though `read_string` would refuse it.
        if (!validate) return true;
        if (n >= 0xDC00 && n <= 0xDFFF) return fail_here("lone leading surrogate in hex escape");
        if (n < 0xD800 || n > 0xDBFF) {
            if (out) push_utf8(*out, n);
            return true;
        }
        if (at_ >= in_.size()) return fail_here("EOF while parsing a string");
        if (in_[at_] != '\\') {
            ++at_;
            return fail_here("unexpected end of hex escape");
        }
        ++at_;
        if (at_ >= in_.size()) return fail_here("EOF while parsing a string");
        if (in_[at_] != 'u') {
            ++at_;
            return fail_here("unexpected end of hex escape");
        }
        ++at_;
        std::uint16_t n2 = 0;
        if (!hex4(n2)) return false;
        if (n2 < 0xDC00 || n2 > 0xDFFF) return fail_here("lone leading surrogate in hex escape");
        const std::uint32_t cp = ((static_cast<std::uint32_t>(n - 0xD800) << 10) |
                                  static_cast<std::uint32_t>(n2 - 0xDC00)) + 0x10000;
        if (out) push_utf8(*out, cp);
        return true;
    }
    default: return fail_here("invalid escape");
    }
    if (out) *out += plain;
    return true;
}

// After the opening quote, through the closing one. `validate` pairs surrogates; every text,
// kept or skipped, must be UTF-8, as the whole input must. A skipped text is checked run by run
// between its escapes (escapes themselves can only give UTF-8), and fails where a kept one
// would: after its closing quote.
bool Reader::string_body(std::string* out, bool validate) {
    // `start` marks the beginning of the raw run not yet copied or checked, so plain stretches are
    // handled in one go and not byte by byte.
    std::size_t start = at_;
    bool utf8 = true;
    const auto run_ends = [&] {
        if (out) {
            out->append(in_.data() + start, at_ - start);
        } else if (utf8) {
            utf8 = valid_utf8(in_.substr(start, at_ - start));
        }
    };
    for (;;) {
        while (at_ < in_.size()) {
            const auto c = static_cast<unsigned char>(in_[at_]);
            if (escaped(c)) break;
            ++at_;
        }
        if (at_ >= in_.size()) return fail_here("EOF while parsing a string");
        const auto c = static_cast<unsigned char>(in_[at_]);
        if (c == '"') {
            run_ends();
            ++at_;
            // Looks at the whole of `out`, so it must be empty on entry; callers clear it or pass
            // a fresh string. The last run has to be appended before this check.
            if (out && !valid_utf8(*out)) utf8 = false;
            if (!utf8) return fail_here("invalid unicode code point");
            return true;
        }
        if (c == '\\') {
            run_ends();
            ++at_;
            if (!escape(out, validate)) return false;
            // The next run begins after the escape. Without this the escape's source text would be
            // copied as well as its decoded form.
            start = at_;
            continue;
        }
        ++at_;
        return fail_here("control character (\\u0000-\\u001F) found while parsing a string");
    }
}

bool Reader::read_string(std::string& out) {
    const int c = peek();
    if (c < 0) return fail_ahead("EOF while parsing a value");
    if (c != '"') return invalid_type("a string");
    take();
    out.clear();
    return string_body(&out, true);
}

// Reads a string and gives its index in `names`, so the order of the list is part of the contract
// with the caller. `out` is left alone when nothing matches.
bool Reader::read_variant(std::size_t& out, std::initializer_list<std::string_view> names,
                          std::string_view expecting) {
    const int c = peek();
    if (c < 0) return fail_ahead("EOF while parsing a value");
    if (c != '"') return invalid_type(expecting);
    take();
    std::string text;
    if (!string_body(&text, true)) return false;
    std::size_t index = 0;
    for (const auto name : names) {
        if (name == text) {
            out = index;
            return true;
        }
        ++index;
    }
    return fail_here(unknown_variant(text, names, quote_values_));
}

// Accepts a variant either as a plain string or as an object with a single key and null as its
// value. With names `A` and `B`, both `"B"` and `{"B":null}` give 1.
bool Reader::read_unit_variant(std::size_t& out, std::initializer_list<std::string_view> names) {
    int c = peek();
    if (c < 0) return fail_ahead("EOF while parsing a value");
    if (c == '"') return read_variant(out, names);
    if (c != '{') return fail_ahead("expected value");

    if (!open()) return false;
    bool first = true;
    std::string_view key;
    const int more = next_key(first, key);
    if (more < 0) return false;
    if (more == 0) return fail_ahead("expected value");
    std::size_t index = 0;
    for (const auto name : names) {
        // `key` may point into the shared scratch buffer, so it is compared, and quoted in a
        // fault, before anything further is read.
        if (name == key) break;
        ++index;
    }
    if (index == names.size())
        return fail_here(unknown_variant(key, names, quote_values_));
    if (!colon()) return false;
    c = peek();
    if (c < 0) return fail_ahead("EOF while parsing a value");
    if (c != 'n') return invalid_type("unit");
    if (!read_null()) return false;
    c = peek();
    if (c < 0) return fail_ahead("EOF while parsing an object");
    if (c != '}') return fail_ahead("expected value");
    take();
    close();
    out = index;
    return true;
}

// ---- wrong kinds and skipping -------------------------------------------------------------

bool Reader::invalid_type(std::string_view expected) {
    const int c = peek();
    std::string found;
    switch (c) {
    case 'n':
        take();
        if (!ident("ull")) return false;
        found = "null";
        break;
    case 't':
        take();
        if (!ident("rue")) return false;
        found = quote_values_ ? "boolean `true`" : "boolean";
        break;
    case 'f':
        take();
        if (!ident("alse")) return false;
        found = quote_values_ ? "boolean `false`" : "boolean";
        break;
    case '"': {
        take();
        std::string text;
        if (!string_body(&text, true)) return false;
        found = quote_values_ ? "string " + quoted(text) : "string";
        break;
    }
    // Arrays and objects are named without being read, so the reported position stays just before
    // the bracket.
    case '[': found = "sequence"; break;
    case '{': found = "map"; break;
    default:
        if (c == '-' || is_digit(c)) {
            Number n;
            if (!number(n)) return false;
            found = describe(n, quote_values_);
            break;
        }
        return fail_ahead("expected value");
    }
    return fail_here(fmt::format("invalid type: {}, expected {}", found, expected));
}

// Guards the recursion on nested values. The counter drops before the test, so a starting value of
// N admits N - 1 open levels. Each successful call must be paired with `close`, or siblings would
// use up the limit.
bool Reader::open() {
    if (--depth_left_ == 0) return fail_ahead("recursion limit exceeded");
    take();
    return true;
}

// Returns 1 with a key, 0 at the closing brace and -1 on a fault. The brace is left for
// `end_object` or the caller to consume. `first` must start as true for each object; it decides
// whether a comma is required.
int Reader::next_key(bool& first, std::string_view& key) {
    if (failed()) return -1;
    int c = peek();
    if (c == '}') return 0;
    // The comma operator drops the false from `fail_ahead` and returns -1, as false would read as
    // 0, the end of the object.
    if (c < 0) return fail_ahead("EOF while parsing an object"), -1;
    if (c == ',' && !first) {
        take();
        c = peek();
    } else if (first) {
        first = false;
    } else {
        return fail_ahead("expected `,` or `}`"), -1;
    }
    if (c == '"') {
        take();
        const std::size_t start = at_;
        while (at_ < in_.size()) {
            const auto b = static_cast<unsigned char>(in_[at_]);
            if (b == '"' || b == '\\' || b < 0x20 || b >= 0x80) break;
            ++at_;
        }
        if (at_ < in_.size() && in_[at_] == '"') {
            // A key of plain ASCII without escapes is returned as a view into the input, with no
            // copy.
            key = in_.substr(start, at_ - start);
            ++at_;
            return 1;
        }
        // Any other key is read again from its start into the shared scratch buffer. The view then
        // lasts only until another key takes this path, including one in a nested object, so use
        // it before reading the value.
        at_ = start;
        key_scratch_.clear();
        if (!string_body(&key_scratch_, true)) return -1;
        key = key_scratch_;
        return 1;
    }
    if (c == '}') return fail_ahead("trailing comma"), -1;
    if (c < 0) return fail_ahead("EOF while parsing a value"), -1;
    // A JSON value of another kind in a key's place, or no value at all.
    if (c == '-' || is_digit(c) || c == 't' || c == 'f' || c == 'n' || c == '[' || c == '{')
        return fail_ahead("key must be a string"), -1;
    return fail_ahead("expected `\"`"), -1;
}

bool Reader::colon() {
    const int c = peek();
    if (c == ':') {
        take();
        return true;
    }
    if (c < 0) return fail_ahead("EOF while parsing an object");
    return fail_ahead("expected `:`");
}

// Takes the brace that `next_key` left in place. It also catches leftovers when the caller stops
// asking for keys early.
bool Reader::end_object() {
    const int c = peek();
    if (c == '}') {
        take();
        return true;
    }
    if (c == ',') return fail_ahead("trailing comma");
    if (c < 0) return fail_ahead("EOF while parsing an object");
    return fail_ahead("trailing characters");
}

// Works like `next_key` with the same results, but leaves the cursor on the element. In `[,1]` the
// comma is not caught here: it returns 1, and the value reader then rejects the comma.
int Reader::next_element(bool& first) {
    if (failed()) return -1;
    int c = peek();
    if (c == ']') return 0;
    if (c < 0) return fail_ahead("EOF while parsing a list"), -1;
    if (c == ',' && !first) {
        take();
        c = peek();
    } else if (first) {
        first = false;
    } else {
        return fail_ahead("expected `,` or `]`"), -1;
    }
    if (c == ']') return fail_ahead("trailing comma"), -1;
    if (c < 0) return fail_ahead("EOF while parsing a value"), -1;
    return 1;
}

bool Reader::end_array() {
    int c = peek();
    if (c == ']') {
        take();
        return true;
    }
    // The comma is consumed first to see what follows, so a trailing comma is reported at the
    // bracket. `end_object` reports it at the comma.
    if (c == ',') {
        take();
        c = peek();
        if (c == ']') return fail_ahead("trailing comma");
        return fail_ahead("trailing characters");
    }
    if (c < 0) return fail_ahead("EOF while parsing a list");
    return fail_ahead("trailing characters");
}

// Passes over one value of any kind, checking syntax without keeping anything. Nesting recurses
// through here, and `open` bounds its depth.
bool Reader::skip_value() {
    const int c = peek();
    switch (c) {
    case -1: return fail_ahead("EOF while parsing a value");
    case 'n': take(); return ident("ull");
    case 't': take(); return ident("rue");
    case 'f': take(); return ident("alse");
    case '"': take(); return string_body(nullptr, false);
    case '[': {
        if (!open()) return false;
        bool first = true;
        for (;;) {
            const int more = next_element(first);
            if (more < 0) return false;
            if (more == 0) break;
            if (!skip_value()) return false;
        }
        close();
        return end_array();
    }
    case '{': {
        if (!open()) return false;
        bool first = true;
        std::string_view key;
        for (;;) {
            const int more = next_key(first, key);
            if (more < 0) return false;
            if (more == 0) break;
            if (!colon() || !skip_value()) return false;
        }
        close();
        return end_object();
    }
    default:
        if (c == '-' || is_digit(c)) {
            // Skipped numbers need only the grammar; their size does not matter.
            if (in_[at_] == '-') ++at_;
            if (at_ >= in_.size()) return fail_here("EOF while parsing a value");
            const auto d = static_cast<unsigned char>(in_[at_++]);
            if (d == '0') {
                if (at_ < in_.size() && is_digit(static_cast<unsigned char>(in_[at_])))
                    return fail_ahead("invalid number");
            } else if (is_digit(d)) {
                while (at_ < in_.size() && is_digit(static_cast<unsigned char>(in_[at_]))) ++at_;
            } else {
                return fail_here("invalid number");
            }
            // Nothing is converted, so `1e999` can be skipped although `read_f64` refuses it.
            return scan_fraction_and_exponent();
        }
        return fail_ahead("expected value");
    }
}

// ---- writer -------------------------------------------------------------------------------

void write_string(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    // Most texts need no escape: found so first, and written in one append.
    std::size_t plain = 0;
    while (plain < text.size() && !escaped(static_cast<unsigned char>(text[plain]))) ++plain;
    if (plain == text.size()) {
        constexpr std::size_t kShort = 62;
        // A short text is assembled with its quotes on the stack and appended once; a longer one
        // is appended in three steps. The buffer is 62 bytes plus two quotes.
        if (text.size() > kShort) {
            out += '"';
            out += text;
            out += '"';
            return;
        }
        char quoted[kShort + 2];
        quoted[0] = '"';
        // An empty view may hold a null pointer, which `memcpy` must not be given even for zero
        // bytes.
        if (!text.empty()) std::memcpy(quoted + 1, text.data(), text.size());
        quoted[text.size() + 1] = '"';
        out.append(quoted, text.size() + 2);
        return;
    }
    out += '"';
    std::size_t start = 0;
    // Starts at the first byte that needs an escape, but `start` is 0, so the plain beginning is
    // copied along with the first run.
    for (std::size_t i = plain; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!escaped(c)) continue;
        out.append(text.data() + start, i - start);
        start = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default:
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    out.append(text.data() + start, text.size() - start);
    out += '"';
}

void write_i64(std::string& out, std::int64_t value) {
    // The longest signed 64-bit text has 20 characters, sign included, so the result always fits
    // and the error code needs no check.
    std::array<char, 24> buf{};
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    out.append(buf.data(), res.ptr);
}

void write_u64(std::string& out, std::uint64_t value) {
    std::array<char, 24> buf{};
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    out.append(buf.data(), res.ptr);
}

void write_f64(std::string& out, double value) {
    // JSON has no notation for infinities or NaN, so they are written as null. `read_f64` won't
    // take that back.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    std::array<char, 40> buf{};
    // Writes the shortest text that reads back to the same double. A whole value has no fraction,
    // so 3.0 is written as `3`, which `read_f64` accepts.
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    out.append(buf.data(), res.ptr);
}

// Indents JSON by two spaces per level. The input must be well formed, with balanced brackets and
// no whitespace between tokens: spaces outside strings are copied as they stand, and `depth` must
// not fall below zero.
std::string pretty(std::string_view compact) {
    std::string out;
    out.reserve(compact.size() * 2);
    int depth = 0;
    const auto newline = [&] {
        out += '\n';
        out.append(static_cast<std::size_t>(depth) * 2, ' ');
    };
    for (std::size_t i = 0; i < compact.size(); ++i) {
        const char c = compact[i];
        switch (c) {
        case '"': {
            // Copy the text whole, escapes included.
            const std::size_t start = i++;
            while (i < compact.size() && compact[i] != '"') i += compact[i] == '\\' ? 2 : 1;
            // `i` now stands on the closing quote, and the outer loop steps past it. Skipping two
            // bytes at a backslash keeps an escaped quote from ending the string early, and
            // brackets or commas inside it from being laid out.
            out.append(compact.substr(start, i - start + 1));
            break;
        }
        case '{':
        case '[':
            out += c;
            // An empty container stays on one line as `{}` or `[]`, and its closer is consumed
            // here so that `depth` doesn't change.
            if (i + 1 < compact.size() && (compact[i + 1] == '}' || compact[i + 1] == ']')) {
                out += compact[++i];
            } else {
                ++depth;
                newline();
            }
            break;
        case '}':
        case ']':
            // The level drops before the line break, so the closer lines up with the line that
            // opened the container.
            --depth;
            newline();
            out += c;
            break;
        case ',':
            out += ',';
            newline();
            break;
        case ':': out += ": "; break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace zorv_server_api::json
