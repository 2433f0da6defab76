// The saved replays folder with its job queue, and the settings-file dialogs with a fake
// dialog program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "platform/files.hpp"
#include "platform/special_files.hpp"
#include "zorv_game/screen/files/settings_files.hpp"
#include "zorv_game/screen/saved/saved_matches.hpp"
#include "zorv_rules/settings_file.hpp"

namespace {

namespace fs = std::filesystem;
namespace saved = zorv_game::screen::saved;
namespace files = zorv_game::screen::files;
using platform::testing::TempFolder;
using zorv_rules::replay::ReplayFile;

// An environment variable for one scope, then put back.
class EnvSet {
public:
    // A null value removes the variable for the scope. The old value is copied into a string
    // before the change, because setenv may invalidate the pointer that getenv returned.
    EnvSet(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    // A variable that did not exist before is removed again, not left as an empty string. Two
    // EnvSets on one name must end in reverse order of their start, as locals and members do, or
    // the wrong value stays behind.
    ~EnvSet() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

// A data folder of this test's own.
class DataFolder : public ::testing::Test {
protected:
    TempFolder temp;
    EnvSet local{"LOCALAPPDATA", nullptr};
    // Must stay below temp, since members are initialised in the order of their declaration and
    // this one reads temp.path. ZORV is the folder the tested code makes inside it.
    EnvSet xdg{"XDG_DATA_HOME", temp.path.c_str()};
    fs::path root = temp.path / "ZORV";
    fs::path replays = root / "Replays";
    engine::IoTaskPool pool{1};
    saved::SavedMatches matches;

    // One frame: waits for the running job first, so each call applies one outcome.
    void frame() {
        while (matches.task && matches.task->is_running()) std::this_thread::yield();
        saved::advance_file_jobs(matches, pool);
    }
    // One job can take several frames, as a save is followed by a listing, so this goes on until
    // no task runs and the queue is empty.
    void settle() {
        while (matches.task || !matches.jobs.empty()) frame();
    }
    // Throws if the folder does not exist, so a call also proves that it was made. The set makes
    // the order of the directory entries irrelevant.
    std::set<std::string> names(const fs::path& folder) const {
        std::set<std::string> out;
        for (const auto& entry : fs::directory_iterator(folder)) out.insert(entry.path().filename().string());
        return out;
    }
};

// The same arguments give equal entries, which lets the tests compare a replay read from disk with
// a freshly made one.
zorv_server_api::MatchHistoryEntry summary(std::string id, std::string finished = "2024-05-01T10:00:00Z") {
    zorv_server_api::MatchHistoryEntry entry;
    entry.matchId = std::move(id);
    entry.finishedAt = std::move(finished);
    entry.map = "wild_tundra";
    return entry;
}

ReplayFile replay_file(std::string id, std::string finished = "2024-05-01T10:00:00Z") {
    return ReplayFile::make(summary(std::move(id), std::move(finished)), {});
}

// Binary, so that comparisons see the exact bytes. A file that cannot be opened reads as an empty
// string.
std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary stream closes at the end of the statement, so the bytes are in the file when this
// returns.
void write(const fs::path& path, std::string_view bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// ---- the job queue ------------------------------------------------------------------------

TEST_F(DataFolder, ASavedReplayIsListedBeforeTheQueuedOpenRuns) {
    matches.save(replay_file("m1"));
    EXPECT_EQ(matches.saving, "m1");
    // The queue now holds the save and, behind it, the open of the file that the save will write.
    matches.jobs.push_back(saved::job::Open{replays / "m1.zorv.json"});

    frame();  // starts the save
    EXPECT_TRUE(matches.task);
    EXPECT_EQ(matches.jobs.size(), 1u);
    frame();  // the save is done: the listing goes first
    ASSERT_EQ(matches.jobs.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<saved::job::Open>(matches.jobs.front()));
    // The save's outcome is applied and the listing has started ahead of the waiting open, but its
    // result arrives one frame later.
    EXPECT_FALSE(matches.list.listed);
    frame();  // listed; the open starts
    EXPECT_TRUE(matches.list.listed);
    ASSERT_EQ(matches.list.matches.size(), 1u);
    EXPECT_EQ(matches.list.matches[0].summary, summary("m1"));
    EXPECT_FALSE(matches.saving);
    EXPECT_FALSE(matches.opened);
    frame();
    ASSERT_TRUE(matches.opened);
    // The outer optional says whether an open has finished, and the result inside it holds either
    // the replay or an error text. That is why the next comparison dereferences three times.
    ASSERT_TRUE(*matches.opened) << matches.opened->error();
    EXPECT_EQ(**(*matches.opened), replay_file("m1"));
    const std::string bytes = read_all(replays / "m1.zorv.json");
    EXPECT_EQ(bytes, replay_file("m1").serialize());
    // The file is compact JSON. This check works because no string in the test entry contains a
    // space or a line break.
    EXPECT_EQ(bytes.find_first_of(" \n"), std::string::npos);
}

TEST_F(DataFolder, SavingTwiceListsOnce) {
    matches.save(replay_file("m1"));
    // Both saves go to the same file name, so the second replaces the first and the folder still
    // holds one replay.
    matches.save(replay_file("m1"));
    settle();
    EXPECT_EQ(matches.list.matches.size(), 1u);
    EXPECT_FALSE(matches.saving);
    EXPECT_FALSE(matches.list.error);
}

TEST_F(DataFolder, RefusedMatchIdsWriteNothingAnywhere) {
    using namespace std::string_literals;
    // The s suffix keeps the zero byte inside the string; a plain literal would be cut to "a". The
    // 300 characters exceed the 255 bytes that common file systems allow for a name, and "con" and
    // "C:x" have special meanings on Windows.
    const std::string ids[] = {"", ".", "..", "a/b", "../../x", "a\\b", "C:x", "con", "a\0b"s, std::string(300, 'x')};
    for (const auto& id : ids) {
        matches.save(replay_file(id));
        settle();
        ASSERT_TRUE(matches.list.error) << id;
        EXPECT_TRUE(matches.list.error->starts_with("The replay could not save: ")) << *matches.list.error;
        EXPECT_FALSE(matches.saving);
        // The Replays folder itself is still made for a refused id, as names() would throw without
        // it.
        EXPECT_TRUE(names(replays).empty()) << id;
        // Looks above the Replays folder for ids that climb out of it: from temp/ZORV/Replays,
        // "../../x" would land directly in temp.
        EXPECT_EQ(names(temp.path), std::set<std::string>{"ZORV"}) << id;
        EXPECT_EQ(names(root), std::set<std::string>{"Replays"}) << id;
    }
    matches.save(replay_file("3f2a-77_b.c"));
    settle();
    EXPECT_EQ(names(replays), std::set<std::string>{"3f2a-77_b.c.zorv.json"});
    EXPECT_FALSE(matches.list.error);  // a later save clears it
}

TEST_F(DataFolder, DeletingAMissingFileKeepsTheListUntilTheNextListing) {
    matches.save(replay_file("m1"));
    settle();
    // A copy, because the delete and its outcome work on the live list.
    const auto before = matches.list.matches;
    fs::remove(replays / "m1.zorv.json");
    matches.jobs.push_back(saved::job::Delete{replays / "m1.zorv.json"});
    settle();
    ASSERT_TRUE(matches.list.error);
    EXPECT_TRUE(matches.list.error->starts_with("The replay could not delete: ")) << *matches.list.error;
    // The failed delete starts no new listing, so the entry of the vanished file is still shown.
    EXPECT_EQ(matches.list.matches, before);
    matches.jobs.push_back(saved::job::List{});
    settle();
    EXPECT_TRUE(matches.list.matches.empty());
    EXPECT_TRUE(matches.list.error);  // only a successful save or delete clears it
}

TEST_F(DataFolder, AFailedResaveKeepsTheOldReplay) {
    matches.save(replay_file("m1"));
    settle();
    const std::string old = read_all(replays / "m1.zorv.json");
    // Armed only after the first save has settled; any earlier and that save would use up the
    // failure.
    platform::testing::fail_next_rename();
    // The new date makes the two versions differ in their bytes, so a replaced file could not pass
    // for the old one.
    matches.save(replay_file("m1", "2025-01-01T00:00:00Z"));
    settle();
    ASSERT_TRUE(matches.list.error);
    EXPECT_TRUE(matches.list.error->starts_with("The replay could not save: "));
    EXPECT_FALSE(matches.saving);
    EXPECT_EQ(read_all(replays / "m1.zorv.json"), old);
    // Also shows that the failed save leaves no temporary file beside the old replay.
    EXPECT_EQ(names(replays), std::set<std::string>{"m1.zorv.json"});
}

TEST_F(DataFolder, OpenReportsEachStepsFault) {
    fs::create_directories(replays);
    write(replays / "broken.json", "{\"kind\":");
    // Turns a valid file into version 2 by replacing the 11 characters of "version":1 with its
    // quotes. If the serialized form changed and the text were not found, replace would throw
    // instead of testing the wrong thing.
    write(replays / "later.json", ReplayFile::make(summary("x"), {}).serialize().replace(
                                      ReplayFile::make(summary("x"), {}).serialize().find("\"version\":1"), 11,
                                      "\"version\":2"));
    // These two bytes are not valid UTF-8. The expected text shows that this is refused as a
    // failed open, before the JSON is parsed.
    write(replays / "latin1.json", "\xff\xfe");
    struct Case {
        const char* file;
        const char* starts;
    };
    const Case cases[] = {{"absent.json", "The replay could not open: "},
                          {"latin1.json", "The replay could not open: "},
                          {"broken.json", "The replay could not be read: "},
                          {"later.json", "this match replay file is version 2"}};
    for (const auto& c : cases) {
        // Runs the job directly on this thread, without the queue or the pool.
        const auto outcome = saved::run(saved::job::Open{replays / c.file});
        ASSERT_TRUE(std::holds_alternative<saved::outcome::Opened>(outcome)) << c.file;
        const auto& result = std::get<saved::outcome::Opened>(outcome).result;
        ASSERT_FALSE(result) << c.file;
        EXPECT_TRUE(result.error().starts_with(c.starts)) << c.file << ": " << result.error();
    }
}

TEST(SavedFolder, AFolderThatCannotBeMadeIsTheSavesError) {
    TempFolder temp;
    // A regular file stands where the data home should be. Creating a folder beneath it fails even
    // for the superuser, which would not hold for a folder that merely lacks write permission.
    write(temp.path / "file", "not a folder");
    const auto root = temp.path / "file";
    EnvSet local("LOCALAPPDATA", nullptr), xdg("XDG_DATA_HOME", root.c_str());
    const auto folder = saved::SavedMatches::folder();
    ASSERT_FALSE(folder);
    EXPECT_TRUE(folder.error().starts_with("The Replays folder could not be made: ")) << folder.error();
    const auto outcome = saved::run(saved::job::Save{"m1", "{}"});
    ASSERT_TRUE(std::holds_alternative<saved::outcome::Failed>(outcome));
    // The folder's error is passed on as it is, without "The replay could not save: " in front.
    EXPECT_EQ(std::get<saved::outcome::Failed>(outcome).text, folder.error());
}

// ---- listing ------------------------------------------------------------------------------

TEST_F(DataFolder, ListingTakesValidHeadingsNewestFirst) {
    fs::create_directories(replays);
    const auto put = [&](const char* name, const std::string& bytes) { write(replays / name, bytes); };
    put("x.json", replay_file("x", "2024-05-01T10:00:00Z").serialize());
    // The offset counts: 10:00 at +02:00 is 08:00 UTC on 1 June, still the latest of the listed
    // dates.
    put("newest.zorv.json", replay_file("newest", "2024-06-01T10:00:00+02:00").serialize());
    put("undated.json", replay_file("undated", "yesterday").serialize());
    put("oldest.json", replay_file("oldest", "2023-01-01T00:00:00Z").serialize());
    // Valid content under an upper-case extension is left out, as is the .txt file below: the name
    // must end in a lower-case .json.
    put("y.JSON", replay_file("y").serialize());
    put("notes.txt", replay_file("notes").serialize());
    // Only the heading is read: an array-form heading and extra keys are fine.
    put("heading-only.json", R"({"extra":[1,2],"version":1,"kind":"zorv.match_replay","summary":)" + [] {
        std::string s;
        summary("heading", "2024-05-02T00:00:00Z").serialize(s);
        return s;
    }() + "}");
    // Here and in the next file one heading field differs from a valid replay, so that field alone
    // is the reason for leaving it out.
    auto foreign = replay_file("foreign");
    foreign.kind = "zorv.map_settings";
    put("foreign.json", foreign.serialize());
    auto later = replay_file("later");
    later.version = 2;
    put("later.json", later.serialize());
    put("corrupt.json", "{\"kind\":\"zorv.match_replay\",\"version\":1,\"summary\":{");
    put("latin1.json", "{\"kind\":\"zorv.match_replay\xff\"}");
    fs::create_directory(replays / "folder.json");
    {
        std::ofstream big(replays / "big.json");
    }
    // Grows the closed, empty file to one byte over the limit without writing the content out.
    fs::resize_file(replays / "big.json", zorv_rules::replay::kMaxReplayFileBytes + 1);

    std::vector<std::string> ids;
    for (const auto& match : saved::list(replays)) ids.push_back(match.summary.matchId);
    // By date: 1 June, 2 May and 1 May 2024, then 2023. "yesterday" is no date, so that replay
    // comes last instead of being dropped.
    EXPECT_EQ(ids, (std::vector<std::string>{"newest", "heading", "x", "oldest", "undated"}));
    EXPECT_TRUE(saved::list(temp.path / "absent").empty());
}

// ---- settings files and dialogs -----------------------------------------------------------

// A fake zenity first on PATH: it records its arguments one a line and answers as told.
class FakeDialog : public DataFolder {
protected:
    TempFolder bin;
    fs::path recorded = bin.path / "arguments";
    // Empty until install runs. It is declared after bin, so PATH is put back before the folder it
    // points to is removed.
    std::optional<EnvSet> path;

    // The answer is shell code run after the recording, such as an echo of the picked path or an
    // exit status. Each run overwrites the record, so arguments() returns those of the latest
    // dialog.
    void install(const std::string& program, const std::string& answer) {
        const auto script = bin.path / program;
        // The stream must be closed before the script is started, since Linux refuses to execute a
        // file that is open for writing. The temporary closes at the end of this statement.
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << recorded.string()
                              << "'\n" << answer;
        fs::permissions(script, fs::perms::owner_all);
        // On a second install, emplace first destroys the old EnvSet, which restores the real
        // PATH, so the new one again saves the original value.
        path.emplace("PATH", (bin.path.string() + ":/usr/bin:/bin").c_str());
    }
    std::vector<std::string> arguments() const {
        std::vector<std::string> out;
        std::ifstream in(recorded);
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    // Polls without a pause until the dialog job has an outcome; a job that never finished would
    // hang the test.
    files::Outcome run(files::Request request, const files::DialogRunner& runner = files::native_dialog) {
        auto task = files::system::open(std::move(request), pool, runner);
        for (;;)
            if (auto outcome = task.poll()) return *outcome;
    }
};

TEST_F(FakeDialog, SaveWritesExactlyTheBytesAtThePickedPath) {
    const auto picked = temp.path / "picked.json";
    install("zenity", "echo '" + picked.string() + "'\n");
    const std::string bytes = "{\n  \"kind\": \"zorv.map_settings\"\n}\n";
    const auto outcome = run({files::SaveContents{"Wild Tundra Settings.zorv.json", bytes}, files::Kind::Map});
    // The picked path lies outside the Settings folder and has another name than the proposed one,
    // so the dialog's answer decides. The line break that echo adds is not part of the path.
    EXPECT_EQ(outcome, (files::Outcome{files::outcome::Written{picked, files::Kind::Map}}));
    EXPECT_EQ(read_all(picked), bytes);
    const auto settings = root / "Settings";
    EXPECT_TRUE(fs::is_directory(settings));
    EXPECT_EQ(arguments(), (std::vector<std::string>{"--file-selection", "--save", "--confirm-overwrite",
                                                     "--filename=" + (settings / "Wild Tundra Settings.zorv.json").string(),
                                                     "--file-filter=ZORV settings | *.json",
                                                     "--title=Save Map Settings"}));
}

TEST_F(FakeDialog, LoadCancelFailureAndNoProgram) {
    const auto picked = temp.path / "mode.json";
    write(picked, "{\"kind\":\"zorv.mode_settings\"}");
    install("zenity", "echo '" + picked.string() + "'\n");
    // A request without contents is a load; one with SaveContents is a save.
    EXPECT_EQ(run({std::nullopt, files::Kind::Mode}),
              (files::Outcome{files::outcome::Loaded{picked, "{\"kind\":\"zorv.mode_settings\"}", files::Kind::Mode}}));
    // The slash at the end makes the dialog start inside the folder, with no file name proposed.
    EXPECT_EQ(arguments(), (std::vector<std::string>{"--file-selection", "--filename=" + (root / "Settings").string() + "/",
                                                     "--file-filter=ZORV settings | *.json",
                                                     "--title=Load Game Mode Settings"}));

    install("zenity", "exit 1\n");
    // Exit status 1 counts as the player closing the dialog, while another status, such as 5
    // below, is a failure that is reported with its number.
    EXPECT_EQ(run({std::nullopt, files::Kind::Mode}), (files::Outcome{files::outcome::Cancelled{}}));
    install("zenity", "exit 5\n");
    EXPECT_EQ(run({std::nullopt, files::Kind::Map}),
              (files::Outcome{files::outcome::Failed{
                  "The file could not open: the file dialog failed (exit status 5).", files::Kind::Map}}));

    // Leaves the test's folder as the only PATH entry, so a zenity or kdialog installed on the
    // machine is not found once the fake is removed.
    EnvSet empty_path("PATH", bin.path.string().c_str());
    fs::remove(bin.path / "zenity");
    EXPECT_EQ(run({std::nullopt, files::Kind::Map}),
              (files::Outcome{files::outcome::Failed{
                  "The file could not open: no file dialog program (zenity or kdialog) is installed.",
                  files::Kind::Map}}));
}

TEST_F(FakeDialog, KdialogWhenNoZenity) {
    install("kdialog", "echo '" + (temp.path / "k.json").string() + "'\n");
    // install keeps /usr/bin on PATH, where a real zenity could be found. The fake still runs on
    // this narrower PATH, as its first line names /bin/sh in full.
    EnvSet only_bin("PATH", bin.path.string().c_str());
    const auto outcome = run({files::SaveContents{"Payload Settings.zorv.json", "{}\n"}, files::Kind::Mode});
    EXPECT_EQ(outcome, (files::Outcome{files::outcome::Written{temp.path / "k.json", files::Kind::Mode}}));
    // kdialog takes the pattern before the label in its filter, the reverse of zenity's order.
    EXPECT_EQ(arguments(), (std::vector<std::string>{"--getsavefilename",
                                                     (root / "Settings" / "Payload Settings.zorv.json").string(),
                                                     "*.json|ZORV settings", "--title", "Save Game Mode Settings"}));
}

TEST_F(FakeDialog, TheProposedNameIsOneArgumentAndNeverACommand) {
    install("zenity", "exit 1\n");
    const fs::path before = fs::current_path();
    // A shell started from here would create pwned in this folder, which is where the check below
    // looks.
    fs::current_path(temp.path);
    (void)run({files::SaveContents{"$(touch pwned); x.json", "{}\n"}, files::Kind::Map});
    // Put back before the assertions, because a failed ASSERT returns at once and would leave the
    // process in a folder that is about to be deleted.
    fs::current_path(before);
    const auto args = arguments();
    // The same six arguments as for a plain name; splitting at the spaces would give more.
    ASSERT_EQ(args.size(), 6u);
    EXPECT_EQ(args[3], "--filename=" + (root / "Settings" / "$(touch pwned); x.json").string());
    EXPECT_FALSE(fs::exists(temp.path / "pwned"));
    EXPECT_FALSE(fs::exists(root / "Settings" / "pwned"));
}

TEST_F(FakeDialog, ADialogOnARelativePathEntryIsNeverStarted) {
    install("zenity", "touch '" + (temp.path / "started").string() + "'\nexit 1\n");
    const fs::path before = fs::current_path();
    // With "." as the only PATH entry, a lookup that accepted relative entries would find the fake
    // in this folder.
    fs::current_path(bin.path);
    EnvSet relative("PATH", ".");
    const auto outcome = run({std::nullopt, files::Kind::Map});
    fs::current_path(before);
    // A started script would end with status 1 and give Cancelled, so Failed tells the two cases
    // apart.
    EXPECT_TRUE(std::holds_alternative<files::outcome::Failed>(outcome.value));
    EXPECT_FALSE(fs::exists(temp.path / "started"));
}

TEST_F(DataFolder, SettingsFileReadsAndAFailedSaveKeepsTheOldFile) {
    const auto target = temp.path / "map.json";
    write(target, "old settings\n");
    platform::testing::fail_next_rename();
    // Outcome::of does the work that follows the dialog, so these cases need no fake program, only
    // the path it would have returned.
    const auto failed = files::Outcome::of(files::SaveContents{"x", "new"}, files::Kind::Map, target);
    ASSERT_TRUE(std::holds_alternative<files::outcome::Failed>(failed.value));
    EXPECT_TRUE(std::get<files::outcome::Failed>(failed.value).text.starts_with("The file could not save: "));
    EXPECT_EQ(read_all(target), "old settings\n");
    // Neither a temporary file nor a ZORV folder appears beside the target.
    EXPECT_EQ(names(temp.path), (std::set<std::string>{"map.json"}));

    const std::string bad_reads[] = {"absent.json", "latin1.json", "big.json"};
    write(temp.path / "latin1.json", "\xe9t\xe9");
    {
        std::ofstream big(temp.path / "big.json");
    }
    fs::resize_file(temp.path / "big.json", zorv_rules::settings_file::kMaxSettingsFileBytes + 1);
    for (const auto& name : bad_reads) {
        const auto outcome = files::Outcome::of(std::nullopt, files::Kind::Mode, temp.path / name);
        ASSERT_TRUE(std::holds_alternative<files::outcome::Failed>(outcome.value)) << name;
        EXPECT_TRUE(std::get<files::outcome::Failed>(outcome.value).text.starts_with("The file could not open: "))
            << name;
    }
    // No picked path means that the player cancelled, and nothing is read.
    EXPECT_EQ(files::Outcome::of(std::nullopt, files::Kind::Mode, std::nullopt),
              (files::Outcome{files::outcome::Cancelled{}}));
}

TEST_F(DataFolder, TheRequestIsTakenAndAnOldHandleDropped) {
    files::SettingsFiles settings;
    const files::DialogRunner runner = [](const files::Dialog& dialog) -> files::DialogResult {
        EXPECT_EQ(dialog.title, "Load Map Settings");
        return std::nullopt;
    };
    files::take_request(settings, pool, runner);
    // Without a request no task is started.
    EXPECT_FALSE(settings.task);
    settings.request = files::Request{std::nullopt, files::Kind::Map};
    files::take_request(settings, pool, runner);
    EXPECT_FALSE(settings.request);
    ASSERT_TRUE(settings.task);
    // The first task's outcome was never polled. Taking this request replaces its handle, and the
    // loop below reads the outcome of the second one.
    settings.request = files::Request{std::nullopt, files::Kind::Map};
    files::take_request(settings, pool, runner);
    std::optional<files::Outcome> outcome;
    while (!outcome) outcome = settings.task->poll();
    EXPECT_EQ(*outcome, (files::Outcome{files::outcome::Cancelled{}}));
    EXPECT_FALSE(settings.request);
}

}  // namespace
