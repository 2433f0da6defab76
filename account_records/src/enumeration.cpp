/*
 * Reads a field that allows only listed texts and words the list for error messages. A plain
 * string goes straight to the reader's read_variant, while the object form is walked here step by
 * step.
 */
#include "account_records/enumeration.hpp"

#include <fmt/format.h>

namespace zorv_server_api {

std::string variants_text(std::initializer_list<std::string_view> names) {
    std::string out;
    if (names.size() > 2) out = "one of ";
    std::size_t index = 0;
    for (const auto name : names) {
        if (index > 0) out += names.size() == 2 ? " or " : ", ";
        out += fmt::format("`{}`", name);
        ++index;
    }
    return out;
}

namespace {

// An exact, case-sensitive match; the first of two equal names wins, and out stays untouched when
// nothing matches.
bool find(std::string_view text, std::initializer_list<std::string_view> names, std::size_t& out) {
    std::size_t index = 0;
    for (const auto name : names) {
        if (name == text) {
            out = index;
            return true;
        }
        ++index;
    }
    return false;
}

}  // namespace

bool read_unit_variant(json::Reader& in, std::size_t& out, std::initializer_list<std::string_view> names) {
    int c = in.peek();
    if (c < 0) return in.fail_ahead("EOF while parsing a value");
    if (c == '"') return in.read_variant(out, names);
    if (c != '{') return in.fail_ahead("expected value");

    if (!in.open()) return false;
    bool first = true;
    std::string_view key;
    const int more = in.next_key(first, key);
    if (more < 0) return false;
    // An empty object names no variant, so it fails too.
    if (more == 0) return in.fail_ahead("expected value");
    std::size_t index = 0;
    if (!find(key, names, index))
        return in.fail_here(fmt::format("unknown variant `{}`, expected {}", key, variants_text(names)));
    if (!in.colon()) return false;
    c = in.peek();
    if (c < 0) return in.fail_ahead("EOF while parsing a value");
    // Looks at the first letter only; read_null then checks the whole word.
    if (c != 'n') return in.invalid_type("unit");
    if (!in.read_null()) return false;
    c = in.peek();
    if (c < 0) return in.fail_ahead("EOF while parsing an object");
    // After the null only the closing brace will do, so {"a": null, "b": null} fails at the comma.
    if (c != '}') return in.fail_ahead("expected value");
    in.take();
    in.close();
    // Set last, so a fault in the object form leaves the caller's value alone.
    out = index;
    return true;
}

}  // namespace zorv_server_api
