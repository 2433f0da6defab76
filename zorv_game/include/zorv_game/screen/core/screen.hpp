#pragma once
// The shown page and the main menu's keyboard focus; the frame's run conditions read the page.

#include <cstdint>
#include <optional>
#include <string_view>

namespace zorv_game::screen::title {

enum class Screen : std::uint8_t {
    Title, SignIn, CompleteProfile, Lobby, JoinLobby, Matchmaking, Online, Hangar, MatchHistory, Replay, Settings,
};

// On each root of a page's scene: a newly added one tells the per-frame rebuilds to start
// afresh, and switching between the menus and a match despawns them.
struct ScreenRoot {
    friend constexpr bool operator==(ScreenRoot, ScreenRoot) = default;
};

// The page's name as written in the enumeration.
std::string_view name(Screen page);

// The main menu's eleven items, in the order the menu lists them.
enum class MenuItem : std::uint8_t {
    Update, Matchmaking, Lobby, CreateLobby, JoinLobby, Tutorial, Hangar, MatchHistory, Settings, SignOut, Quit,
};
inline constexpr std::uint8_t MENU_ITEMS = 11;

// The focused main-menu item, one byte; MENU_ITEMS stands for none.
struct MenuFocus {
    std::uint8_t item = MENU_ITEMS;
    friend bool operator==(const MenuFocus&, const MenuFocus&) = default;

    std::optional<MenuItem> get() const {
        return item < MENU_ITEMS ? std::optional<MenuItem>(static_cast<MenuItem>(item)) : std::nullopt;
    }
    static MenuFocus of(std::optional<MenuItem> focused) {
        return {focused ? static_cast<std::uint8_t>(*focused) : MENU_ITEMS};
    }
};

}  // namespace zorv_game::screen::title

// The page groups the frame's run conditions and the music follow.
namespace zorv_game::screen::when {
// The Online or Replay page.
bool match_screen(title::Screen page);
// Any of the other nine pages.
bool menus(title::Screen page);
}  // namespace zorv_game::screen::when
