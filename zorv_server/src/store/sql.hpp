#pragma once
// What a backend gives the shared store: statements in one neutral form, the values bound to
// them, and their rows read through a cursor. Statements are constant text; no value ever
// becomes part of one.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zorv_server::store {

enum class Dialect : std::uint8_t { Sqlite, Postgres };

// A statement and what it does, the words its error sentence uses. `text` is both databases'
// with ?N placeholders (PostgreSQL's backend makes them $N); where a database's words differ,
// its own text stands beside it. An empty text: the database has no such statement.
struct Sql {
    std::string_view text;
    std::string_view doing;
    bool writes = false;
    std::string_view sqlite = {};
    std::string_view postgres = {};

    constexpr std::string_view in(Dialect dialect) const {
        const std::string_view own = dialect == Dialect::Sqlite ? sqlite : postgres;
        return own.empty() ? text : own;
    }
};

// One bound value. Text is any bytes; a missing integer is NULL.
struct Value {
    enum class Kind : std::uint8_t { Text, Integer, Boolean, NoInteger };

    Value(std::string_view t) : kind(Kind::Text), text(t) {}
    Value(const std::string& t) : Value(std::string_view(t)) {}
    Value(const char* t) : Value(std::string_view(t)) {}
    Value(std::int64_t n) : kind(Kind::Integer), integer(n) {}
    Value(std::int32_t n) : Value(std::int64_t{n}) {}
    Value(bool b) : kind(Kind::Boolean), integer(b ? 1 : 0) {}
    Value(const std::optional<std::int64_t>& n)
        : kind(n ? Kind::Integer : Kind::NoInteger), integer(n.value_or(0)) {}

    Kind kind;
    std::string_view text;
    std::int64_t integer = 0;
};
using Values = std::span<const Value>;

// The answer of one statement run, row by row. Columns count from 0.
class Cursor {
public:
    virtual ~Cursor() = default;
    // To the next row; false past the last.
    virtual bool step() = 0;
    virtual bool null(int column) const = 0;
    virtual std::string text(int column) const = 0;
    // An integer or a boolean (0 or 1).
    virtual std::int64_t integer(int column) const = 0;
    // The rows the statement wrote.
    virtual int changes() const = 0;
};

class Rows {
public:
    explicit Rows(std::unique_ptr<Cursor> cursor) : cursor_(std::move(cursor)) {}

    bool step() { return cursor_->step(); }
    // Reads what is left, so a statement is run to its end.
    void finish() {
        while (step()) {
        }
    }
    int changes() const { return cursor_->changes(); }

    std::string text(int column) const { return cursor_->text(column); }
    std::int64_t integer(int column) const { return cursor_->integer(column); }
    bool boolean(int column) const { return integer(column) != 0; }
    std::optional<std::int64_t> maybe_integer(int column) const {
        if (cursor_->null(column)) return std::nullopt;
        return integer(column);
    }
    std::optional<std::string> maybe_text(int column) const {
        if (cursor_->null(column)) return std::nullopt;
        return text(column);
    }

private:
    std::unique_ptr<Cursor> cursor_;
};

}  // namespace zorv_server::store
