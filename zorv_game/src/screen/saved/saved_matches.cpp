/*
 * Keeps replays as files in a folder under the data folder, and does the disk work in pool tasks.
 * Requests wait as jobs in SavedMatches; a call starts at most one, and its outcome is polled for
 * and applied before the next one starts, so two queued jobs do not overlap. run works from the
 * job value alone and touches no SavedMatches object, while apply carries results back into the
 * list, the save mark and the opened replay. A finished save or delete is followed by a fresh
 * listing.
 */
#include "zorv_game/screen/saved/saved_matches.hpp"

#include <algorithm>
#include <compare>
#include <system_error>

#include <fmt/format.h>
#include <fmt/std.h>

#include "engine/log.hpp"
#include "platform/file_names.hpp"
#include "platform/files.hpp"
#include "platform/private_folder.hpp"
#include "server_records/json.hpp"
#include "zorv_game/net/client.hpp"
#include "zorv_game/net/wire.hpp"
#include "zorv_game/unicode.hpp"

namespace zorv_game::screen::saved {

namespace {

namespace json = zorv_server_api::json;
using zorv_rules::replay::ReplayFile;

constexpr std::string_view kFolder = "Replays";
// save appends this whole ending, while list looks at the last extension alone: for "m1.zorv.json"
// path.extension() gives ".json".
constexpr std::string_view kEnding = ".zorv.json";
constexpr std::size_t kInitialBytes = 128;

// These three members are enough for list to judge and show a file without building a whole
// ReplayFile from it.
constexpr auto kHeadingJson = json::record<Heading>("Heading", json::required("kind", &Heading::kind),
                                                    json::required("summary", &Heading::summary),
                                                    json::required("version", &Heading::version));

// The whole file as UTF-8 text, refused before reading when past the replay cap.
std::expected<std::string, std::string> read_text(const std::filesystem::path& path) {
    auto bytes = platform::read_file(path, zorv_rules::replay::kMaxReplayFileBytes);
    if (!bytes) return bytes;
    if (!unicode::is_utf8(*bytes)) return std::unexpected(std::string("the file is not UTF-8 text"));
    return bytes;
}

Outcome save(const job::Save& save) {
    const auto folder = SavedMatches::folder();
    if (!folder) return outcome::Failed{folder.error()};
    const auto failed = [](std::string_view reason) {
        return outcome::Failed{fmt::format("The replay could not save: {}.", reason)};
    };
    // The name becomes part of a path, so it is checked before it is joined to the folder. Match
    // ids serve as names, so saving the same match again replaces its file.
    if (const auto plain = platform::check_plain_file_name(save.name, kEnding); !plain) return failed(plain.error());
    // Replaced whole or not at all: a failed write keeps the copy saved before.
    const auto written = platform::write_file_atomically(*folder / (save.name + std::string(kEnding)), save.bytes);
    if (!written) return failed(written.error());
    return outcome::Done{};
}

Outcome remove(const job::Delete& job) {
    std::error_code error;
    // remove also returns false, with no error set, when the path does not exist; that case gets
    // its own reason below rather than a success message.
    if (!std::filesystem::remove(job.path, error)) {
        const std::string reason =
            error ? error.message() : std::make_error_code(std::errc::no_such_file_or_directory).message();
        return outcome::Failed{fmt::format("The replay could not delete: {}.", reason)};
    }
    return outcome::Done{};
}

Outcome open(const job::Open& job) {
    const auto text = read_text(job.path);
    if (!text) return outcome::Opened{std::unexpected(fmt::format("The replay could not open: {}.", text.error()))};
    auto file = ReplayFile::from_json(*text);
    if (!file) return outcome::Opened{std::unexpected(fmt::format("The replay could not be read: {}.", file.error()))};
    // Parsing and validation are separate steps: a file can parse and still be refused here. The
    // validation error is passed on as it stands, without a prefix.
    auto checked = file->validated();
    if (!checked) return outcome::Opened{std::unexpected(checked.error())};
    return outcome::Opened{std::make_shared<const ReplayFile>(std::move(*checked))};
}

Outcome list_folder() {
    const auto folder = SavedMatches::folder();
    if (!folder) return outcome::Failed{folder.error()};
    return outcome::Listed{list(*folder)};
}

// A finish time that cannot be read counts as 0, the start of 1970, so it sorts after matches with
// ordinary times.
double finish_key(const SavedMatch& match) { return net::wire::unix_seconds(match.summary.finishedAt).value_or(0.0); }

void apply(SavedMatches& saved, Outcome outcome) {
    std::visit(
        [&](auto& result) {
            using T = std::decay_t<decltype(result)>;
            if constexpr (std::is_same_v<T, outcome::Done>) {
                saved.list.error.reset();
                // The listing goes to the front so that it runs before jobs already waiting: with
                // Save B queued when Save A finishes, the order becomes List, Save B.
                saved.jobs.push_front(job::List{});
            } else if constexpr (std::is_same_v<T, outcome::Opened>) {
                saved.opened = std::move(result.result);
            } else if constexpr (std::is_same_v<T, outcome::Failed>) {
                // No listing follows a failure, so the save mark is cleared here; otherwise
                // nothing would take it down.
                saved.list.error = std::move(result.text);
                saved.saving.reset();
            } else {
                saved.list.matches = std::move(result.matches);
                saved.list.listed = true;
                // The mark stays until a listing really contains the match. A listing that ran
                // ahead of the queued save lacks it and leaves the mark alone.
                if (saved.saving && std::ranges::any_of(saved.list.matches, [&](const SavedMatch& m) {
                        return m.summary.matchId == *saved.saving;
                    }))
                    saved.saving.reset();
            }
        },
        outcome);
}

}  // namespace

bool read_json(json::Reader& in, Heading& out) { return json::read_record(in, out, kHeadingJson); }

std::expected<Heading, std::string> Heading::from_json(std::string_view text) { return json::read<Heading>(text); }

std::expected<std::filesystem::path, std::string> SavedMatches::folder() {
    const auto root = net::client::data_dir();
    if (!root) return std::unexpected(std::string("The Replays folder could not be made: there is no data folder."));
    auto folder = *root / kFolder;
    if (const auto made = platform::make_private_folder(folder, *root); !made)
        return std::unexpected(fmt::format("The Replays folder could not be made: {}.", made.error().reason));
    return folder;
}

// The replay is turned into bytes at once, so the queued job does not depend on the caller's file
// staying alive or unchanged.
void SavedMatches::save(const ReplayFile& file) {
    std::string bytes;
    bytes.reserve(kInitialBytes);
    file.serialize(bytes);
    saving = file.summary.matchId;
    jobs.push_back(job::Save{file.summary.matchId, std::move(bytes)});
}

Outcome run(FileJob job) {
    return std::visit(
        [](const auto& j) -> Outcome {
            using T = std::decay_t<decltype(j)>;
            if constexpr (std::is_same_v<T, job::List>) return list_folder();
            else if constexpr (std::is_same_v<T, job::Save>) return save(j);
            else if constexpr (std::is_same_v<T, job::Delete>) return remove(j);
            else return open(j);
        },
        job);
}

std::vector<SavedMatch> list(const std::filesystem::path& folder) {
    std::vector<SavedMatch> kept;
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error) return kept;
    for (auto it = entries; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error) break;
        const auto& path = it->path();
        // A separate error code, so that a failed file type test skips this entry without
        // disturbing the one that steers the loop.
        std::error_code kind_error;
        if (path.extension() != ".json" || !it->is_regular_file(kind_error)) continue;
        // A file past the cap, or one that cannot be opened, is named; text that is not UTF-8
        // is left out quietly.
        const auto bytes = platform::read_file(path, zorv_rules::replay::kMaxReplayFileBytes);
        if (!bytes) {
            engine::log::warn("zorv_game::screen::saved", "skipping {}: {}", path, bytes.error());
            continue;
        }
        if (!unicode::is_utf8(*bytes)) continue;
        const auto& text = bytes;
        const auto heading = Heading::from_json(*text);
        if (!heading) {
            engine::log::warn("zorv_game::screen::saved", "skipping {}: {}", path, heading.error());
            continue;
        }
        // Only kind and version are tested here. Full validation waits until open, so a listed
        // file can still fail to open.
        if (const auto checked = ReplayFile::check(heading->kind, heading->version); !checked) {
            engine::log::warn("zorv_game::screen::saved", "skipping {}: {}", path, checked.error());
            continue;
        }
        kept.push_back({path, heading->summary});
    }
    std::ranges::stable_sort(kept, [](const SavedMatch& a, const SavedMatch& b) {
        // The arguments are swapped to put the newest first. strong_order gives doubles a total
        // order, which the sort needs even for odd values, and equal times keep the order in which
        // the folder yielded them.
        return std::strong_order(finish_key(b), finish_key(a)) < 0;
    });
    return kept;
}

