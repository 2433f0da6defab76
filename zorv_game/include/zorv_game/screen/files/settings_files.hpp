#pragma once
// Saving and loading the lobby's settings files through the desktop's own file dialog. One
// request at a time: the dialog, and the read or write of the chosen file, run as one task on
// the I/O pool, whose outcome the lobby's outcome system polls.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/system.hpp"
#include "engine/tasks.hpp"
#include "zorv_rules/rules/settings.hpp"

namespace zorv_game::screen::files {

using Kind = zorv_rules::rules::SettingsFileKind;

struct SaveContents {
    std::string name;   // the proposed file name
    std::string bytes;  // written exactly as given
    friend bool operator==(const SaveContents&, const SaveContents&) = default;
};

struct Request {
    std::optional<SaveContents> save;  // none: a load
    Kind kind = Kind::Mode;
    friend bool operator==(const Request&, const Request&) = default;
};

namespace outcome {
struct Cancelled {
    friend bool operator==(const Cancelled&, const Cancelled&) = default;
};
struct Written {
    std::filesystem::path path;
    Kind kind;
    friend bool operator==(const Written&, const Written&) = default;
};
struct Loaded {
    std::filesystem::path path;
    std::string text;
    Kind kind;
    friend bool operator==(const Loaded&, const Loaded&) = default;
};
struct Failed {
    std::string text;
    Kind kind;
    friend bool operator==(const Failed&, const Failed&) = default;
};
}  // namespace outcome

struct Outcome {
    std::variant<outcome::Cancelled, outcome::Written, outcome::Loaded, outcome::Failed> value;
    friend bool operator==(const Outcome&, const Outcome&) = default;

    // Reads or writes the chosen file; no path is a cancelled dialog.
    static Outcome of(const std::optional<SaveContents>& save, Kind kind,
                      const std::optional<std::filesystem::path>& chosen);
};

// What the dialog shows.
struct Dialog {
    bool save = false;
    std::string title;               // "Save Map Settings", "Load Game Mode Settings", ...
    std::filesystem::path folder;    // empty: the dialog's own choice
    std::string proposed_name;       // saves only
};
// The chosen path, none when cancelled, or the sentence of the dialog's failure.
using DialogResult = std::expected<std::optional<std::filesystem::path>, std::string>;
using DialogRunner = std::function<DialogResult(const Dialog&)>;

// The argument vectors of the two dialog programs, the program's path first.
std::vector<std::string> zenity_arguments(const std::filesystem::path& program, const Dialog& dialog);
std::vector<std::string> kdialog_arguments(const std::filesystem::path& program, const Dialog& dialog);
// zenity, else kdialog, from PATH, as a child process (on Windows the common dialogs); waits for
// it on the calling thread.
DialogResult native_dialog(const Dialog& dialog);

struct SettingsFiles {
    std::optional<Request> request;
    std::optional<engine::Task<Outcome>> task;

    // The Settings folder, made when missing; made or not, the path is used. Empty without a
    // data folder.
    static std::filesystem::path folder();
};

namespace system {
// Starts the dialog task for the request on the pool.
engine::Task<Outcome> open(Request request, engine::IoTaskPool& pool, DialogRunner runner = native_dialog);
}  // namespace system

// Takes the pending request and starts its dialog, dropping an older handle.
void take_request(SettingsFiles& files, engine::IoTaskPool& pool, const DialogRunner& runner = native_dialog);
void start_dialog(engine::ResMut<SettingsFiles> files, engine::ResMut<engine::IoTaskPool> pool);

}  // namespace zorv_game::screen::files
