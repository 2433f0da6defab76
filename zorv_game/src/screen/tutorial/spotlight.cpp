/*
 * Draws the tutorial card and darkens the window around the button or tile that its hint points
 * at. On each run spotlight reads the Coach resource, finds the target with control_rect or
 * tile_rect, and grows that box a little. The same box then drives the four shades, the pulsing
 * frame and the card's position. Targets are measured in physical pixels and divided by the window
 * scale, so the layout below works in logical pixels. The card's texts are rebuilt only when they
 * are out of date, while positions are worked out every time.
 */
#include "zorv_game/screen/tutorial/spotlight.hpp"

#include <algorithm>
#include <cmath>

#include "zorv_game/screen/pictures/geometry.hpp"

namespace zorv_game::screen::tutorial {

namespace {

namespace ui = engine::ui;
using engine::layout::px;
using ui::Rect;
using ui::Vec2;

// Must equal the width that coach_layer gives the card node.
constexpr float kCardWidth = 300.0f;
constexpr float kMargin = 16.0f;
// Space between a lit control and the card beside it; kMargin is the space kept to the window or
// board edge.
constexpr float kGap = 14.0f;
constexpr float kGrowth = 6.0f;

Rect grown(Rect r) { return {r.min_x - kGrowth, r.min_y - kGrowth, r.max_x + kGrowth, r.max_y + kGrowth}; }

// Both boxes share an area wider and taller than zero.
bool overlaps(const Rect& a, const Rect& b) {
    return std::min(a.max_x, b.max_x) - std::max(a.min_x, b.min_x) > 0.0f &&
           std::min(a.max_y, b.max_y) - std::max(a.min_y, b.min_y) > 0.0f;
}

void set_visibility(engine::Mut<ui::Visibility>& v, ui::Visibility to) { v.set_if_neq(to); }

void card_children(engine::Commands& commands, engine::Entity card, const CardText& words) {
    // The old texts go first, or each new card would add its lines below the previous ones.
    commands.entity(card).despawn_descendants().with_children([&](engine::ChildSpawner& c) {
        c.spawn(ui::Node{}, ui::Text::plain("TUTORIAL", 11.0f, ui::Color::srgb(0.71f, 0.796f, 0.647f), DISPLAY_FONT));
        text(c, words.title, 15.0f, kGold);
        text(c, words.body, 12.0f, ui::Color::srgb(1.0f, 0.953f, 0.796f));
        if (words.hint) c.spawn(ui::Node{}, ui::Text::plain(words.hint->line, 13.0f, kGold, DISPLAY_FONT));
    });
}

}  // namespace

// An override in the settings wins over the scale that the window reports.
float scale_of(const engine::PrimaryWindow& window) {
    return window.settings.scale_factor_override.value_or(window.state.scale_factor);
}

// A physical width of 2560 at scale 2 gives 1280.
Vec2 logical_size(const engine::PrimaryWindow& window) {
    const float k = scale_of(window);
    return {window.state.physical_size.x / k, window.state.physical_size.y / k};
}

// Finds the box of a tile's picture: 84 wide and 123.2 high in board units, reaching further above
// the anchor than below it, so a standing robot is lit too.
Rect tile_rect(rules::Size board, Tile tile, const BoardNode& field, float scale) {
    const Vec2 content = field_size(board);
    const auto x = static_cast<std::int8_t>(tile.x), y = static_cast<std::int8_t>(tile.y);
    const Vec2 origin = board_origin(board), c = cell_centre(x, y);
    const Vec2 anchor{c.x + origin.x, c.y + origin.y};
    const auto mapped = [&](Vec2 p) {
        // Turns board units into an offset from the node's centre. With content 800 wide and a
        // node 400 wide, x = 600 gives (0.75 - 0.5) * 400 = 100; the node's transform then moves
        // that into the window.
        const Vec2 local{(p.x / content.x - 0.5f) * field.size.x, (p.y / content.y - 0.5f) * field.size.y};
        return field.global.apply(local);
    };
    const Vec2 a = mapped({anchor.x - 42.0f, anchor.y - 101.2f});
    const Vec2 b = mapped({anchor.x + 42.0f, anchor.y + 22.0f});
    // Taking the smaller and larger of both corners keeps min below max even if the transform
    // flips an axis.
    return {std::min(a.x, b.x) / scale, std::min(a.y, b.y) / scale, std::max(a.x, b.x) / scale, std::max(a.y, b.y) / scale};
}

std::optional<Rect> control_rect(const Screen& screen, const Control& control, float scale) {
    const auto& nodes = screen.stack->nodes;
    // Goes from the end of the stack, so of several visible matching buttons the last in the stack
    // is lit. Nodes that are not buttons are skipped.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        const auto found = screen.buttons.get(*it);
        if (!found) continue;
        const auto& [action, node, global, visibility] = *found;
        if (!visibility.visible || !control.is(action)) continue;
        // The transform holds the node's centre, so half the size goes to either side. A centre at
        // 600 with width 200 and scale 2 gives 250 to 350.
        const Vec2 t{global.value.tx, global.value.ty}, half{node.size.x / 2.0f, node.size.y / 2.0f};
        return Rect{(t.x - half.x) / scale, (t.y - half.y) / scale, (t.x + half.x) / scale, (t.y + half.y) / scale};
    }
    return std::nullopt;
}