void advance_file_jobs(SavedMatches& saved, engine::IoTaskPool& pool) {
    if (!saved.task && saved.jobs.empty()) return;
    if (saved.task) {
        auto outcome = saved.task->poll();
        // No outcome yet means the task is still running; the queue waits for it.
        if (!outcome) return;
        saved.task.reset();
        apply(saved, std::move(*outcome));
    }
    // Tested again because apply may have queued a listing, which then starts in this same call.
    if (saved.jobs.empty()) return;
    FileJob next = std::move(saved.jobs.front());
    saved.jobs.pop_front();
    saved.task = pool.spawn([job = std::move(next)]() mutable { return run(std::move(job)); });
}

void run_file_jobs(engine::ResMut<SavedMatches> saved, engine::ResMut<engine::IoTaskPool> pool) {
    // Leaves before the copies below are made, so an idle frame costs only this test.
    if (!saved->task && saved->jobs.empty()) return;
    // Pages rebuild from what they show, so only a changed list, save mark or open result counts.
    const SavedList list_before = saved->list;
    const auto saving_before = saved->saving;
    const auto opened_before = saved->opened;
    advance_file_jobs(*saved, *pool);
    if (saved->list != list_before || saved->saving != saving_before || saved->opened != opened_before)
        saved.mark_changed();
}

}  // namespace zorv_game::screen::saved
