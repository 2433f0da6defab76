/*
 * Runs the two online countdowns of the HUD and measures the order strip. ready_button spawns the
 * button with four bare edge nodes, and drain_ready_stroke later sizes those edges from the time
 * left, using stroke_for. tick_turn_clock does the same for pills marked TurnClock, which must
 * already have been spawned. Both read time through WallClock and write a component only when its
 * value changes.
 */
#include "zorv_game/screen/hud/clock.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <fmt/format.h>

#include "zorv_game/screen/widgets/controls.hpp"

namespace zorv_game::screen::hud {
namespace ui = engine::ui;
using engine::layout::percent;
using engine::layout::px;
using engine::layout::Sides;

double system_seconds() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    // A clock set before the epoch reads as 0 instead of a negative time.
    if (since.count() < 0) return 0.0;
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(since);
    // The fraction is taken apart from the whole seconds, so 12.5 s becomes 12 plus 500000000 /
    // 1e9.
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since - whole);
    return static_cast<double>(whole.count()) + static_cast<double>(nanos.count()) / 1e9;
}

// The player counts as waiting as soon as a ready is listed for them, has been sent or is still
// pending. Checking all three keeps the button from being offered again while the request is on
// its way.
bool waiting(const State& state) {
    if (!state.online) return false;
    const online::OnlineMatch& o = *state.online;
    const auto ready = [](const online::MatchJob& job) { return job.variant == online::MatchJob::Ready; };
    return std::ranges::find(o.ready, o.me) != o.ready.end() || (o.sent && ready(*o.sent)) ||
           std::ranges::any_of(o.pending, ready);
}

void ready_button(engine::ChildSpawner& parent, const State& state) {
    const bool wait = waiting(state);
    ui::Node container;
    container.width = px(READY_WIDTH);
    container.height = px(READY_HEIGHT);
    parent.spawn(container).with_children([&](engine::ChildSpawner& inside) {
        ui::Node face;
        face.width = percent(100);
        face.height = percent(100);
        face.border = Sides::all(px(2));
        face.column_gap = px(8);
        face.justify = engine::layout::Justify::Center;
        face.align_items = engine::layout::Align::Center;
        auto made = inside.spawn(face, ui::BackgroundColor{wait ? MOSS_GREEN.with_alpha(0.5f) : TONES[0].fill}, PANEL_BEVEL,
                                 ui::BorderRadius::all(3.0f));
        // While waiting, the face gets neither Button nor Action, so it looks similar but cannot
        // send a second ready.
        if (!wait) made.insert(Button{}, Action::Ready());
        made.with_children([&](engine::ChildSpawner& label) {
            label.spawn(ui::Node{}, ui::Text::plain(wait ? "WAITING..." : "READY", 19.0f, wait ? SAGE_INK : CREAM_INK, DISPLAY_FONT));
            if (!wait) keycap(label, "RETURN");
        });
        // The edges are spawned without a size and take their shape from drain_ready_stroke.
        // Offline there is no wait to time, so none are made.
        if (!state.online) return;
        ui::Node edge;
        edge.position = engine::layout::PositionType::Absolute;
        for (std::uint8_t side = 0; side < 4; ++side) inside.spawn(edge, ReadyEdge{side}, ui::BackgroundColor{GOLD_INK});
    });
}

// Spreads a share of the button's outline over its sides in the order top, right, bottom, left,
// each taking what it can and passing on the rest. A fraction of 0.5 is exactly width plus height,
// so top and right are full and the others are 0. Values outside 0 to 1 are clamped.
Stroke stroke_for(float fraction) {
    const float length = std::min(std::max(fraction, 0.0f), 1.0f) * 2.0f * (READY_WIDTH + READY_HEIGHT);
    Stroke s;
    s.top = std::min(std::max(length, 0.0f), READY_WIDTH);
    float rest = length - s.top;
    s.right = std::min(std::max(rest, 0.0f), READY_HEIGHT);
    rest -= s.right;
    s.bottom = std::min(std::max(rest, 0.0f), READY_WIDTH);
    rest -= s.bottom;
    s.left = std::min(std::max(rest, 0.0f), READY_HEIGHT);
    return s;
}

namespace {

struct Look {
    Color text, fill, border;
};
constexpr Look NORMAL{CREAM_INK, DARK_INK.with_alpha(0.4f), SAGE_INK.with_alpha(0.6f)};
constexpr Look WARNING{DARK_INK, SALMON, SALMON};

}  // namespace

