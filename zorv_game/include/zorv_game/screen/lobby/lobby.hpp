#pragma once
// The lobby pages: the resource the join page, the switch prompt and the lobby page keep, the
// borrowed view the page builders read the current lobby through, and the builders of the
// players card and the small cards around it. Builders only read; every change leaves as an
// `Action` for the menu dispatcher, and the server judges every edit.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/commands.hpp"
#include "engine/ui.hpp"
#include "engine/window_plugin.hpp"
#include "server_records/lobby.hpp"
#include "zorv_game/palette.hpp"
#include "zorv_game/screen/core/action.hpp"
#include "zorv_game/screen/widgets/slider.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"
#include "zorv_game/screen/core/screen.hpp"

namespace zorv_game::screen::online {
struct Online;
}

namespace zorv_game::screen::files {

// The outcome sentence of the last settings-file save or load started from the lobby page.
struct Report {
    std::string text;
    std::uint8_t kind = 0;  // 0 game-mode settings, 1 map settings
    bool failed = false;
    friend bool operator==(const Report&, const Report&) = default;
};

}  // namespace zorv_game::screen::files

namespace zorv_game::screen::lobby {

namespace api = zorv_server_api;

enum class LobbyPanel : std::uint8_t { Mode, Map };

// The join alphabet: capitals without I and O, and the digits 2 to 9.
inline constexpr std::string_view JOIN_ALPHABET = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
inline constexpr std::size_t CODE_LENGTH = 6;

// A create, join or search that would take the player out of the current lobby.
struct Switch {
    struct Create {
        friend bool operator==(const Create&, const Create&) = default;
    };
    struct Join {
        std::string code;
        friend bool operator==(const Join&, const Join&) = default;
    };
    struct Search {
        std::string playlist;
        std::optional<std::string> squad;  // none lets the server choose
        friend bool operator==(const Search&, const Search&) = default;
    };
    std::variant<Create, Join, Search> value;
    friend bool operator==(const Switch&, const Switch&) = default;

    // Carries the switch out through the session; `leave` is the request's leaveCurrentLobby.
    // Create always shows the Lobby page, where the waiting card stands until the lobby comes.
    void enter(online::Online& online, title::Screen& page, bool leave) const;
};

struct Lobby {
    std::string code;                    // typed on the join page, at most 6 join characters
    std::optional<std::string> copied;   // the code last copied successfully
    std::optional<std::string> editing;  // the seat id whose squad picker is open
    std::optional<Switch> switch_;       // the prompt; the switch card shows while set
    std::optional<Switch> pending;       // a refused create or join, until the session answers
    std::vector<std::uint8_t> sections;  // section ids whose open state differs from the default
    std::optional<files::Report> report;
    bool file_busy = false;
    std::optional<LobbyPanel> panel;
    friend bool operator==(const Lobby&, const Lobby&) = default;

    // Appends the characters that can stand in a code, raising a to z; the rest drop silently.
    void type_code(std::string_view text);
    void toggle(std::uint8_t section);
    // Replaces any earlier prompt; on the Lobby page the prompt shows over Title instead.
    void ask_to_switch(Switch prompt, title::Screen& page);
};

// Sections 0 to 4 and 6 start open (the bits of 0x5F); a listed id flips its default.
bool section_open(std::span<const std::uint8_t> sections, std::uint8_t id);

// "A7KQ2M" reads "A 7 K Q 2 M".
std::string spaced(std::string_view text);

// One attempt to put text on the clipboard; false when it refused.
using SetClipboardText = std::function<bool(std::string_view)>;
// Up to 11 attempts, yielding the thread between them; true once the text is set.
bool copy_to_clipboard(std::string_view text, const SetClipboardText& set_text);
bool copy_to_clipboard(std::string_view text, const engine::Clipboard& clipboard);
// On the system clipboard.
bool copy_to_clipboard(std::string_view text);

// The current lobby as a page build sees it; exists only with a signed-in profile and a
// current lobby. `footer` is clear for the matchmaking page's playlist preview.
struct View {
    const api::Lobby& lobby;
    std::string_view profile_id;
    bool footer = true;

    static std::optional<View> of(const online::Online& online, bool footer = true);
    bool host() const { return profile_id == lobby.hostProfileId; }
    bool can_start() const;
};

// ---- The players card ---------------------------------------------------------------------

// Both names present, each looked up in its own palette; unknown names are coral and mint.
std::optional<ColorScheme> seat_colours(const api::Seat& seat);

// The frame of a seat row, for the caller to spawn.
struct SeatStrip {
    engine::ui::Node node;
    engine::ui::BackgroundColor fill;
    engine::ui::BorderColor border;
    engine::ui::BorderRadius radius;
};
SeatStrip seat_strip(engine::ui::Color accent, float background_alpha);

// A full-width line: label at the left, value at the right.
void read_only(engine::ChildSpawner& parent, std::string_view label, std::string_view value);

engine::Entity players_card(engine::ChildSpawner& parent, const View& view, const Lobby& lobby,
                            const online::Online& online, const Sprites& sprites);
// An index equal to the seat count builds the open-seat row.
void seat_row(engine::ChildSpawner& parent, const View& view, const Lobby& lobby, const Sprites& sprites,
              std::size_t index);
// The row of a host who watches without a seat; nothing without a profile.
void host_row(engine::ChildSpawner& parent, const View& view, const online::Online& online);

// ---- Bot settings ---------------------------------------------------------------------------

// The sentence naming the players whose hangars cannot meet the rating bounds; none when all can.
std::optional<std::string> bot_warning(const View& view);
// The host's two rating sliders, or two read-only lines, then the warning.
void bot_settings(engine::ChildSpawner& parent, const View& view, const Sprites& sprites);

// ---- The match-settings sections ------------------------------------------------------------

inline constexpr std::uint8_t RANDOM_MODE = 5;
inline constexpr std::uint8_t RANDOM_MAP = 4;

// What a rebuild works out once from the lobby and hands to every section.
struct Derived {
    bool host = false;
    std::uint8_t mode = 0;  // 0 to 4, RANDOM_MODE; a text that does not parse is 0
    std::uint8_t map = 0;   // 0 to 3, RANDOM_MAP; likewise
    std::size_t squads = 2;  // the seats, at least 2
    std::int32_t area = 0;   // the fixed area size, else the automatic one
    bool random_auto = false;      // RANDOM with the automatic score
    bool no_score_target = false;  // a fixed score of 0
    std::int8_t columns = 0, rows = 0;
    std::array<bool, 3> creatures{};
    std::uint8_t stream = 0, terrain = 0;
    std::string size_caption;

