/*
 * Spawns the small pieces that screens are made of (texts, icons, layered figures, star rows,
 * icon-number cells) as children of a spawner the caller passes in. The text functions all end in
 * spawn_text, which adds one pixel to the size; line_text and wrapped_text first shrink the size
 * to suit a width. The rows are built from the same icon and number calls, and nothing is
 * remembered between calls.
 */
#include "zorv_game/screen/widgets/kit.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "engine/assets.hpp"
#include "engine/check.hpp"
#include "engine/fonts.hpp"
#include "engine/text.hpp"
#include "engine/text_case.hpp"
#include "engine/ui_plugin.hpp"
#include "zorv_game/screen/pictures/figure_art.hpp"
#include "zorv_game/unicode.hpp"

namespace zorv_game::screen {
namespace ui = engine::ui;
using engine::layout::px;

namespace {

// The size drawn is one above the size asked for, so fitted has to leave room for that pixel.
void spawn_text(engine::ChildSpawner& parent, std::string label, float size, Color colour, ui::FontId font,
                bool wrap = true) {
    ui::Text t = ui::Text::plain(std::move(label), size + 1.0f, colour, font);
    t.wrap = wrap;
    parent.spawn(ui::Node{}, std::move(t));
}

// The requested size shrunk until n characters, each 0.6 of the size wide, fit the width, and
// never below 8. A NaN operand drops out of the min and max, as fmin and fmax have it.
float fitted(float size, float width, std::size_t characters) {
    // An empty label has nothing to fit and would divide by zero below, so its size comes back as
    // asked, without the floor of 8.
    if (characters == 0) return size;
    // The 1 taken off pays for the pixel spawn_text adds: 10 characters in a width of 120 give 120
    // / 6 - 1 = 19, drawn at 20, and 10 * 0.6 * 20 is 120 again.
    const float fit = std::floor(width / (0.6f * static_cast<float>(characters)) - 1.0f);
    // The floor beats the fit, so a long label can still overrun: 40 characters in 120 fit at 4
    // but are set at 8.
    return std::fmax(std::fmin(size, fit), 8.0f);
}

// Counts code points rather than bytes, so accented letters weigh the same as plain ones. A label
// of white space alone gives 0, which fitted treats as empty.
std::size_t longest_word(std::string_view label) {
    std::size_t longest = 0, run = 0;
    for (const char32_t c : engine::text::decode_utf8(label)) {
        run = unicode::white_space(c) ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

ui::Node row(float gap) {
    ui::Node n;
    n.direction = engine::layout::FlexDirection::Row;
    n.align_items = engine::layout::Align::Center;
    n.column_gap = px(gap);
    return n;
}

}  // namespace

void add_mono_font(engine::Assets<engine::Font>& fonts) {
    const auto bytes = engine::fonts::departure_mono();
    const auto handle = fonts.add(engine::Font{"Departure Mono", std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
    // Texts name this font by the constant MONO_FONT, not by the handle, so the two must agree.
    engine::ensure(ui::font_id(handle) == MONO_FONT, "a UUID font id is always valid");
}

void text(engine::ChildSpawner& parent, std::string_view label, float size, Color colour) {
    spawn_text(parent, std::string(label), size, colour, DISPLAY_FONT);
}

void number(engine::ChildSpawner& parent, std::string_view label, float size, Color colour) {
    spawn_text(parent, std::string(label), size, colour, MONO_FONT);
}

void line_text(engine::ChildSpawner& parent, std::string label, float size, float width, Color colour) {
    const float fit = fitted(size, width, engine::text::decode_utf8(label).size());
    spawn_text(parent, std::move(label), fit, colour, DISPLAY_FONT, false);
}

// Lines may break between words, so the longest word alone decides the size: "GO FORWARD" is
// fitted as 7 characters, where line_text would count 10.
void wrapped_text(engine::ChildSpawner& parent, std::string label, float size, float width, Color colour) {
    const float fit = fitted(size, width, longest_word(label));
    spawn_text(parent, std::move(label), fit, colour, DISPLAY_FONT);
}

void icon(engine::ChildSpawner& parent, ui::ImageId image, float size) {
    ui::Node n;
    n.width = px(size);
    n.height = px(size);
    // Keeps a crowded flex row from squeezing the icon.
    n.shrink = 0.0f;
    parent.spawn(n, ui::ImageNode{image});
}

void sprite(engine::ChildSpawner& parent, const Sprites& sprites, zorv_rules::rules::Kind kind,
            const ColorScheme& scheme, float size, Highlight look) {
    const RobotArt art = robot_art(FigureLook{static_cast<std::uint8_t>(kind), scheme, 1.0f, look}, sprites);
    ui::Node n;
    n.width = px(size);
    n.height = px(size);
    n.shrink = 0.0f;
    parent.spawn(n, art.body).with_children([&](engine::ChildSpawner& layers) {
        layers.spawn(art.accent.node, art.accent.image);
    });
}

// Lowers each word after its first code point, which is kept as it stands: "IRON GOLEM" gives
// "Iron Golem", but "iron" stays "iron". Words end at the space character alone, and repeated
// spaces survive because an empty word still gets its space.
std::string title_case(std::string_view label) {
    std::string out;
    out.reserve(label.size());
    for (std::size_t start = 0;;) {
        const std::size_t space = label.find(' ', start);
        const auto points = engine::text::decode_utf8(label.substr(start, space - start));
        if (!points.empty()) {
            out += engine::text::encode_utf8(std::span(points).first(1));
            out += engine::text::to_lower(engine::text::encode_utf8(std::span(points).subspan(1)));
        }
        // Leaving before the space is added keeps the last word from gaining one.
        if (space == std::string_view::npos) break;
        out += ' ';
        start = space + 1;
    }
    return out;
}

// The rating is in whole stars, unlike the half-star counts a slider holds. A rating of 2.5 gives
// levels 2, 2, 1, 0, 0 for i from 0 to 4.
ui::ImageId star_image(const Sprites& sprites, double rating, int i) {
    const double left = rating - i;
    const std::size_t level = left >= 1.0 ? 2 : left >= 0.5 ? 1 : 0;
    return sprites.icons.stars[level];
}

void spawn_star_row(engine::ChildSpawner& parent, const Sprites& sprites, double rating, float star_size, float gap) {
    parent.spawn(row(gap)).with_children([&](engine::ChildSpawner& stars) {
        for (int i = 0; i < 5; ++i) icon(stars, star_image(sprites, rating, i), star_size);
    });
}

void spawn_icon_number(engine::ChildSpawner& parent, const Sprites& sprites, std::int32_t health, std::int32_t move,
                       std::int32_t damage) {
    const std::pair<ui::ImageId, std::int32_t> stats[] = {
        {sprites.icons.health, health}, {sprites.icons.move, move}, {sprites.icons.attack, damage}};
    parent.spawn(row(10.0f)).with_children([&](engine::ChildSpawner& cells) {
        for (const auto& [image, value] : stats) {
            // A stat of zero or less gets no cell; if all three are skipped, the empty row is
            // still spawned.
            if (value <= 0) continue;
            cells.spawn(row(4.0f)).with_children([&](engine::ChildSpawner& cell) {
                icon(cell, image, 13.0f);
                number(cell, fmt::format("{}", value), 13.0f, CREAM_INK);
            });
        }
    });
}

}  // namespace zorv_game::screen
