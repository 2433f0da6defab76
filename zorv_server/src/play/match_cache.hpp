#pragma once
// The runner's cache of live matches: a match once read stays in memory until it finishes, and
// every use checks it against its stored row first, so the cache is never the truth. A store
// that alone writes its database skips that read: the row is the one last written from here.

#include <expected>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "play/live_match.hpp"
#include "zorv_server/base/api_error.hpp"
#include "zorv_server/store/store.hpp"

namespace zorv_server::matches::running {

inline const ApiError kNotYours{403, "forbidden", "That match is not yours."};

// In a write: storage still holds the row the cached match was made from.
void check_stored(store::Tx& tx, const Live& l);
// In a write: check_stored, and `row` stored in place of that row, in one step.
void replace_stored(store::Tx& tx, const Live& l, const store::MatchRow& row);

class MatchCache {
public:
    explicit MatchCache(store::Store& store) : store_(store) {}

    std::shared_ptr<Live> find(std::string_view id);
    // The cached match, or the stored one, cached while it is not finished; null when storage
    // has no such match.
    std::shared_ptr<Live> find_or_load(std::string_view id);
    // The match the profile has a seat in, or 403.
    std::expected<std::shared_ptr<Live>, ApiError> seated(std::string_view id, std::string_view profile);

    // Brings the cached match up to what storage holds, unless the store writes alone. Under
    // the match's lock.
    void refresh(Live& l);
    // Puts a match back as storage holds it, after a failed write.
    void reload(Live& l);

    // A new match, and the finished ones its write ended, read from storage from now on.
    void add(const std::string& id, std::shared_ptr<Live> l, std::span<const api::Match> ended);
    // A finished match: read from storage from now on.
    void forget(const std::string& id);
    std::size_t size() const;

    // Runs `work` on the match, brought up to date first, under its lock; when another
    // instance's write overtakes it, it runs again on what storage then holds.
    template <class F>
    auto locked(Live& l, F&& work) -> decltype(work()) {
        for (int attempt = 0;; ++attempt) {
            std::lock_guard lock(l.mutex);
            try {
                refresh(l);
                // Finished, here or on another instance: read from storage from now on.
                if (l.done) forget_this(l);
                return work();
            } catch (const Moved&) {
                reload(l);
                if (attempt + 1 >= kMovedRetries) throw store::Busy("match " + l.record.id + " kept moving on");
            }
        }
    }

private:
    // Drops `l` unless another copy of its match has taken its place.
    void forget_this(const Live& l);

    store::Store& store_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, std::shared_ptr<Live>> lives_;
};

}  // namespace zorv_server::matches::running
