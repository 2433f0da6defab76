// The link badge: status labels and lamps, where it is built, the menu pages' handle and
// coins, and rebuilding only when its snapshot changes. UI components are inspected, not
// pixels.

#include "zorv_game/screen/online/link.hpp"

#include <gtest/gtest.h>

#include "engine/app.hpp"
#include "zorv_game/screen/core/action.hpp"

namespace zorv_game::screen::online {
namespace {

namespace ui = engine::ui;
using net::live::LinkStatus;
using title::Screen;

// The lamp colours are written out here and not taken from the badge's header, so a change of
// colour in the badge has to be made here as well.
constexpr ui::Color kAmber{0.945f, 0.745f, 0.373f, 1.0f};
constexpr ui::Color kGreen{0.635f, 0.859f, 0.486f, 1.0f};
constexpr ui::Color kRed{0.93f, 0.55f, 0.5f, 1.0f};

// A healthy link has no label, whatever number connected() carries, and looks the same as having
// no link at all: green and silent. The reconnecting label includes its count, so 3 gives
// "RECONNECTING (3)".
TEST(LinkLook, ByStatus) {
    struct Case { std::optional<LinkStatus> status; std::optional<std::string> label; ui::Color colour; };
    const Case kCases[] = {
        {LinkStatus::connecting(), "CONNECTING", kAmber},
        {LinkStatus::connected(0), std::nullopt, kGreen},
        {LinkStatus::connected(812), std::nullopt, kGreen},
        {LinkStatus::stalled(), "NO REPLY", kAmber},
        {LinkStatus::reconnecting(3), "RECONNECTING (3)", kRed},
        {LinkStatus::stopped(), "DISCONNECTED", kRed},
        {std::nullopt, std::nullopt, kGreen},
    };
    for (const auto& c : kCases) {
        const LinkLook look = link_look(c.status);
        EXPECT_EQ(look.label, c.label) << (c.label ? *c.label : "none");
        EXPECT_EQ(look.colour, c.colour) << (c.label ? *c.label : "none");
    }
}

// Carries the badge's root entity from the startup systems to the test, which has no other handle
// on it.
struct RootSeen {
    engine::Entity root{};
};

// With several roots the last one visited would win, but this runs at startup, when just the one
// from spawn_indicator is there. A root added later by a test is not recorded.
void record_root(engine::Query<engine::Entity, engine::With<LinkIndicator>> roots, engine::ResMut<RootSeen> seen) {
    for (engine::Entity e : roots) seen->root = e;
}

// A small app with the badge's own systems and hand-set state. Changes made through the helpers
// show on the badge after the next app.update(), and the first update also runs the startup
// systems that create the root.
struct BadgeApp {
    engine::App app;
    // Each cell is shared with the link made from it, so a test can change the status of a link
    // already in place by writing to the cell.
    std::shared_ptr<net::live::StatusCell> lobby_status = std::make_shared<net::live::StatusCell>();
    std::shared_ptr<net::live::StatusCell> match_status = std::make_shared<net::live::StatusCell>();

