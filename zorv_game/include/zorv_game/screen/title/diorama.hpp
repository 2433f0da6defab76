#pragma once
// The diorama's place in the free part of the window, the preview label, the caption's fade
// and the idle hop of robots in the hangar's panels.

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/query.hpp"
#include "engine/system.hpp"
#include "engine/time.hpp"
#include "engine/ui.hpp"
#include "zorv_game/screen/online/session.hpp"
#include "zorv_game/screen/widgets/scroll.hpp"
#include "zorv_game/screen/title/scene.hpp"
#include "zorv_game/screen/core/screen.hpp"

namespace zorv_game::screen::title {

// On a diorama's board node: its size in cells.
struct Diorama {
    std::uint8_t columns = 0, rows = 0;
    friend constexpr bool operator==(Diorama, Diorama) = default;
};
// A node that hops in place; the phase staggers neighbours.
struct Idle {
    float phase = 0.0f;
    friend constexpr bool operator==(Idle, Idle) = default;
};

// The logical size of the single menu-layer root; none when absent, several or not positive.
std::optional<engine::ui::Vec2> title_size(
    engine::Query<const engine::ui::ComputedNode&, engine::With<TitleRoot>> roots);

// The board node's size for columns + rows cells.
engine::ui::Vec2 diorama_size(std::uint32_t cells);

struct Area {
    float left = 0, right = 0, top = 0, bottom = 0;
    friend constexpr bool operator==(Area, Area) = default;
};
// The part of the window the diorama may take on the page; `front` is the front-card host's
// logical width when there is exactly one.
Area free_area(Screen page, engine::ui::Vec2 window, std::optional<float> front);
// The board's transform in that area: centred, uniform scale at least 0.2.
engine::ui::UiTransform diorama_fit(Diorama board, Area area, engine::ui::Vec2 window);

void fit_diorama(engine::Res<Screen> page,
                 engine::Query<const engine::ui::ComputedNode&, engine::With<TitleRoot>> roots,
                 engine::Query<const engine::ui::ComputedNode&, engine::With<MenuFront>> fronts,
                 engine::Query<const Diorama&, engine::ui::UiTransform&, engine::ui::Visibility&> boards);

// "PREVIEW", with the random choices of the lobby named.
std::string_view preview_text(const zorv_server_api::Lobby& lobby);
void show_preview_label(engine::Res<Screen> page, engine::Res<online::Online> online,
                        engine::Query<engine::ui::Text&, engine::ui::Visibility&, engine::With<PreviewLabel>> labels);

// How far content has scrolled under the caption: the largest offset of the slots whose
// column reaches the window's top, 0 without one. The hangar's columns stand below its header.
float scrolled_under_title(const scroll::MenuScrolled& scrolled);
// The caption's alpha for that offset: gone at 72 px.
float caption_alpha(float scrolled);
void fade_title(engine::Res<scroll::MenuScrolled> scrolled,
                engine::Query<engine::ui::Text&, engine::ui::TextShadow&, engine::With<PageTitle>> captions);

// Up by at most 3 px in the rising half of each period, stepping 12 times a second.
float idle_offset(float phase, float seconds);
void idle_tanks(engine::Res<engine::Time> time, engine::Query<const Idle&, engine::ui::UiTransform&> nodes);

}  // namespace zorv_game::screen::title
