#pragma once
// Request bodies as the client sends them: anything that gives its bytes through json().

#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace zorv_game::net::client::erased {

class Body {
public:
    virtual ~Body() = default;
    // The body's bytes. Writing cannot fail: every writer behind this has no error path.
    virtual std::string json() const = 0;
};

// A request record (or the sign-in bodies) through its own compact writer; the records know
// nothing of the client.
template <class R>
class RecordBody final : public Body {
public:
    explicit RecordBody(const R& record) : record_(record) {}
    std::string json() const override { return record_.json(); }

private:
    const R& record_;
};

template <class R>
RecordBody<R> record(const R& r) {
    return RecordBody<R>(r);
}

// {} as a member value.
struct EmptyObject {
    friend bool operator==(EmptyObject, EmptyObject) = default;
};

// A small object built on the spot. Keys come out in ascending byte order, compact.
class Object final : public Body {
public:
    using Value = std::variant<std::string, bool, std::int64_t, EmptyObject>;

    Object() = default;
    Object(std::initializer_list<std::pair<const std::string, Value>> members) : members_(members) {}

    std::string json() const override;

private:
    std::map<std::string, Value> members_;  // std::string orders by unsigned bytes
};

}  // namespace zorv_game::net::client::erased