// Top and bottom span the full window; left and right are only as tall as the spot, so the shades
// never overlap and darken twice. In a 1280 by 720 window, a spot from (100, 300) to (200, 350)
// leaves a top of 1280 by 300, a bottom 370 high, a left 100 wide and a right 1080 wide. Sizes
// stop at zero when the spot reaches past an edge.
std::array<Box, 4> shade_boxes(const Rect& s, Vec2 window) {
    const auto at_least_0 = [](float v) { return std::max(v, 0.0f); };
    const float band = at_least_0(s.max_y - s.min_y);
    return {{
        {0.0f, 0.0f, at_least_0(window.x), at_least_0(s.min_y)},
        {0.0f, s.max_y, at_least_0(window.x), at_least_0(window.y - s.max_y)},
        {0.0f, s.min_y, at_least_0(s.min_x), band},
        {s.max_x, s.min_y, at_least_0(window.x - s.max_x), band},
    }};
}

// Swings between 0.55 and 1, so the frame never fades out; the absolute value makes a pulse last
// pi / 4, about 0.79 seconds.
float frame_alpha(float seconds) { return 0.55f + 0.45f * std::fabs(std::sin(4.0f * seconds)); }

// Puts the card in the board's top right corner, or the bottom right one if it would cover the lit
// box there. Without a board it takes the window's top right corner.
Vec2 card_anchor(const std::optional<BoardNode>& field, float scale, Vec2 window, float h, const std::optional<Rect>& avoid) {
    if (!field) return {window.x - kCardWidth - kMargin, kMargin};
    const float x = field->global.tx, y = field->global.ty, w = field->size.x, v = field->size.y;
    Vec2 at{(x + w / 2.0f) / scale - kCardWidth - kMargin, (y - v / 2.0f) / scale + kMargin};
    if (avoid && overlaps({at.x, at.y, at.x + kCardWidth, at.y + h}, *avoid)) at.y = (y + v / 2.0f) / scale - h - kMargin;
    return at;
}

// A lit control gets the card beside it: above when it starts in the lowest 30 percent of the
// window, else right, left or below, whichever fits first. In a window 1280 wide, a control from
// 900 to 1000 fails on the right, as 1314 exceeds 1264, and puts the card at 900 - 14 - 300 = 586.
// A tile, or a control that was not found, uses card_anchor.
Vec2 card_position(const std::optional<Rect>& spot, bool control, const std::optional<BoardNode>& field, float scale,
                   Vec2 window, float h) {
    Vec2 at;
    if (control && spot) {
        const Rect& s = *spot;
        const float middle_x = (s.min_x + s.max_x) / 2.0f, middle_y = (s.min_y + s.max_y) / 2.0f;
        if (s.min_y > 0.7f * window.y)
            at = {middle_x - kCardWidth / 2.0f, s.min_y - kGap - h};
        else if (s.max_x + kGap + kCardWidth <= window.x - kMargin)
            at = {s.max_x + kGap, middle_y - h / 2.0f};
        else if (s.min_x - kGap - kCardWidth >= kMargin)
            at = {s.min_x - kGap - kCardWidth, middle_y - h / 2.0f};
        else
            at = {middle_x - kCardWidth / 2.0f, s.max_y + kGap};
    } else {
        at = card_anchor(field, scale, window, h, spot);
    }
    // The inner max keeps the upper bound from falling below the lower one in a small window,
    // which std::clamp does not allow.
    at.x = std::clamp(at.x, kMargin, std::max(window.x - kCardWidth - kMargin, kMargin));
    at.y = std::clamp(at.y, kMargin, std::max(window.y - h - kMargin, kMargin));
    return at;
}

