/*
 * Places the title board in the space a page leaves free, and runs the small title effects around
 * it. fit_diorama measures the window and the menu front, asks free_area for the open rectangle
 * and lets diorama_fit turn it into a scale and shift. The other systems set the lobby preview
 * label, fade the page caption as content scrolls beneath it and bob the idle robots. Sizes are in
 * logical units, so they hold at different display scales.
 */
#include "zorv_game/screen/title/diorama.hpp"

#include <algorithm>
#include <cmath>

#include "zorv_game/screen/widgets/kit.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_game::screen::title {

namespace ui = engine::ui;

namespace {

constexpr Color kShadowInk{0.02f, 0.07f, 0.06f, 1.0f};

// The result holds a value on every path, which is why callers dereference it without a test.
std::optional<ui::Vec2> logical_size(const ui::ComputedNode& node) {
    return ui::Vec2{node.size.x * node.inverse_scale_factor, node.size.y * node.inverse_scale_factor};
}

}  // namespace

std::optional<ui::Vec2> title_size(engine::Query<const ui::ComputedNode&, engine::With<TitleRoot>> roots) {
    const auto root = roots.single();
    if (!root) return std::nullopt;
    const auto size = logical_size(*root);
    // A root that has not been laid out yet can measure zero. Returning nothing makes the callers
    // skip the frame instead of fitting to an empty window.
    if (!(std::min(size->x, size->y) > 0.0f)) return std::nullopt;
    return size;
}

// Size of the unscaled board for columns plus rows, as both lengthen the diamond in each
// direction. For 8 by 8 the sum is 16, which gives 760 wide and 519.4 high.
ui::Vec2 diorama_size(std::uint32_t cells) {
    const float n = static_cast<float>(cells);
    return {42.0f * n + 88.0f, ((22.0f * n + 75.4f) + 58.0f) + 34.0f};
}

Area free_area(Screen page, ui::Vec2 window, std::optional<float> front) {
    const float w = window.x, h = window.y;
    switch (page) {
        case Screen::Title:
        case Screen::Lobby:
        case Screen::Matchmaking:
        case Screen::Settings: {
            // The board starts 60 right of the menu front's width, or at 60 if there is no front.
            // A front 400 wide in a 1280 by 720 window leaves 460 to 1252 across and 128 to 692
            // down.
            const float left = front ? *front + 32.0f + 28.0f : 60.0f;
            return {left, w - 28.0f, 128.0f, h - 28.0f};
        }
        default: break;
    }
    const float o = page == Screen::SignIn || page == Screen::JoinLobby ? 480.0f
                    : page == Screen::CompleteProfile                   ? 560.0f
                                                                        : 250.0f;
    // A larger o shrinks the area and lifts its centre. On the sign-in page with h = 720, o is
    // 480, the centre is 380 - 80.5 = 299.5 and half is 120, so the area runs from 179.5 to 419.5.
    // In a window lower than o, half turns negative and top passes bottom; diorama_fit copes with
    // that.
    const float centre = (40.0f + h) * 0.5f - 0.35f * (o - 250.0f);
    const float half = (h - o) * 0.5f;
    return {0.17f * w, 0.83f * w, centre - half, centre + half};
}

ui::UiTransform diorama_fit(Diorama board, Area area, ui::Vec2 window) {
    const ui::Vec2 size = diorama_size(std::uint32_t{board.columns} + board.rows);
    // Raising the extent to at least 1 keeps the scale positive for empty or inverted areas.
    const float across = std::max(area.right - area.left, 1.0f) / size.x;
    const float down = std::max(area.bottom - area.top, 1.0f) / size.y;
    // The tighter direction wins, so the board fits both ways. Below 0.2 it stops shrinking and
    // may overlap the menu instead. For 16 cells in an area of 792 by 564, across is 1.042 and
    // down 1.086, so the scale is 1.042.
    const float scale = std::max(std::min(across, down), 0.2f);
    ui::UiTransform fit;
    // The shift is measured from the centre of the window below its top 40 units. An area centred
    // at (856, 410) in a 1280 by 720 window gives (216, 30).
    fit.translation = {(area.left + area.right) * 0.5f - window.x * 0.5f,
                       (area.top + area.bottom) * 0.5f - (40.0f + window.y) * 0.5f};
    fit.scale = {scale, scale};
    return fit;
}

