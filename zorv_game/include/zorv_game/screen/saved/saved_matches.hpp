#pragma once
// Replays saved on this computer: one compact replay file per match in the "Replays" folder of
// the data folder, listed newest first, and the queue of file jobs (list, save, open, delete)
// that run one at a time on the I/O pool and are applied on the main thread.

#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "account_records/history.hpp"
#include "engine/system.hpp"
#include "engine/tasks.hpp"
#include "zorv_rules/replay.hpp"

namespace zorv_game::screen::saved {

struct SavedMatch {
    std::filesystem::path path;
    zorv_server_api::MatchHistoryEntry summary;
    friend bool operator==(const SavedMatch&, const SavedMatch&) = default;
};

struct SavedList {
    std::vector<SavedMatch> matches;  // newest first
    std::optional<std::string> error;  // the last file error to show
    bool listed = false;              // a listing has completed once
    friend bool operator==(const SavedList&, const SavedList&) = default;
};

// The part of a replay file the listing reads; the large "replay" is skipped unread.
struct Heading {
    std::string kind;
    zorv_server_api::MatchHistoryEntry summary;
    std::uint32_t version = 0;
    friend bool operator==(const Heading&, const Heading&) = default;

    static std::expected<Heading, std::string> from_json(std::string_view text);
};

namespace job {
struct List {};
struct Save {
    std::string name;  // the match id
    std::string bytes;
};
struct Delete {
    std::filesystem::path path;
};
struct Open {
    std::filesystem::path path;
};
}  // namespace job
using FileJob = std::variant<job::List, job::Save, job::Delete, job::Open>;

// The checked replay file, or the sentence why it did not open.
using OpenResult = std::expected<std::shared_ptr<const zorv_rules::replay::ReplayFile>, std::string>;

namespace outcome {
struct Listed {
    std::vector<SavedMatch> matches;
};
struct Done {};
struct Opened {
    OpenResult result;
};
struct Failed {
    std::string text;
};
}  // namespace outcome
using Outcome = std::variant<outcome::Listed, outcome::Done, outcome::Opened, outcome::Failed>;

struct SavedMatches {
    SavedList list;
    std::deque<FileJob> jobs;
    std::optional<std::string> saving;  // the match id of the queued save
    std::optional<OpenResult> opened;   // waiting for the replay start
    std::optional<engine::Task<Outcome>> task;

    // The Replays folder, made 0700 with its parents when missing.
    static std::expected<std::filesystem::path, std::string> folder();
    // Queues the file's save under its match id.
    void save(const zorv_rules::replay::ReplayFile& file);
};

// One job, on a pool thread.
Outcome run(FileJob job);
// The folder's replay files, newest first; unreadable or foreign files are left out.
std::vector<SavedMatch> list(const std::filesystem::path& folder);

// Applies a finished job's outcome, then starts the next job when none runs: at most one task,
// at most one start a frame. run_file_jobs is the per-frame system around it.
void advance_file_jobs(SavedMatches& saved, engine::IoTaskPool& pool);
void run_file_jobs(engine::ResMut<SavedMatches> saved, engine::ResMut<engine::IoTaskPool> pool);

}  // namespace zorv_game::screen::saved