void tick_turn_clock(engine::Res<State> state, engine::Res<WallClock> clock,
                     engine::Query<ui::Node&, ui::Text&, ui::BackgroundColor&, ui::BorderColor&, engine::With<TurnClock>> clocks) {
    const auto& online = state->online;
    // The deadline counts only while its version equals the match's current one, so a deadline
    // from an earlier version is not shown.
    const bool shows = online && online->turn_deadline && online->turn_version == online->version &&
                       state->match.phase == rules::Phase::Command;
    const double left = shows ? std::max(*online->turn_deadline - clock->now(), 0.0) : 0.0;
    // Rounding up means "0 s" appears only once the time is gone. With 4.2 s left it reads "5 s"
    // in warning colours; with 5.1 s it reads "6 s" in normal ones.
    const std::string label = fmt::format("{} s", static_cast<long long>(std::ceil(left)));
    const Look& look = left <= 5.0 ? WARNING : NORMAL;
    for (auto [node, text, fill, border] : clocks) {
        ui::Node shown = *node;
        shown.display = shows ? engine::layout::Display::Flex : engine::layout::Display::None;
        node.set_if_neq(shown);
        if (!shows) continue;
        ui::Text wanted = *text;
        // The first span is written below, so one must exist even if the text was spawned empty.
        if (wanted.spans.empty()) wanted.spans.push_back(ui::TextSpan{"", MONO_FONT, 14.0f, look.text});
        wanted.spans.front().text = label;
        wanted.spans.front().color = look.text;
        text.set_if_neq(std::move(wanted));
        fill.set_if_neq(ui::BackgroundColor{look.fill});
        border.set_if_neq(ui::BorderColor::all(look.border));
    }
}

void drain_ready_stroke(engine::Res<State> state, engine::Res<WallClock> clock,
                        engine::Query<const ReadyEdge&, ui::Node&> edges) {
    const auto& online = state->online;
    if (!online || !online->wait_started) return;
    // The stroke stays full when there is no act deadline or it does not lie after the start,
    // which also avoids dividing by zero. With a start of 100, a deadline of 130 and a time of
    // 115, the fraction is 15 / 30 = 0.5.
    float fraction = 1.0f;
    if (online->act_deadline && *online->act_deadline > *online->wait_started)
        fraction = static_cast<float>((*online->act_deadline - clock->now()) / (*online->act_deadline - *online->wait_started));
    const Stroke s = stroke_for(fraction);
    struct Place {
        float left, top, width, height;
    };
    // Listed in the order of ReadyEdge::side. Bottom is anchored at its right end and left at its
    // lower end, so the line runs clockwise from the top left corner and its far end draws back as
    // time passes.
    const Place places[] = {{0.0f, 0.0f, s.top, 3.0f},
                            {READY_WIDTH - 3.0f, 0.0f, 3.0f, s.right},
                            {READY_WIDTH - s.bottom, READY_HEIGHT - 3.0f, s.bottom, 3.0f},
                            {0.0f, READY_HEIGHT - s.left, 3.0f, s.left}};
    for (auto [edge, node] : edges) {
        const Place& p = places[edge.side & 3];
        ui::Node placed = *node;
        placed.inset.left = px(p.left);
        placed.inset.top = px(p.top);
        placed.width = px(p.width);
        placed.height = px(p.height);
        node.set_if_neq(placed);
    }
}

void measure_strip(engine::ResMut<StripWidth> width, engine::Query<const ui::ComputedNode&, engine::With<OrderPanel>> strips) {
    const ui::ComputedNode* strip = strips.single();
    // Without a strip to measure, the last width is kept.
    if (strip == nullptr) return;
    // The scale factor turns the computed size into layout pixels before 28 is taken off: 856 at
    // an inverse scale of 0.5 gives 428 - 28 = 400.
    float inner = strip->size.x * strip->inverse_scale_factor - 28.0f;
    if (!(inner > 0.0f)) inner = 0.0f;  // negative or NaN
    // Small changes are ignored so the resource is not marked as changed for them: from 400, a
    // width of 403 is skipped and 404 is stored.
    if (std::fabs(inner - width->value) >= 4.0f) width.write().value = inner;
}

}  // namespace zorv_game::screen::hud