    static Derived of(const View& view);
};

// The stops and labels of the base and timer sliders, as the sections spawn them.
slider::Slider score_slider(const api::Lobby& lobby, const Derived& derived);
slider::Slider round_slider(const api::Lobby& lobby, const Derived& derived);
std::array<slider::Slider, 3> timer_sliders(const api::Lobby& lobby);
// "AUTO, BY MODE" for -1, "NONE" for 0, else the number.
std::string score_by_mode(std::int32_t value);
// The tint of the creature toggles: the palette colour farthest from those the seats take.
engine::ui::Color creature_tint(const api::Lobby& lobby);

// One collapsible section; its body only while open.
engine::Entity section(engine::ChildSpawner& parent, const Lobby& lobby, Section id, const Sprites& sprites,
                       const View& view, const Derived& derived);
void creature_toggle(engine::ChildSpawner& parent, const Sprites& sprites, zorv_rules::rules::CreatureKind kind,
                     bool enabled, bool editable, engine::ui::Color tint);

// ---- Tabs, panels and their footer -----------------------------------------------------------

inline constexpr std::string_view MODE_NAMES[] = {"ELIMINATION",   "CAPTURE THE FLAG", "AREA CAPTURE",
                                                  "TOWER DEFENSE", "PAYLOAD",          "RANDOM"};
inline constexpr std::string_view MAP_NAMES[] = {"EVERGREEN FOREST", "VOLCANIC EDGE", "WILD TUNDRA", "VOID STAGE",
                                                 "RANDOM"};

// "ELIMINATION, FIRST TO 5, RESPAWNS" and "VOLCANIC EDGE, 8 BY 8".
std::string mode_summary(const api::Lobby& lobby, const Derived& derived);
std::string map_summary(const Derived& derived);

void settings_buttons(engine::ChildSpawner& parent, const View& view, const Lobby& lobby, const Sprites& sprites);
void mode_panel(engine::ChildSpawner& parent, const View& view, const Lobby& lobby, const Sprites& sprites);
void map_panel(engine::ChildSpawner& parent, const View& view, const Lobby& lobby, const Sprites& sprites);
// One map choice, 0 to 3 or RANDOM_MAP; it carries PickMap only when editable.
void map_button(engine::ChildSpawner& parent, const Sprites& sprites, std::uint8_t choice, bool selected, bool editable);
// Built only while the view's footer flag is set; kind 0 the game-mode panel, 1 the map panel.
void panel_footer(engine::ChildSpawner& parent, const View& view, const Lobby& lobby, std::uint8_t kind,
                  bool at_defaults);
// The map panel's settings are the lobby defaults.
bool has_map_defaults(const api::Lobby& lobby);

// ---- The squad picker -----------------------------------------------------------------------

struct PickerSetup {
    std::string title;
    Action close;  // DONE
    ColorScheme colours;
    std::optional<api::SeatSquad> current;
    bool offer_new = false;  // NEW SQUAD and RANDOM SQUAD
    std::optional<zorv_rules::rules::Difficulty> difficulty;  // none: no difficulty row
};

void squad_picker(engine::ChildSpawner& parent, const PickerSetup& setup, const online::Online& online,
                  const Sprites& sprites);
// The picker for a lobby seat: "EDIT {NAME}", closing with EditSquad on the seat.
void squad_card(engine::ChildSpawner& parent, const api::Seat& seat, const online::Online& online,
                const Sprites& sprites);
PickerSetup seat_picker(const api::Seat& seat);
// The frame of one listed squad; returns it for its contents.
engine::EntityCommands squad_row(engine::ChildSpawner& parent, bool selected);

// ---- The join, switch and waiting cards -----------------------------------------------------

void join_card(engine::ChildSpawner& parent, const Lobby& lobby, const online::Online& online);
void switch_card(engine::ChildSpawner& parent, const Switch& prompt, const online::Online& online);
void waiting_card(engine::ChildSpawner& parent, const online::Online& online);

// The switch card's sentence and confirm label, by where the player stands.
struct SwitchWords {
    std::string sentence;
    std::string confirm;
};
SwitchWords switch_words(const Switch& prompt, const online::Online& online);

// ---- The page ------------------------------------------------------------------------------

// The width of the lobby page's column of cards.
inline constexpr float PAGE_WIDTH = 660.0f;

// The content of the lobby page's scrolling column: the waiting card until the session holds
// the lobby; then the players card, and under it the squad card while `editing` names a seat
// of the lobby, else the settings tabs and the open panel.
void lobby_page(engine::ChildSpawner& parent, const online::Online& online, const Lobby& page, const Sprites& sprites);

}  // namespace zorv_game::screen::lobby
