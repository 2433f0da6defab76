/*
 * Builds scrolling columns and moves them with the mouse wheel. scroll_column wraps the content in
 * a clipping node tagged with a slot; scroll_menus then sums the wheel messages, picks the column
 * under the pointer, bounds its offset to the content and copies it to the node's scroll position.
 * The offsets live in MenuScrolled by slot, beside the page and tab they belong to, and are
 * replaced when either changes.
 */
#include "zorv_game/screen/widgets/scroll.hpp"

#include <algorithm>

#include "zorv_game/screen/widgets/tooltip.hpp"

namespace zorv_game::screen::scroll {
namespace {

namespace ui = engine::ui;
using engine::layout::percent;
using engine::layout::px;
using engine::layout::Val;

// A pixel padding is added to the base, and one in another unit gives way to it: 8 px on a base of
// 32 makes 40, while 5 percent makes 32.
Val padded(Val caller, float base) { return px(caller.unit == Val::Unit::Px ? base + caller.value : base); }

}  // namespace

void scroll_column(engine::ChildSpawner& parent, std::uint8_t slot, ui::Node column, ui::Node content,
                   const std::function<void(engine::ChildSpawner&)>& fill, float above) {
    column.height = percent(100);
    column.min_height = px(0);
    column.direction = engine::layout::FlexDirection::Column;
    column.overflow_x = engine::layout::Overflow::Visible;
    column.overflow_y = engine::layout::Overflow::Scroll;
    content.padding.top = padded(content.padding.top, above);
    content.padding.bottom = padded(content.padding.bottom, 32.0f);
    content.direction = engine::layout::FlexDirection::Column;
    // Without this the layout could squeeze the content into the column, leaving nothing to
    // scroll.
    content.shrink = 0.0f;
    parent.spawn(column, MenuScroll{slot}, ui::ScrollPosition{}).with_children([&](engine::ChildSpawner& inside) {
        inside.spawn(content).with_children(fill);
    });
}

void scroll_menus(engine::Res<title::Screen> page, engine::Res<hangar::Hangar> hangar,
                  engine::MessageReader<engine::input::MouseWheel> wheel, engine::ResMut<MenuScrolled> scrolled,
                  engine::Res<engine::PrimaryWindow> window, Columns columns) {
    float delta = 0.0f;
    for (const engine::input::MouseWheel& m : wheel.read())
        delta += m.unit == engine::input::ScrollUnit::Pixel ? m.y : m.y * LINE_PX;

    // The hangar's own page counts only while its screen is open, so a change elsewhere resets no
    // offsets.
    const std::uint8_t tab = *page == title::Screen::Hangar ? static_cast<std::uint8_t>(hangar->page) : NOT_HANGAR;
    if (scrolled->tab == NO_PAGE_YET || scrolled->tab != tab || scrolled->page != *page)
        scrolled.write() = MenuScrolled{.page = *page, .tab = tab};

    // Slot 0 stays the target when no column is under the pointer.
    std::uint8_t target = 0;
    if (const auto pointer = pointer_position(*window)) {
        for (auto [scroll, node, global, position] : columns)
            if (node && global && ui::contains(*node, global->value, *pointer)) {
                target = scroll.slot;
                break;
            }
    }
    for (auto [scroll, node, global, position] : columns) {
        const std::size_t s = std::min<std::size_t>(scroll.slot, 2);
        const float height = node ? node->size.y : 0.0f;
        if (global) {
            const bool top = global->value.ty - height / 2.0f < 1.0f;
            if (scrolled->at_top[s] != top) scrolled.write().at_top[s] = top;
        }
        // A content of 1000 in a column of 600, at an inverse scale of 0.5, scrolls at most 200.
        // Before layout the height is 0 and the upper bound is skipped, so a kept offset isn't
        // lost.
        float x = std::max(scroll.slot == target ? scrolled->offsets[s] - delta : scrolled->offsets[s], 0.0f);
        // The engine draws no scroll bars, so no bar height joins the content's.
        if (height > 0.0f)
            x = std::min(x, std::max((node->content_size.y - height) * node->inverse_scale_factor, 0.0f));
        if (scrolled->offsets[s] != x) scrolled.write().offsets[s] = x;
        if (position->y != x) position.write().y = x;
    }
}

}  // namespace zorv_game::screen::scroll
