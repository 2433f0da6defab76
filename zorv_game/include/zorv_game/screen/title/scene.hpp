#pragma once
// The title scene's roots and the menu layer's marked nodes.

#include <optional>

#include "engine/commands.hpp"
#include "engine/query.hpp"
#include "engine/ui.hpp"

namespace zorv_game::screen::title {

// On each root of a scene; switching between the menus and a match despawns them.
struct ScreenRoot {
    friend constexpr bool operator==(ScreenRoot, ScreenRoot) = default;
};
// The menu layer's root, drawn in the window.
struct TitleRoot {
    friend constexpr bool operator==(TitleRoot, TitleRoot) = default;
};
// The front-card host: its children are the shown page.
struct MenuFront {
    friend constexpr bool operator==(MenuFront, MenuFront) = default;
};
// The page caption.
struct PageTitle {
    friend constexpr bool operator==(PageTitle, PageTitle) = default;
};
struct PreviewLabel {
    friend constexpr bool operator==(PreviewLabel, PreviewLabel) = default;
};

inline constexpr engine::ui::Color TITLE_GREEN{0.07f, 0.172f, 0.153f, 1.0f};

// The menu layer: the hidden preview label and the column of the caption and the front-card
// host. Returns its root.
engine::Entity spawn_menu_layer(engine::Commands& commands);

}  // namespace zorv_game::screen::title
