#pragma once
// Menu columns that scroll with the mouse wheel. Pages are rebuilt from snapshots, so a
// column's offset lives in `MenuScrolled`, keyed by page and hangar tab, and is written back
// into the columns every frame: a rebuilt page keeps its place.

#include <array>
#include <cstdint>
#include <functional>

#include "engine/commands.hpp"
#include "engine/input.hpp"
#include "engine/messages.hpp"
#include "engine/query.hpp"
#include "engine/system.hpp"
#include "engine/ui.hpp"
#include "engine/ui_plugin.hpp"
#include "engine/window_plugin.hpp"
#include "zorv_game/screen/core/hangar.hpp"
#include "zorv_game/screen/core/screen.hpp"

namespace zorv_game::screen::scroll {

// A scrolling column's slot; columns of one slot share an offset.
struct MenuScroll {
    std::uint8_t slot = 0;
    friend bool operator==(MenuScroll, MenuScroll) = default;
};

inline constexpr std::uint8_t NO_PAGE_YET = 4;
inline constexpr std::uint8_t NOT_HANGAR = 3;

struct MenuScrolled {
    std::array<float, 3> offsets{};  // logical px per slot
    title::Screen page{};
    std::uint8_t tab = NO_PAGE_YET;  // the hangar tab on the Hangar page, 3 elsewhere
    std::array<bool, 3> at_top{};    // a column of the slot reaches the window's top edge
    friend bool operator==(const MenuScrolled&, const MenuScrolled&) = default;
};

inline constexpr float LINE_PX = 48.0f;

// Above a menu page's content: the room of the page title, which the content scrolls under.
inline constexpr float TITLE_ROOM = 128.0f;

// Every scrolling column is built here: the column with the caller's layout made to scroll,
// its content node padded `above` px on top and 32 px below (plus the caller's px padding),
// and the caller's content inside. A page whose header stands above its columns passes 0.
void scroll_column(engine::ChildSpawner& parent, std::uint8_t slot, engine::ui::Node column, engine::ui::Node content,
                   const std::function<void(engine::ChildSpawner&)>& fill, float above = TITLE_ROOM);

// A column spawned since the last layout has no computed box yet; it still takes its offset.
using Columns = engine::Query<const MenuScroll&, const engine::ui::ComputedNode*, const engine::ui::UiGlobalTransform*,
                              engine::ui::ScrollPosition&>;

// Per frame on the menu pages: the wheel moves the column under the pointer (slot 0 without
// one), offsets clamp to the content, and each column shows its slot's offset.
void scroll_menus(engine::Res<title::Screen> page, engine::Res<hangar::Hangar> hangar,
                  engine::MessageReader<engine::input::MouseWheel> wheel, engine::ResMut<MenuScrolled> scrolled,
                  engine::Res<engine::PrimaryWindow> window, Columns columns);

}  // namespace zorv_game::screen::scroll
