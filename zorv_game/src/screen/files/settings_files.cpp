/*
 * Loads or saves a settings file through a native file dialog, off the main thread. start_dialog
 * looks for a waiting request, take_request moves it into a task, and system::open runs the dialog
 * and passes the answer to Outcome::of, which does the file work. A dialog answer has three forms:
 * an error, an empty optional for a cancelled dialog, or the chosen path. Errors end up as a
 * Failed outcome that carries the message.
 */
#include "zorv_game/screen/files/settings_files.hpp"

#include <fmt/format.h>

#include "platform/file_dialog.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "platform/process.hpp"
#include "zorv_game/net/client.hpp"
#include "zorv_game/unicode.hpp"
#include "zorv_rules/settings_file.hpp"

namespace zorv_game::screen::files {

namespace {

namespace settings_file = zorv_rules::settings_file;

constexpr std::string_view kFolder = "Settings";
constexpr std::string_view kFilterName = "ZORV settings";
constexpr std::string_view kFilterPattern = "*.json";
// zenity and kdialog both answer a closed dialog with exit status 1.
constexpr int kCancelledStatus = 1;

std::string title(const Request& request) {
    return fmt::format("{} {}", request.save ? "Save" : "Load", settings_file::display_name(request.kind));
}

std::string start_path(const Dialog& dialog) {
    // The trailing slash makes zenity open inside the folder instead of selecting the folder
    // itself. For a save, the proposed name follows the folder.
    if (!dialog.save) return dialog.folder.string() + "/";
    return (dialog.folder / dialog.proposed_name).string();
}

std::expected<std::string, std::string> read_text(const std::filesystem::path& path) {
    auto bytes = settings_file::read_capped(path, settings_file::kMaxSettingsFileBytes);
    if (!bytes) return bytes;
    // Checked before the text leaves this function, so a Loaded outcome holds valid UTF-8.
    if (!unicode::is_utf8(*bytes)) return std::unexpected(std::string("the file is not UTF-8 text"));
    return bytes;
}

}  // namespace

Outcome Outcome::of(const std::optional<SaveContents>& save, Kind kind,
                    const std::optional<std::filesystem::path>& chosen) {
    // Comes first so that a cancelled dialog touches no file. After that, the presence of save
    // contents alone decides between writing and reading.
    if (!chosen) return {outcome::Cancelled{}};
    if (!save) {
        auto text = read_text(*chosen);
        if (!text) return {outcome::Failed{fmt::format("The file could not open: {}.", text.error()), kind}};
        return {outcome::Loaded{*chosen, std::move(*text), kind}};
    }
    // Replaced whole or not at all, so a failed save keeps the file that was there.
    if (const auto written = platform::write_file_atomically(*chosen, save->bytes); !written)
        return {outcome::Failed{fmt::format("The file could not save: {}.", written.error()), kind}};
    return {outcome::Written{*chosen, kind}};
}

std::vector<std::string> zenity_arguments(const std::filesystem::path& program, const Dialog& dialog) {
    // The program is also the first argument, since native_dialog starts arguments.front() and
    // passes the whole list along.
    std::vector<std::string> arguments{program.string(), "--file-selection"};
    if (dialog.save) {
        arguments.emplace_back("--save");
        arguments.emplace_back("--confirm-overwrite");
    }
    // With an empty folder, start_path would give "/" for a load and point the dialog at the file
    // system root, so the option is left out.
    if (!dialog.folder.empty()) arguments.push_back("--filename=" + start_path(dialog));
    arguments.push_back(fmt::format("--file-filter={} | {}", kFilterName, kFilterPattern));
    arguments.push_back("--title=" + dialog.title);
    return arguments;
}

std::vector<std::string> kdialog_arguments(const std::filesystem::path& program, const Dialog& dialog) {
    std::vector<std::string> arguments{program.string()};
    arguments.emplace_back(dialog.save ? "--getsavefilename" : "--getopenfilename");
    // kdialog takes the start path as the value right after the mode option and the filter after
    // that, so the order of these pushes matters.
    arguments.push_back(dialog.save ? start_path(dialog) : dialog.folder.string());
    // Pattern first, then name: the reverse of the zenity filter.
    arguments.push_back(fmt::format("{}|{}", kFilterPattern, kFilterName));
    arguments.emplace_back("--title");
    arguments.push_back(dialog.title);
    return arguments;
}

#ifdef _WIN32

DialogResult native_dialog(const Dialog& dialog) {
    return platform::common_file_dialog({.save = dialog.save,
                                         .title = dialog.title,
                                         .folder = dialog.folder,
                                         .proposed_name = dialog.proposed_name,
                                         .filter_name = std::string(kFilterName),
                                         .filter_pattern = std::string(kFilterPattern)});
}

#else

DialogResult native_dialog(const Dialog& dialog) {
    std::vector<std::string> arguments;
    // zenity is preferred; kdialog is looked for only when zenity is not found.
    if (const auto zenity = platform::find_program("zenity")) {
        arguments = zenity_arguments(*zenity, dialog);
    } else if (const auto kdialog = platform::find_program("kdialog")) {
        arguments = kdialog_arguments(*kdialog, dialog);
    } else {
        return std::unexpected(std::string("no file dialog program (zenity or kdialog) is installed"));
    }
    auto child = platform::spawn(arguments.front(), arguments, platform::Pipe::Output);
    if (!child) return std::unexpected(fmt::format("the file dialog did not start: {}", child.error()));
    // Read before waiting: a child that fills the pipe blocks until someone reads, and waiting
    // first could then hang both sides. A read error is held back until the exit status is known,
    // so a cancelled dialog still counts as cancelled.
    auto output = child->read_output();
    const auto status = child->wait();
    if (!status) return std::unexpected(fmt::format("the file dialog failed: {}", status.error()));
    if (*status == kCancelledStatus) return std::nullopt;
    if (*status != 0) return std::unexpected(fmt::format("the file dialog failed (exit status {})", *status));
    if (!output) return std::unexpected(fmt::format("the file dialog's answer could not be read: {}", output.error()));
    // The programs end the path with a newline. Just one is removed, because a file name may
    // itself end in one.
    if (output->ends_with('\n')) output->pop_back();
    return std::filesystem::path(std::move(*output));
}

#endif

std::filesystem::path SettingsFiles::folder() {
    const auto root = net::client::data_dir();
    // Without a data directory the path is empty, which zenity_arguments tests for.
    if (!root) return {};
    auto folder = *root / kFolder;
    (void)platform::create_private_folders(folder);  // the dialog copes with a missing folder
    return folder;
}

namespace system {

engine::Task<Outcome> open(Request request, engine::IoTaskPool& pool, DialogRunner runner) {
    // The task owns its request and runner, because it can outlive the caller's copies.
    return pool.spawn([request = std::move(request), runner = std::move(runner)] {
        // The folder is made here too, off the main thread.
        const Dialog dialog{.save = request.save.has_value(),
                            .title = title(request),
                            .folder = SettingsFiles::folder(),
                            .proposed_name = request.save ? request.save->name : std::string()};
        // Holds this pool thread until the runner has an answer.
        const auto chosen = runner(dialog);
        if (!chosen) {
            const auto verb = request.save ? "save" : "open";
            return Outcome{outcome::Failed{fmt::format("The file could not {}: {}.", verb, chosen.error()), request.kind}};
        }
        return Outcome::of(request.save, request.kind, *chosen);
    });
}

}  // namespace system

void take_request(SettingsFiles& files, engine::IoTaskPool& pool, const DialogRunner& runner) {
    if (!files.request) return;
    Request request = std::move(*files.request);
    // Moving out of an optional leaves it engaged, so without the reset the same request would
    // start another dialog on the next run.
    files.request.reset();
    files.task.reset();
    files.task = system::open(std::move(request), pool, runner);
}

void start_dialog(engine::ResMut<SettingsFiles> files, engine::ResMut<engine::IoTaskPool> pool) {
    // Tested here as well, so that write() is called only when there is a request to take.
    if (!files->request) return;
    take_request(files.write(), *pool);
}

}  // namespace zorv_game::screen::files
