#include "zorv_server/store/remembered.hpp"

namespace zorv_server::store {

namespace {

// Each kind holds at most this many rows; past it, it starts again empty.
constexpr std::size_t kMostRows = 100'000;

template <class Map>
auto found(const Map& map, std::string_view key) -> std::optional<typename Map::mapped_type> {
    const auto it = map.find(std::string(key));
    if (it == map.end()) return std::nullopt;
    return it->second;
}

}  // namespace

template <class Map, class Value>
void Remembered::put(Map& map, std::string_view key, Value value) {
    if (map.size() >= kMostRows) map.clear();
    map.insert_or_assign(std::string(key), std::move(value));
}

std::uint64_t Remembered::mark() const { return revocations_.load(std::memory_order_acquire); }

std::optional<AccessToken> Remembered::access_token(std::string_view hash) const {
    std::lock_guard lock(mutex_);
    return found(tokens_, hash);
}

std::optional<SignIn> Remembered::sign_in(std::string_view id) const {
    std::lock_guard lock(mutex_);
    return found(sign_ins_, id);
}

std::optional<std::string> Remembered::profile_id_of_account(std::string_view account_id) const {
    std::lock_guard lock(mutex_);
    return found(profiles_, account_id);
}

void Remembered::keep(const AccessToken& token) {
    std::lock_guard lock(mutex_);
    put(tokens_, token.hash, token);
}

void Remembered::keep(const SignIn& sign_in, std::uint64_t mark) {
    if (!sole_ || sign_in.revoked_at) return;
    std::lock_guard lock(mutex_);
    // Under the lock revoked() counts under: a revocation either came before and shows in the
    // count, or comes after and finds the row to forget.
    if (revocations_.load(std::memory_order_relaxed) != mark) return;
    put(sign_ins_, sign_in.id, sign_in);
}

void Remembered::keep_profile_id(std::string_view account_id, std::string_view profile_id) {
    std::lock_guard lock(mutex_);
    put(profiles_, account_id, std::string(profile_id));
}

void Remembered::revoked(std::span<const std::string> sign_in_ids) {
    if (sign_in_ids.empty()) return;
    std::lock_guard lock(mutex_);
    revocations_.fetch_add(1, std::memory_order_release);
    for (const auto& id : sign_in_ids) sign_ins_.erase(id);
}

}  // namespace zorv_server::store
