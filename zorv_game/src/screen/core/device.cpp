/*
 * Loads and saves a small set of per-device screen preferences as one JSON file in a folder.
 * Updates and label toggles are read-modify-write: store loads the current file, lets a lambda
 * change one field and rewrites the whole text, so the untouched fields survive. The overloads
 * without a folder use the client's data directory, and without one they save nothing or return
 * defaults.
 */
#include "zorv_game/screen/core/device.hpp"

#include <optional>

#include <fmt/format.h>

#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "server_records/json.hpp"
#include "zorv_game/net/client.hpp"

namespace zorv_game::screen::device {

namespace {

using namespace zorv_server_api::json;

// These keys must match the ones pretty writes by hand, or a saved value would not be read back.
constexpr auto kDevice = record<Device>("Device",
    defaulted("autoplay_on_home_screen", &Device::autoplay_on_home_screen),
    defaulted("hangar_sort", &Device::hangar_sort),
    defaulted("board_labels", &Device::board_labels));

bool read_json(Reader& in, Device& out) { return read_record(in, out, kDevice); }

template <class Change>
void store(const std::filesystem::path& folder, Change change) {
    Device device = Device::load(folder);
    change(device);
    // Saving is best effort: when the folder or the file cannot be written, the change is dropped
    // and the caller is not told.
    if (!platform::create_private_folders(folder)) return;
    (void)platform::write_file_atomically(folder / FILE_NAME, device.pretty());
}

// No per-user folder: nothing is read and nothing is written.
template <class Change>
void store_in_data_dir(Change change) {
    if (const auto folder = net::client::data_dir()) store(*folder, change);
}

}  // namespace

std::expected<Device, std::string> Device::read(std::string_view bytes) {
    Reader in(bytes);
    Device device;
    if (!read_json(in, device) || !in.finish()) return std::unexpected(in.fault().text());
    return device;
}

std::string Device::pretty() const {
    // Doubled braces are fmt's escape for literal ones. The sort key's name goes in without JSON
    // escaping, so names must not need it.
    return fmt::format(
        "{{\n"
        "  \"autoplay_on_home_screen\": {},\n"
        "  \"hangar_sort\": {{\n"
        "    \"key\": \"{}\",\n"
        "    \"highest_first\": {}\n"
        "  }},\n"
        "  \"board_labels\": {}\n"
        "}}",
        autoplay_on_home_screen, hangar::name(hangar_sort.key), hangar_sort.highest_first, board_labels);
}

Device Device::load(const std::filesystem::path& folder) {
    const auto bytes = platform::read_file(folder / FILE_NAME, MAX_FILE_BYTES);
    // An unreadable file and a malformed one both become defaults, so callers cannot tell them
    // apart.
    if (!bytes) return {};
    return read(*bytes).value_or(Device{});
}

Device Device::load() {
    const auto folder = net::client::data_dir();
    return folder ? load(*folder) : Device{};
}

void Device::update(const std::filesystem::path& folder, const hangar::BotSort& hangar_sort) {
    store(folder, [&](Device& d) { d.hangar_sort = hangar_sort; });
}

void Device::update(const std::filesystem::path& folder, bool autoplay_on_home_screen) {
    store(folder, [&](Device& d) { d.autoplay_on_home_screen = autoplay_on_home_screen; });
}

void Device::update(const hangar::BotSort& hangar_sort) {
    store_in_data_dir([&](Device& d) { d.hangar_sort = hangar_sort; });
}

void Device::update(bool autoplay_on_home_screen) {
    store_in_data_dir([&](Device& d) { d.autoplay_on_home_screen = autoplay_on_home_screen; });
}

void BoardLabels::toggle(const std::filesystem::path& folder) {
    shown = !shown;
    // Stores the value just flipped in memory, so the file follows this object even if it held
    // something else.
    store(folder, [&](Device& d) { d.board_labels = shown; });
}

void BoardLabels::toggle() {
    shown = !shown;
    store_in_data_dir([&](Device& d) { d.board_labels = shown; });
}

}  // namespace zorv_game::screen::device