void fit_diorama(engine::Res<Screen> page, engine::Query<const ui::ComputedNode&, engine::With<TitleRoot>> roots,
                 engine::Query<const ui::ComputedNode&, engine::With<MenuFront>> fronts,
                 engine::Query<const Diorama&, ui::UiTransform&, ui::Visibility&> boards) {
    const auto window = title_size(roots);
    if (!window) return;
    std::optional<float> front;
    if (const auto host = fronts.single()) front = logical_size(*host)->x;
    const Area area = free_area(*page, *window, front);
    const bool hidden = *page == Screen::Hangar || *page == Screen::MatchHistory;
    for (auto [board, transform, visibility] : boards) {
        transform.set_if_neq(diorama_fit(board, area, *window));
        // This also reveals boards that were spawned hidden, after their transform has been set in
        // the same pass.
        visibility.set_if_neq(hidden ? ui::Visibility::Hidden : ui::Visibility::Inherited);
    }
}

// An id or mode that does not parse counts as not random. The returned views point at string
// literals, so they outlive the call.
std::string_view preview_text(const zorv_server_api::Lobby& lobby) {
    const auto map = zorv_rules::wire::parse_map_choice(lobby.map.id);
    const auto mode = zorv_rules::wire::parse_mode_choice(lobby.mode);
    const bool random_map = map && map->is_random();
    const bool random_mode = mode && mode->is_random();
    if (random_map && random_mode) return "PREVIEW, RANDOM MAP AND MODE";
    if (random_map) return "PREVIEW, RANDOM MAP";
    if (random_mode) return "PREVIEW, RANDOM MODE";
    return "PREVIEW";
}

void show_preview_label(engine::Res<Screen> page, engine::Res<online::Online> online,
                        engine::Query<ui::Text&, ui::Visibility&, engine::With<PreviewLabel>> labels) {
    const auto* current = *page == Screen::Lobby ? online->current_lobby() : nullptr;
    const std::string_view shown = current ? preview_text(*current) : "PREVIEW";
    for (auto [label, visibility] : labels) {
        // Text is written only if it differs, so an unchanged label is not marked as changed every
        // frame. The resize covers labels with no span or several.
        if (label->spans.size() != 1 || label->spans[0].text != shown) {
            auto& text = label.write();
            text.spans.resize(1);
            text.spans[0].text = std::string(shown);
        }
        visibility.set_if_neq(current ? ui::Visibility::Visible : ui::Visibility::Hidden);
    }
}

// Of the scrollers at the top of the page, the one scrolled furthest counts. Offsets of 30 at the
// top and 90 elsewhere give 30; with none at the top the result is 0.
float scrolled_under_title(const scroll::MenuScrolled& scrolled) {
    float under = 0.0f;
    for (std::size_t s = 0; s < scrolled.offsets.size(); ++s)
        if (scrolled.at_top[s]) under = std::max(under, scrolled.offsets[s]);
    return under;
}

// Full strength at 0, half at 36 and gone from 72 on; negative scroll stays at full strength.
float caption_alpha(float scrolled) { return 1.0f - std::min(std::max(scrolled / 72.0f, 0.0f), 1.0f); }

void fade_title(engine::Res<scroll::MenuScrolled> scrolled,
                engine::Query<ui::Text&, ui::TextShadow&, engine::With<PageTitle>> captions) {
    const float alpha = caption_alpha(scrolled_under_title(*scrolled));
    for (auto [text, shadow] : captions) {
        const Color ink = CREAM_INK.with_alpha(alpha);
        if (!text->spans.empty() && text->spans[0].color != ink) text.write().spans[0].color = ink;
        ui::TextShadow faded = *shadow;
        // The shadow is scaled by the same alpha as the ink, so no dark outline remains once the
        // text has faded.
        faded.color = kShadowInk.with_alpha(0.85f * alpha);
        shadow.set_if_neq(faded);
    }
}

float idle_offset(float phase, float seconds) {
    // Time advances in twelfths of a second, which gives the bob a stepped look. With phase 0 at
    // 0.5 s, s is 1.1 and the sine 0.89, so the offset is -3; the negative half of the wave rests
    // at 0.
    const float s = std::floor(12.0f * seconds) / 12.0f * 2.2f;
    return -std::round(3.0f * std::max(std::sin(phase + s), 0.0f));
}

void idle_tanks(engine::Res<engine::Time> time, engine::Query<const Idle&, ui::UiTransform&> nodes) {
    const float seconds = time->elapsed_secs();
    for (auto [idle, transform] : nodes) {
        ui::UiTransform moved = *transform;
        // Replaces the whole translation, so a robot's place on the board must come from its node
        // box and not from its transform.
        moved.translation = {0.0f, idle_offset(idle.phase, seconds)};
        transform.set_if_neq(moved);
    }
}

}  // namespace zorv_game::screen::title