// Edits a copy and writes it back only if it differs, so an unmoved node does not count as
// changed.
void place(engine::Mut<ui::Node>& node, float left, float top, float width, float height) {
    ui::Node next = *node;
    next.inset.left = px(left);
    next.inset.top = px(top);
    next.width = px(width);
    next.height = px(height);
    node.set_if_neq(next);
}

void spotlight(engine::Commands commands, engine::Res<Coach> coach, engine::Res<State> state, engine::Res<engine::Time> time,
               Screen screen, engine::Query<ui::Visibility&, engine::With<CoachLayer>> layers,
               engine::Query<const Shade&, ui::Node&, ui::Visibility&> shades,
               engine::Query<ui::Node&, ui::BorderColor&, ui::Visibility&, engine::With<Frame>> frames,
               engine::Query<engine::Entity, ui::Node&, const ui::ComputedNode&, engine::With<Card>> cards,
               engine::Local<bool> texts_stale) {
    // A change seen in a frame that stops early is still owed to the card's texts.
    if (coach.is_changed()) *texts_stale = true;
    const engine::PrimaryWindow& window = *screen.window;
    // No window yet: nothing laid out to light.
    if (window.state.physical_size.x <= 0.0f || window.state.physical_size.y <= 0.0f) return;
    auto layer = layers.single();
    if (!layer) return;
    // Returns with the stale flag still set, so the texts are rebuilt when a card next shows.
    if (!coach->card) {
        set_visibility(layer, ui::Visibility::Hidden);
        return;
    }
    set_visibility(layer, ui::Visibility::Inherited);
    const CardText& words = *coach->card;
    const float k = scale_of(window);
    const Vec2 size = logical_size(window);

    std::optional<BoardNode> field;
    if (const auto board = screen.board.single()) {
        const auto& [node, global] = *board;
        field = BoardNode{node.size, global.value};
    }
    std::optional<Rect> spot;
    bool on_control = false;
    if (words.hint) {
        if (const auto* control = std::get_if<Control>(&words.hint->target)) {
            on_control = true;
            spot = control_rect(screen, *control, k);
        } else if (field) {
            spot = tile_rect(state->match.size, std::get<Tile>(words.hint->target), *field, k);
        }
        // Grown before any use, so shades, frame and card all keep clear of the same larger box.
        if (spot) spot = grown(*spot);
    }

    // Without a found target the shades and the frame hide, while the card stays visible.
    const ui::Visibility lit = spot ? ui::Visibility::Inherited : ui::Visibility::Hidden;
    for (auto [shade, node, visibility] : shades) {
        set_visibility(visibility, lit);
        if (!spot) continue;
        const Box b = shade_boxes(*spot, size).at(shade.side & 3);
        place(node, b.left, b.top, b.width, b.height);
    }
    for (auto [node, border, visibility] : frames) {
        set_visibility(visibility, lit);
        if (!spot) continue;
        place(node, spot->min_x, spot->min_y, spot->max_x - spot->min_x, spot->max_y - spot->min_y);
        border.set_if_neq(ui::BorderColor::all(kGold.with_alpha(frame_alpha(time->elapsed_secs()))));
    }
    for (auto [entity, node, computed] : cards) {
        // A card spawned after the last change has no texts yet.
        if (*texts_stale || node.is_added()) card_children(commands, entity, words);
        // This height comes from a layout already done, so it does not count texts rebuilt just
        // above; a later run corrects the position.
        const float h = computed.size.y * computed.inverse_scale_factor;
        const Vec2 at = card_position(spot, on_control, field, k, size, h);
        // Sets only the position; place would also fix the height, which has to follow the texts.
        ui::Node next = *node;
        next.inset.left = px(at.x);
        next.inset.top = px(at.y);
        node.set_if_neq(next);
    }
    // With no card entity the texts were not written, so the flag stays set.
    if (!cards.empty()) *texts_stale = false;
}

}  // namespace zorv_game::screen::tutorial