    explicit BadgeApp(Screen page) {
        auto t = Online::for_tests();
        app.insert_resource(std::move(t.online));
        app.insert_resource(page);
        app.init_resource<RootSeen>();
        // Chained because record_root has to find the root that spawn_indicator creates.
        app.add_systems(engine::Startup, engine::chain(spawn_indicator, record_root));
        // Without the Sprites resource show_link doesn't run, so a test that wants a badge must
        // call with_sprites() before the update.
        app.add_systems(engine::Update, engine::system(show_link).run_if(engine::resource_exists<Sprites>()));
    }
    engine::World& world() { return app.world(); }
    Online& online() { return *world().resource_mut<Online>(); }
    void show(Screen page) { *world().resource_mut<Screen>() = page; }
    void with_sprites() { app.insert_resource(Sprites{}); }
    void set(std::shared_ptr<net::live::StatusCell>& cell, LinkStatus status) { net::live::set(*cell, status); }
    void hold_lobby_link(LinkStatus s) {
        set(lobby_status, s);
        online().lobby_link = net::live::LiveLink::with_status(lobby_status);
    }
    void hold_match_link(LinkStatus s) {
        set(match_status, s);
        online().match_link = net::live::LiveLink::with_status(match_status);
    }
    // Signed in here means having a profile: it is replaced by a new one with this handle and
    // these coins, with no tokens or server involved.
    void sign_in(std::string handle, std::int32_t coins) {
        online().profile = zorv_server_api::Profile{};
        online().profile->handle = std::move(handle);
        online().profile->coins = coins;
    }
    // Meaningful after the first update; until then it is a default entity.
    engine::Entity root() { return world().resource<RootSeen>().root; }
    engine::Entity add_slot() { return world().spawn(LinkSlot{}, ui::Node{}); }
    // Returns a copy, so a list taken before an update can be compared with one taken after it.
    std::vector<engine::Entity> children(engine::Entity of) {
        const auto c = world().children(of);
        return {c.begin(), c.end()};
    }
    // The badge panel's children under that parent; empty when the parent is.
    std::vector<engine::Entity> badge(engine::Entity parent) {
        const auto panels = children(parent);
        if (panels.empty()) return {};
        EXPECT_EQ(panels.size(), 1u);
        return children(panels[0]);
    }
    // Gives nullptr both when there is no panel and when the panel has no action, so check that
    // the badge exists before reading nullptr as "not a button".
    const Action* action(engine::Entity parent) {
        const auto panels = children(parent);
        return panels.empty() ? nullptr : world().get<Action>(panels[0]);
    }
    std::string text(engine::Entity e) {
        const auto* t = world().get<ui::Text>(e);
        return t ? t->spans.at(0).text : std::string("<not text>");
    }
    ui::Color fill(engine::Entity e) {
        const auto* b = world().get<ui::BackgroundColor>(e);
        return b ? b->color : ui::kTransparent;
    }
};

TEST(LinkBadge, OnTheMatchScreenOnlyATroubledLinkShows) {
    BadgeApp a(Screen::Online);
    a.with_sprites();
    a.app.update();
    const engine::Entity slot = a.add_slot();
    // The stopped lobby link is a decoy: if the match screen looked at it, a red badge would
    // appear although the match link is fine.
    a.hold_lobby_link(LinkStatus::stopped());
    a.hold_match_link(LinkStatus::connected(40));
    a.app.update();
    EXPECT_TRUE(a.children(slot).empty());
    EXPECT_TRUE(a.children(a.root()).empty());

    a.set(a.match_status, LinkStatus::reconnecting(3));  // the match link wins
    a.app.update();
    const auto parts = a.badge(slot);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(a.fill(parts[0]), kRed);
    EXPECT_EQ(a.text(parts[1]), "RECONNECTING (3)");
    EXPECT_EQ(a.action(slot), nullptr);
}

// The replay page counts as a match screen too. With no slot to hold it, the badge falls back to
// the root, again as just a lamp and a label.
TEST(LinkBadge, WithoutASlotTheMatchScreenUsesTheRoot) {
    BadgeApp a(Screen::Replay);
    a.with_sprites();
    a.hold_match_link(LinkStatus::stalled());
    a.app.update();
    const auto parts = a.badge(a.root());
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(a.text(parts[1]), "NO REPLY");
}

// The lobby link is reconnecting in each case, yet menu pages show that by the lamp's colour alone
// and keep the room for handle and coins. The Hangar page has no button to the hangar, being there
// already. Upper-casing goes beyond ASCII: "ß" becomes "SS", and "é" becomes "É".
TEST(LinkBadge, MenuPagesShowTheHandleAndCoins) {
    struct Case { Screen page; const char* handle; std::int32_t coins; const char* shown; const char* count; bool button; };
    const Case kCases[] = {
        {Screen::Lobby, "ann", 120, "ANN", "120", true},
        {Screen::Hangar, "ann", 120, "ANN", "120", false},
        {Screen::Title, "straße élan", -5, "STRASSE ÉLAN", "-5", true},
    };
    for (const auto& c : kCases) {
        BadgeApp a(c.page);
        a.with_sprites();
        a.hold_lobby_link(LinkStatus::reconnecting(2));
        a.sign_in(c.handle, c.coins);
        a.app.update();
        const auto parts = a.badge(a.root());
        ASSERT_EQ(parts.size(), 5u) << c.handle;  // lamp, handle, divider, coin icon, coins: no label
        EXPECT_EQ(a.fill(parts[0]), kRed);
        EXPECT_EQ(a.text(parts[1]), c.shown);
        EXPECT_NE(a.world().get<ui::ImageNode>(parts[3]), nullptr);
        EXPECT_EQ(a.text(parts[4]), c.count);
        const Action* action = a.action(a.root());
        EXPECT_EQ(action != nullptr && *action == Action::Hangar(), c.button) << c.handle;
    }
}

TEST(LinkBadge, RebuiltOnlyWhenItsSnapshotChanges) {
    BadgeApp a(Screen::Lobby);
    a.with_sprites();
    a.sign_in("ann", 10);
    a.app.update();
    // Holds the panel's entity. The same list after an update means the panel was kept, and a
    // different one means it was built anew, which the change from 10 to 11 coins is enough to
    // cause.
    const auto first = a.children(a.root());
    a.app.update();
    EXPECT_EQ(a.children(a.root()), first);
    a.online().profile->coins = 11;
    a.app.update();
    EXPECT_NE(a.children(a.root()), first);
    EXPECT_EQ(a.text(a.badge(a.root())[4]), "11");

    // With a slot present, moving to the match screen moves the badge in one frame.
    const engine::Entity slot = a.add_slot();
    a.hold_match_link(LinkStatus::connecting());
    a.show(Screen::Online);
    a.app.update();
    EXPECT_TRUE(a.children(a.root()).empty());
    EXPECT_EQ(a.text(a.badge(slot)[1]), "CONNECTING");
}

// The startup systems don't depend on the sprites, so the first app has a root, but it stays
// empty. In the second app the extra root makes show_link leave everything alone: the old panel
// stays although the coins went to 99, and the new root gets nothing.
TEST(LinkBadge, NothingWithoutTheSpriteBankOrWithTwoRoots) {
    BadgeApp a(Screen::Lobby);
    a.sign_in("ann", 10);
    a.app.update();
    EXPECT_TRUE(a.children(a.root()).empty());

    BadgeApp b(Screen::Lobby);
    b.with_sprites();
    b.sign_in("ann", 10);
    b.app.update();
    const engine::Entity second = b.world().spawn(LinkIndicator{}, ui::Node{});
    const auto built = b.children(b.root());
    b.online().profile->coins = 99;
    b.app.update();
    EXPECT_EQ(b.children(b.root()), built);
    EXPECT_TRUE(b.children(second).empty());
}

// No sprites are needed, because the root's place and layer are set when it is spawned at startup,
// before there is any badge to put in it.
TEST(LinkBadge, TheRootSitsInTheTopRightCornerAboveTheRest) {
    BadgeApp a(Screen::Title);
    a.app.update();
    const auto* node = a.world().get<ui::Node>(a.root());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->position, engine::layout::PositionType::Absolute);
    EXPECT_EQ(node->inset.right, engine::layout::px(16));
    EXPECT_EQ(node->inset.top, engine::layout::px(14));
    EXPECT_EQ(a.world().get<ui::GlobalZIndex>(a.root())->value, 20);
}

}  // namespace
}  // namespace zorv_game::screen::online
