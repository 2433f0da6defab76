// The roster and squads panels, the squad builder, the delete confirmation and the choice row.

#include <algorithm>

#include <fmt/format.h>

#include "engine/text_case.hpp"
#include "zorv_game/screen/account/cards.hpp"
#include "zorv_game/screen/account/form.hpp"
#include "zorv_game/screen/hangar/squads.hpp"
#include "screen/hud/nodes.hpp"
#include "zorv_game/screen/widgets/kit.hpp"
#include "zorv_game/screen/online/session.hpp"
#include "zorv_game/unicode.hpp"

namespace zorv_game::screen::hangar {

namespace ui = engine::ui;
namespace api = zorv_server_api;
using engine::layout::Align;
using engine::layout::FlexDirection;
using engine::layout::Justify;
using engine::layout::percent;
using engine::layout::px;
using engine::layout::Sides;
using hud::ButtonTone;
using hud::nodes::column;
using hud::nodes::row;

namespace {

ui::Node spread() {
    ui::Node n;
    n.width = percent(100);
    n.justify = Justify::SpaceBetween;
    n.align_items = Align::Center;
    return n;
}

// Returns a pointer into the record's own catalog, so it must not outlive the record or a change
// to that list. An id that is absent gives null, which the callers in the panels test before
// drawing.
const api::BotDefinition* find(const api::Hangar& record, std::string_view id) {
    const auto it = std::ranges::find(record.catalog, id, &api::BotDefinition::id);
    return it == record.catalog.end() ? nullptr : &*it;
}

void notice_line(engine::ChildSpawner& parent, const online::Online& online) {
    if (online.notice) text(parent, *online.notice, 12.0f, SALMON);
}

}  // namespace

// Puts any notice above the buttons, so a failure message appears next to the choice it concerns.
// While a request is running the confirm button is swapped for a dead one with the busy label,
// which prevents a second click from sending the action again. Cancel stays live throughout.
void Choice::spawn(engine::ChildSpawner& parent, const online::Online& online) const {
    notice_line(parent, online);
    ui::Node buttons = spread();
    buttons.margin.top = px(6);
    parent.spawn(buttons).with_children([&](engine::ChildSpawner& r) {
        hud::spawn_button(r, "CANCEL", std::nullopt, cancel, ButtonTone::Secondary, "ESC", 40.0f);
        if (online.in_flight > 0) hud::disabled_button(r, busy_label, 40.0f);
        else hud::spawn_button(r, label, std::nullopt, confirm, style, "RETURN", 40.0f);
    });
}

// Builds the roster from the record, filtered and sorted by the page state. Without a record it
// shows the loading text and stops, since everything below reads the catalog.
void bots_panel(engine::ChildSpawner& parent, const online::Online& online, const Hangar& page,
                const palette::ColorScheme& colours, const Sprites& sprites) {
    ui::Node layout = column(14);
    layout.width = px(290);
    layout.padding = Sides::all(px(20));
    hud::spawn_panel(parent, layout, PANEL_BEVEL).with_children([&](engine::ChildSpawner& panel) {
        if (!online.hangar) {
            text(panel, "LOADING...", 14.0f, SAGE_INK);
            return;
        }
        const api::Hangar& record = *online.hangar;
        panel.spawn(row(10)).with_children([&](engine::ChildSpawner& header) {
            text(header, fmt::format("{} OF {} OWNED", record.bots.size(), record.catalog.size()), 12.0f, SAGE_INK);
            if (page.draft) hud::chip(header, "PICKING A SQUAD", READY_GREEN);
        });
        std::optional<std::size_t> selected;
        // Clamps a selection that points past the end: with 5 entries, a stored 9 highlights entry
        // 4. The empty check comes first because size minus 1 would wrap round to a huge number on
        // an empty catalog.
        if (page.selected && !record.catalog.empty()) selected = std::min(*page.selected, record.catalog.size() - 1);
        // Set inside the child callback and read after it, so the message below depends on that
        // callback having run by then.
        bool any = false;
        ui::Node rows = column(8);
        rows.width = percent(100);
        panel.spawn(rows).with_children([&](engine::ChildSpawner& list) {
            // The sort yields catalog indices, not bots. The same index finds the definition, is
            // compared with the selection and goes into the row's action, so it must not be
            // replaced by the row's place on screen.
            for (const std::size_t i : page.sort.order(record)) {
                const api::BotDefinition& d = record.catalog[i];
                if (!passes(d, page.rating, page.rating_filter)) continue;
                any = true;
                // Counts instead of testing for presence, because a squad may hold the same bot
                // more than once. Without a draft the count is 0 and the row shows no squad mark.
                const std::size_t in_draft =
                    page.draft ? static_cast<std::size_t>(std::ranges::count(*page.draft, d.id)) : 0;
                // Comparing an empty optional with an index gives false, so no row is highlighted
                // when nothing is selected. A selected bot hidden by the filter leaves no
                // highlight either.
                bot_row(list, i, in_draft, d, api::owned(record, d.id), selected == i, colours, sprites);
            }
        });
        if (!any) text(panel, "NO BOTS MATCH THE FILTER.", 14.0f, SAGE_INK);
    });
}

// Serves both new and existing squads; whether the page holds an editing squad changes the
// wording, while the slots, the name field and the actions stay the same. The draft is read here
// and altered through the actions that the buttons carry.
void squad_builder(engine::ChildSpawner& parent, const api::Hangar& record, const std::vector<std::string>& draft,
                   const account::Form& form, const online::Online& online, const Hangar& page,
                   const Sprites& sprites) {
    const bool revising = page.editing_squad.has_value();
    const auto colours = colour_pair(form);
    ui::Node box = column(10);
    box.width = percent(100);
    box.padding = Sides::all(px(12));
    box.border = Sides::all(px(2));
    parent
        .spawn(box, ui::BackgroundColor{DARK_INK.with_alpha(0.3f)}, ui::BorderColor::all(GOLD_INK.with_alpha(0.6f)),
               ui::BorderRadius::all(4.0f))
        .with_children([&](engine::ChildSpawner& b) {
            text(b, revising ? "EDIT SQUAD" : "NEW SQUAD", 15.0f, CREAM_INK);
            account::field(b, "NAME (OPTIONAL)", form.squad_name, account::SQUAD_NAME, form.focus, false);
            // The name is trimmed first, so one made of spaces counts as blank and still brings up
            // the hint about what the squad will be called.
            if (unicode::trim(form.squad_name).empty())
                text(b,
                     revising ? std::string("Left blank, it keeps its name.")
                              : fmt::format("Left blank, it becomes {}.", next_squad_name(record.squads)),
                     12.0f, SAGE_INK);
            b.spawn(row(8)).with_children([&](engine::ChildSpawner& slots) {
                for (std::size_t i = 0; i < 3; ++i) {
                    // The bounds test comes before the lookup, so a draft of two bots leaves the
                    // third slot null. A null slot gets the faint border and its number, counted
                    // from 1.
                    const api::BotDefinition* d = i < draft.size() ? find(record, draft[i]) : nullptr;
                    ui::Node n;
                    n.width = px(64);
                    n.height = px(64);
                    n.border = Sides::all(px(2));
                    n.justify = Justify::Center;
                    n.align_items = Align::Center;
                    // Every slot is a button, filled or not, so the clear action can carry an
                    // index at or past the end of the draft. Its handler must allow for that.
                    slots
                        .spawn(n, ui::BackgroundColor{DARK_INK.with_alpha(0.5f)},
                               ui::BorderColor::all(d ? READY_GREEN.with_alpha(0.7f) : SAGE_INK.with_alpha(0.3f)),
                               ui::BorderRadius::all(4.0f), Button{}, Action::ClearDraftSlot(i))
                        .with_children([&](engine::ChildSpawner& slot) {
                            if (d) squad_portrait(slot, *d, colours, sprites, 56.0f);
                            else number(slot, fmt::format("{}", i + 1), 19.0f, SAGE_INK.with_alpha(0.5f));
                        });
                }
            });
            // The number of bots still needed. Capping the size at 3 keeps the unsigned
            // subtraction from wrapping: two bots leave 1, and a draft of four would leave 0. The
            // hint and the save button both follow from this value.
            const std::size_t r = 3 - std::min<std::size_t>(draft.size(), 3);
            text(b,
                 r == 1   ? std::string("Click 1 more bot at the right. Bots can repeat.")
                 : r == 0 ? std::string("Ready. Click a slot to empty it.")
                          : fmt::format("Click {} bots at the right. Bots can repeat.", r),
                 12.0f, SAGE_INK);
            notice_line(b, online);
            b.spawn(spread()).with_children([&](engine::ChildSpawner& buttons) {
                hud::spawn_button(buttons, "CANCEL", std::nullopt, Action::CancelSquad(), ButtonTone::Secondary, "ESC",
                                  36.0f);
                const std::string_view save = revising ? "SAVE SQUAD" : "CREATE SQUAD";
                // A running request is tested before completeness, so a full draft cannot be
                // submitted again while its save is under way. After that, a live button requires
                // all three slots to be counted as filled.
                if (online.in_flight > 0) hud::disabled_button(buttons, revising ? "SAVING..." : "CREATING...", 36.0f);
                else if (r == 0)
                    hud::spawn_button(buttons, save, std::nullopt, Action::CreateSquad(), ButtonTone::Primary, "RETURN",
                                      36.0f);
                else hud::disabled_button(buttons, save, 36.0f);
            });
        });
}

// Shows the squad list in one of three states: plain, editing or building. An open draft wins over
// the editing flag, so the builder and the per-squad buttons do not appear together, and the flag
// takes effect again once the draft is gone.
void squads_panel(engine::ChildSpawner& parent, const api::Hangar& record, const account::Form& form,
                  const online::Online& online, const Hangar& page, const Sprites& sprites) {
    const bool building = page.draft.has_value();
    const bool editing = page.editing_squads && !building;
    // Two squads are the minimum for deleting, so the last one cannot be removed from here. The
    // same flag governs changing the default, which needs another squad to move to.
    const bool deletable = record.squads.size() >= 2;
    const auto colours = colour_pair(form);
    ui::Node layout = column(12);
    layout.width = percent(100);
    layout.padding = Sides::all(px(20));
    hud::spawn_panel(parent, layout, PANEL_BEVEL).with_children([&](engine::ChildSpawner& panel) {
        panel.spawn(spread()).with_children([&](engine::ChildSpawner& header) {
            // The header row is spawned even while building; it just loses its button, leaving
            // CANCEL in the builder as the way out.
            if (!building)
                hud::spawn_button(header, editing ? "DONE" : "EDIT", std::nullopt, Action::EditSquads(),
                                  editing ? ButtonTone::Primary : ButtonTone::Secondary, std::nullopt, 28.0f);
        });
        if (editing)
            panel.spawn(row(8)).with_children([&](engine::ChildSpawner& modes) {
                if (deletable)
                    hud::spawn_button(modes, "CHANGE DEFAULT", std::nullopt, Action::ChangeDefault(),
                                      page.choosing_default ? ButtonTone::Primary : ButtonTone::Secondary,
                                      std::nullopt, 28.0f);
                hud::spawn_button(modes, "NEW SQUAD", std::nullopt, Action::NewSquad(), ButtonTone::Secondary,
                                  std::nullopt, 28.0f);
            });
        // The draft may be dereferenced here because building is true exactly when it holds a
        // value.
        if (building) squad_builder(panel, record, *page.draft, form, online, page, sprites);
        // The position in the record's squad list is what the edit, delete and default actions
        // carry, so these indices hold only as long as that list keeps its order.
        for (std::size_t i = 0; i < record.squads.size(); ++i) {
            const api::Squad& squad = record.squads[i];
            ui::Node line = row(10);
            line.padding = Sides::axes(px(10), px(6));
            panel.spawn(line, ui::BackgroundColor{DARK_INK.with_alpha(0.45f)})
                .with_children([&](engine::ChildSpawner& r) {
                    ui::Node words = column(4);
                    words.grow = 1.0f;
                    words.align_items = Align::Start;
                    r.spawn(words).with_children([&](engine::ChildSpawner& w) {
                        text(w, engine::text::to_upper(squad.name), 16.0f, CREAM_INK);
                        if (squad.default_) hud::chip(w, "DEFAULT", GOLD_INK);
                        // Choosing a default hides the edit and delete buttons; each squad that is
                        // not yet the default gets MAKE DEFAULT at the end of its line instead.
                        if (editing && !page.choosing_default)
                            w.spawn(row(6)).with_children([&](engine::ChildSpawner& buttons) {
                                hud::spawn_button(buttons, "EDIT", std::nullopt, Action::ReviseSquad(i),
                                                  ButtonTone::Secondary, std::nullopt, 26.0f);
                                // The disabled button holds the place, so a lone squad shows that
                                // deleting exists but is not available.
                                if (deletable)
                                    hud::spawn_button(buttons, "DELETE", std::nullopt, Action::DeleteSquad(i),
                                                      ButtonTone::Danger, std::nullopt, 26.0f);
                                else hud::disabled_button(buttons, "DELETE", 26.0f);
                            });
                    });
                    // Ids are drawn one by one in the squad's order, so a repeated bot appears
                    // twice, and an id without a catalog entry is skipped without leaving a gap.
                    for (const std::string& id : squad.botDefinitionIds)
                        if (const api::BotDefinition* d = find(record, id)) squad_portrait(r, *d, colours, sprites, 44.0f);
                    if (editing && page.choosing_default && !squad.default_)
                        hud::spawn_button(r, "MAKE DEFAULT", std::nullopt, Action::MakeDefault(i), ButtonTone::Primary,
                                          std::nullopt, 28.0f);
                });
        }
    });
}

// Shows the name and robots of the squad at stake before the choice, so the player can tell which
// one is about to go. The portraits are drawn unlocked without checking ownership, and ids without
// a catalog entry are left out.
void delete_confirmation(engine::ChildSpawner& panel, const api::Squad& squad, const api::Hangar& record,
                         const online::Online& online, const palette::ColorScheme& colours, const Sprites& sprites) {
    text(panel, "DELETE THIS SQUAD?", 14.0f, GOLD_INK);
    text(panel, engine::text::to_upper(squad.name), 23.0f, CREAM_INK);
    panel.spawn(row(10)).with_children([&](engine::ChildSpawner& bots) {
        for (const std::string& id : squad.botDefinitionIds)
            if (const api::BotDefinition* d = find(record, id)) portrait(bots, *d, colours, sprites, 56.0f, false);
    });
    // The sentence about a new default appears only when the squad being deleted is the current
    // default.
    text(panel,
         squad.default_ ? "Its bots stay yours. Your oldest other squad becomes the default." : "Its bots stay yours.",
         13.0f, SAGE_INK);
    // The fields go in by position: cancel, confirm, label, busy label, style. Swapping the first
    // two would make CANCEL delete the squad. Spawning the choice also prints any notice, so this
    // panel adds none of its own.
    Choice{Action::CancelDelete(), Action::ConfirmDelete(), "DELETE", "DELETING...", ButtonTone::Danger}.spawn(panel,
                                                                                                            online);
}

}  // namespace zorv_game::screen::hangar
