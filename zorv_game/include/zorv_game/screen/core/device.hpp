#pragma once
// Preferences that belong to this computer rather than to the player's profile, kept in
// "device.json" in the game's data folder. The file is the only store: every change reads it
// again, replaces one field and writes the whole record back.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "zorv_game/screen/core/hangar.hpp"

namespace zorv_game::screen::device {

inline constexpr std::string_view FILE_NAME = "device.json";
// The written record takes under 200 bytes; a larger file is not one this game wrote.
inline constexpr std::size_t MAX_FILE_BYTES = 4096;

struct Device {
    bool autoplay_on_home_screen = true;
    hangar::BotSort hangar_sort;
    bool board_labels = false;
    friend bool operator==(const Device&, const Device&) = default;

    // The stored record, or the defaults when the file is missing, unreadable, not a regular
    // file, over MAX_FILE_BYTES or not a Device. Never fails and never waits. The forms without a folder use net::client::data_dir().
    static Device load();
    static Device load(const std::filesystem::path& folder);

    // Load, replace one field, create the folder (0700) and write the file. Failures are ignored: the
    // caller keeps the change for the rest of the run. The file is replaced atomically, so an
    // interrupted write leaves the old preferences.
    static void update(const hangar::BotSort& hangar_sort);
    static void update(bool autoplay_on_home_screen);
    static void update(const std::filesystem::path& folder, const hangar::BotSort& hangar_sort);
    static void update(const std::filesystem::path& folder, bool autoplay_on_home_screen);

    // The file's JSON form: snake_case keys in this order, each with its default.
    static std::expected<Device, std::string> read(std::string_view bytes);
    // Two-space indent, every key, no line break after the final brace.
    std::string pretty() const;
};

// Whether the board shows its row and column labels; seeded from the file at start-up.
struct BoardLabels {
    bool shown = false;

    // Flips the switch and stores it as `board_labels`, as Device::update does.
    void toggle();
    void toggle(const std::filesystem::path& folder);
};

}  // namespace zorv_game::screen::device
