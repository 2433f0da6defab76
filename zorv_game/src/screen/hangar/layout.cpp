// The hangar card: its bar, columns and overlay.

#include "zorv_game/screen/hangar/layout.hpp"

#include <algorithm>
#include <functional>

#include "screen/hud/nodes.hpp"
#include "zorv_game/screen/account/form.hpp"
#include "zorv_game/screen/hangar/celebration.hpp"
#include "zorv_game/screen/hangar/details.hpp"
#include "zorv_game/screen/hangar/profile.hpp"
#include "zorv_game/screen/hangar/shop.hpp"
#include "zorv_game/screen/hangar/squads.hpp"
#include "zorv_game/screen/widgets/controls.hpp"
#include "zorv_game/screen/widgets/kit.hpp"
#include "zorv_game/screen/online/session.hpp"
#include "zorv_game/screen/widgets/scroll.hpp"
#include "zorv_game/screen/widgets/tabs.hpp"

namespace zorv_game::screen::hangar {

namespace ui = engine::ui;
namespace api = zorv_server_api;
using engine::layout::Align;
using engine::layout::FlexDirection;
using engine::layout::Justify;
using engine::layout::percent;
using engine::layout::PositionType;
using engine::layout::px;
using engine::layout::Sides;
using hud::nodes::column;
using hud::nodes::row;

namespace {

constexpr Color SCRIM{0.035f, 0.1f, 0.09f, 0.78f};

// How wide a column is; the content's own width when none.
struct ColumnWidth {
    // Ignored in effect when both fields are left alone: the column then neither takes a set width
    // nor grows, which is how the roster is laid out.
    std::optional<float> fixed{};
    bool grows = false;
};

// A scrolling column of the slot holding one panel node, which the builder fills. The card's
// header stands above the columns, so the panels start at the columns' top.
void scrolling_column(engine::ChildSpawner& parent, std::uint8_t slot, ColumnWidth width,
                      const std::function<void(engine::ChildSpawner&)>& fill) {
    // A growing column gets a zero minimum width so it can also shrink below its content, while
    // any other column refuses to shrink and keeps its width when the card is narrow.
    ui::Node col;
    if (width.fixed) col.width = px(*width.fixed);
    if (width.grows) {
        col.grow = 1.0f;
        col.min_width = px(0);
    } else {
        col.shrink = 0.0f;
    }
    scroll::scroll_column(parent, slot, col, ui::Node{}, fill, 0.0f);
}

// A linear search that returns a pointer into the range, or null when no element has the id. The
// pointer is good only while the range is neither changed nor destroyed.
template <class Range, class Id>
auto* by_id(const Range& items, const std::string& id, Id field) {
    const auto it = std::ranges::find(items, id, field);
    return it == items.end() ? nullptr : &*it;
}

// The first overlay that applies, in precedence; a stale id shows nothing.
void overlay(engine::ChildSpawner& card, const api::Hangar& record, const account::Form& form,
             const online::Online& online, const Hangar& page, const Sprites& sprites) {
    const auto colours = colour_pair(form);
    // Stays empty unless an overlay applies and its id is found. The builders assigned to it hold
    // references to locals of this function, such as colours, so they have to run before it
    // returns.
    std::function<void(engine::ChildSpawner&)> fill;
    // The branch is chosen by what is set on the page, before the id is looked up. A celebration
    // whose bot is missing from the catalogue therefore shows nothing, even when a purchase is set
    // as well.
    if (page.celebration) {
        if (const auto* d = by_id(record.catalog, page.celebration->definition_id, &api::BotDefinition::id))
            fill = [&, d](engine::ChildSpawner& p) { celebration(p, *d, *page.celebration, colours, sprites); };
    } else if (page.purchase) {
        if (const auto* d = by_id(record.catalog, *page.purchase, &api::BotDefinition::id))
            fill = [&, d](engine::ChildSpawner& p) { confirmation(p, *d, online, colours, sprites); };
    } else if (page.deleting_squad) {
        if (const auto* s = by_id(record.squads, *page.deleting_squad, &api::Squad::id))
            fill = [&, s](engine::ChildSpawner& p) { delete_confirmation(p, *s, record, online, colours, sprites); };
    }
    if (!fill) return;
    ui::Node scrim;
    // Absolute position takes the scrim out of the card's column, so it covers the whole card
    // without moving the header or the columns.
    scrim.position = PositionType::Absolute;
    scrim.width = percent(100);
    scrim.height = percent(100);
    scrim.justify = Justify::Center;
    scrim.align_items = Align::Center;
    card.spawn(scrim, ui::BackgroundColor{SCRIM}).with_children([&](engine::ChildSpawner& s) {
        ui::Node layout = column(14);
        layout.width = px(480);
        layout.padding = Sides::all(px(24));
        layout.align_items = Align::Center;
        hud::spawn_panel(s, layout, PANEL_BEVEL).with_children(fill);
    });
}

}  // namespace

// Gives the turn that hangar_card expects: 0 slides in from the right, 1 from the left and 2 not
// at all. Going from SQUADS back to BOTS gives 1, and BOTS to PILOT gives 0. The first build, with
// no earlier state, and a rebuild of the same page both give 2. The comparison relies on Page
// being declared in the order of the tabs.
std::uint8_t slide_direction(const Hangar* before, const Hangar& now) {
    if (!before || before->page == now.page) return 2;
    return now.page < before->page ? 1 : 0;  // the tabs read BOTS, PILOT, SQUADS
}

// Also true when there is no earlier state or nothing is selected now, not only when the two
// selections differ.
bool selection_changed(const Hangar* before, const Hangar& now) {
    return !before || !now.selected || before->selected != now.selected;
}

void hangar_bar(engine::ChildSpawner& parent, const Hangar& page, const Sprites& sprites) {
    std::vector<tabs::PageTab> shown;
    constexpr std::array<std::string_view, 3> LABELS{"BOTS", "PILOT", "SQUADS"};
    for (std::size_t i = 0; i < LABELS.size(); ++i) {
        // The position in LABELS is cast straight to a Page, so the labels must stay in the order
        // of the enum or a tab would open another page than it names.
        const auto tab = static_cast<Page>(i);
        shown.push_back({.action = Action::HangarPage(tab), .label = std::string(LABELS[i]), .selected = page.page == tab});
    }
    tabs::page_tabs(parent, shown);
    // The sort and filter controls act on the roster, so they appear just where hangar_columns
    // spawns it: on the bots page, and on the squads page while a draft is open. The two
    // conditions have to change together.
    if (page.page != Page::Bots && !(page.page == Page::Squads && page.draft)) return;
    ui::Node controls = row(10);
    controls.margin.left = px(14);
    controls.row_gap = px(10);
    parent.spawn(controls).with_children([&](engine::ChildSpawner& r) {
        menu_control(r, page, Menu::Sort, sprites);
        menu_control(r, page, Menu::Filter, sprites);
    });
}

// Chooses the columns for the current page. The number given to each is its scroll slot: the
// roster uses 0 on both pages that show it, the details use 2 and the squads 1, so two columns
// shown side by side have different slots.
void hangar_columns(engine::ChildSpawner& parent, const account::Form& form, const online::Online& online,
                    const Hangar& page, const Sprites& sprites, bool selection_changed) {
    const auto colours = colour_pair(form);
    // Two pages share this builder, so the roster looks the same when browsing bots and when
    // filling a squad draft.
    const auto roster = [&](engine::ChildSpawner& p) { bots_panel(p, online, page, colours, sprites); };
    switch (page.page) {
        case Page::Bots:
            scrolling_column(parent, 0, {}, roster);
            // The details need the hangar record, so until it is there the roster stands alone.
            if (online.hangar)
                scrolling_column(parent, 2, {.grows = true}, [&](engine::ChildSpawner& p) {
                    details_panel(p, *online.hangar, online, colours, page, sprites, selection_changed);
                });
            break;
        case Page::Pilot:
            scrolling_column(parent, 0, {.fixed = 520.0f}, [&](engine::ChildSpawner& p) {
                profile_panel(p, form, online, sprites, !page.draft);
            });
            break;
        case Page::Squads:
            scrolling_column(parent, 1, {.fixed = 520.0f}, [&](engine::ChildSpawner& p) {
                // Here the column is spawned even without a record and merely stays empty, which
                // keeps its fixed width reserved.
                if (online.hangar) squads_panel(p, *online.hangar, form, online, page, sprites);
            });
            // Spawned after the squads column, so the roster stands to its right while a draft is
            // being edited.
            if (page.draft) scrolling_column(parent, 0, {}, roster);
            break;
    }
}

// Stacks the header over the columns and then adds the overlay. The caller supplies
// selection_changed and page_turn, which decide only the slides and not what is shown.
void hangar_card(engine::ChildSpawner& parent, const account::Form& form, const online::Online& online,
                 const Hangar& page, const Sprites& sprites, bool selection_changed, std::uint8_t page_turn) {
    ui::Node layout = column(16);
    layout.width = percent(100);
    layout.height = percent(100);
    layout.max_width = px(1320);
    parent.spawn(layout).with_children([&](engine::ChildSpawner& card) {
        ui::Node header;
        header.padding.top = px(128);
        // The header keeps its height when the window is short; the columns below give way
        // instead.
        header.shrink = 0.0f;
        card.spawn(header).with_children([&](engine::ChildSpawner& h) {
            h.spawn(row(10)).with_children([&](engine::ChildSpawner& bar) {
                hud::spawn_button(bar, "BACK", std::nullopt, Action::ExitToMenu(), hud::ButtonTone::Secondary, "ESC",
                                  36.0f);
                hangar_bar(bar, page, sprites);
            });
        });
        ui::Node columns = row(16);
        columns.align_items = Align::Stretch;
        columns.width = percent(100);
        columns.grow = 1.0f;
        // With growth and a zero minimum height the row takes just the space left under the
        // header, so tall panels scroll inside their columns instead of stretching the card.
        columns.min_height = px(0);
        auto spawned = card.spawn(columns);
        // The slide goes on the row of columns alone, so the header stays still while the page
        // turns. Any value from 2 up means no slide.
        if (page_turn < 2) spawned.insert(SlideIn{.from_left = page_turn == 1});
        spawned.with_children([&](engine::ChildSpawner& c) {
            hangar_columns(c, form, online, page, sprites, selection_changed);
        });
        // Spawned last, as a sibling of the header and columns, so that it lies over both. It
        // needs the record to resolve its ids and is skipped without one.
        if (online.hangar) overlay(card, *online.hangar, form, online, page, sprites);
    });
}

}  // namespace zorv_game::screen::hangar
