/*
 * Keeps one shared copy of each unfinished match per id and reconciles it with its stored row. The
 * map's lock covers map operations alone; storage is read outside it, so a slow read holds up no
 * other lookup. The two checks made inside writes throw Moved, which `locked` answers by reloading
 * the copy and running the work again.
 */
#include "play/match_cache.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "engine/log.hpp"

namespace zorv_server::matches::running {

void check_stored(store::Tx& tx, const Live& l) {
    if (!tx.holds_match(l.stored)) throw Moved();
}

// `l.stored` stays as it was, so the caller must bring it up to `row` once the write holds;
// otherwise the next check compares with the old row.
void replace_stored(store::Tx& tx, const Live& l, const store::MatchRow& row) {
    if (!tx.replace_match(row, l.stored)) throw Moved();
}

std::shared_ptr<Live> MatchCache::find(std::string_view id) {
    std::lock_guard lock(mutex_);
    const auto it = lives_.find(std::string(id));
    return it == lives_.end() ? nullptr : it->second;
}

std::shared_ptr<Live> MatchCache::find_or_load(std::string_view id) {
    if (auto l = find(id)) return l;
    std::optional<store::MatchRow> row;
    {
        auto tx = store_.begin(store::Mode::Read);
        row = tx->match(id);
    }
    if (!row) return nullptr;
    auto loaded = std::make_shared<Live>();
    if (!load(*loaded, *row)) throw store::Failure(fmt::format("match {} does not read back", id));
    if (loaded->done) return loaded;
    std::lock_guard lock(mutex_);
    // Two threads may both miss and load the same match. The first insert wins and both get that
    // copy, so they share one mutex.
    return lives_.emplace(std::string(id), std::move(loaded)).first->second;
}

std::expected<std::shared_ptr<Live>, ApiError> MatchCache::seated(std::string_view id, std::string_view profile) {
    auto l = find(id);
    if (l) {
        // The map's lock is already released here. `locked` takes a match's lock and then the
        // map's, so taking them the other way round could deadlock.
        std::lock_guard lock(l->mutex);
        if (std::any_of(l->seats.begin(), l->seats.end(), [&](const play::Seat& s) {
                return s.record.controllerProfileId == profile ||
                       s.record.profileId == std::optional<std::string>(profile);
            }))
            return l;
        return std::unexpected(kNotYours);
    }
    // Finished, or made by another instance: read from storage.
    {
        auto tx = store_.begin(store::Mode::Read);
        if (!tx->seated(id, profile)) return std::unexpected(kNotYours);
    }
    l = find_or_load(id);
    if (!l) return std::unexpected(kNotYours);
    return l;
}

void MatchCache::refresh(Live& l) {
    // What this process writes of a match goes through its cached copy, or drops that copy (a
    // match a new one ends): only another writer would move the row. The writes still check it.
    if (store_.sole()) return;
    std::optional<store::MatchRow> row;
    {
        auto tx = store_.begin(store::Mode::Read);
        if (tx->holds_match(l.stored)) return;
        row = tx->match(l.record.id);
    }
    // With no row in storage the copy stays as it is.
    if (row && !load(l, *row))
        throw store::Failure(fmt::format("match {} does not read back", l.record.id));
}

// Called from the handler in `locked`, so a failed read is logged rather than thrown and the retry
// count still decides what happens.
void MatchCache::reload(Live& l) {
    try {
        auto tx = store_.begin(store::Mode::Read);
        const auto row = tx->match(l.record.id);
        if (row) load(l, *row);
    } catch (const std::exception& e) {
        engine::log::error(kLogTarget, "match {} could not be read back: {}", l.record.id, e.what());
    }
}

void MatchCache::add(const std::string& id, std::shared_ptr<Live> l, std::span<const api::Match> ended) {
    std::lock_guard lock(mutex_);
    lives_.emplace(id, std::move(l));
    for (const auto& old : ended) lives_.erase(old.id);
}

void MatchCache::forget(const std::string& id) {
    std::lock_guard lock(mutex_);
    lives_.erase(id);
}

// The caller needs its own shared pointer to the match: this may drop the map's while `locked`
// still holds the mutex inside it.
void MatchCache::forget_this(const Live& l) {
    std::lock_guard lock(mutex_);
    const auto it = lives_.find(l.record.id);
    if (it != lives_.end() && it->second.get() == &l) lives_.erase(it);
}

std::size_t MatchCache::size() const {
    std::lock_guard lock(mutex_);
    return lives_.size();
}

}  // namespace zorv_server::matches::running
