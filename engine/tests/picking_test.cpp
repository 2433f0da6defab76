/*
 * Lays out one fixed screen of nine nodes and checks what picking finds under given points. Scene
 * owns the nodes, transforms and radius and links the elements to them; run_at turns them into a
 * Frame for one target, whose stack and placed boxes the tests read, and top_at reduces
 * nodes_under to its first hit. The enumerators index nodes, elements and placed results alike, so
 * their order also shapes the expected stack. The last test calls contains directly, without a
 * scene.
 */
#include "engine/picking.hpp"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

using namespace engine::ui;
using engine::layout::px;

namespace {

Node absolute(float left, float top, float w, float h) {
    Node n;
    n.position = engine::layout::PositionType::Absolute;
    n.inset.left = px(left);
    n.inset.top = px(top);
    n.width = px(w);
    n.height = px(h);
    return n;
}

enum : std::uint32_t { Root, Raised, Under, Column, Long, Turned, Round, Hidden, Flat, Count };

// One screen: two overlapping panels (the first raised by its global z), a clipping column
// with a long child, a node turned by 45 degrees, a round node, a hidden one and a flattened one.
struct Scene {
    // Elements point into this vector and at the transforms and radius below, so the vector must
    // not grow once they are linked, and a copied Scene would still point at its source.
    std::vector<Node> nodes{Count};
    std::vector<Element> elements{Count};
    UiTransform turned{{0, 0}, std::numbers::pi_v<float> / 4, {1, 1}};
    UiTransform flat{{0, 0}, 0, {0, 1}};
    BorderRadius round = BorderRadius::all(80);

    Scene() {
        nodes[Root].width = px(400);
        nodes[Root].height = px(300);
        nodes[Raised] = absolute(10, 10, 100, 100);
        nodes[Under] = absolute(50, 50, 100, 100);
        nodes[Column] = absolute(200, 0, 100, 100);
        nodes[Column].overflow_y = engine::layout::Overflow::Scroll;
        nodes[Column].direction = engine::layout::FlexDirection::Column;
        nodes[Long].height = px(300);
        // Keeps the child 300 px tall in a 100 px column, so there is content to clip and scroll.
        nodes[Long].shrink = 0;
        nodes[Turned] = absolute(0, 200, 100, 20);
        nodes[Round] = absolute(280, 180, 100, 100);
        // Covers the whole root, so a picker that counted hidden nodes would return this one where
        // the cases expect Root.
        nodes[Hidden] = absolute(0, 0, 400, 300);
        nodes[Flat] = absolute(150, 150, 40, 40);
        for (std::uint32_t i = 0; i < Count; ++i) elements[i].node = &nodes[i];
        for (auto c : {Raised, Under, Column, Turned, Round, Hidden, Flat}) {
            elements[Root].children.push_back(c);
            elements[c].parent = Root;
        }
        elements[Column].children.push_back(Long);
        elements[Long].parent = Column;
        elements[Raised].global_z = 5;
        elements[Turned].transform = &turned;
        elements[Flat].transform = &flat;
        elements[Round].radius = &round;
        elements[Hidden].visibility = Visibility::Hidden;
    }

    Frame run_at(float scale = 1.0f) const {
        // The target grows with the scale, so the logical size stays 400 by 300.
        const Target targets[] = {{{400 * scale, 300 * scale}, scale}};
        return run(elements, targets, {});
    }
};

std::uint32_t top_at(const Frame& f, Vec2 p) {
    const auto under = nodes_under(f, p);
    return under.empty() ? kNone : under.front();
}

}  // namespace

TEST(Picking, StackHonoursGlobalZThenTreeOrder) {
    const Scene scene;
    const Frame f = scene.run_at();
    const std::vector<std::uint32_t> expected{Root, Under, Column, Long, Turned, Round, Hidden, Flat, Raised};
    EXPECT_EQ(f.stack, expected);
}

TEST(Picking, TopmostNodeUnderPoints) {
    struct Case {
        const char* what;
        Vec2 point;
        std::uint32_t top;
    };
    // (74.7, 234.7) is 24.7 right and down of the turned node's centre (50, 210): about 35 along
    // its axis, within the half width of 50. (95, 212) is about 30 off that axis, beyond the half
    // height of 10. The round node's radius is clamped to 50, and (283, 183) is about 66 from its
    // centre.
    const Case cases[] = {
        {"raised panel wins over the later one", {70, 70}, Raised},
        {"later panel where only it lies", {140, 140}, Under},
        {"long child inside the column's clip", {250, 50}, Long},
        {"long child below the clip is cut away", {250, 150}, Root},
        {"the clip edge itself counts", {250, 100}, Long},
        {"along the turned node's axis", {74.7f, 234.7f}, Turned},
        {"inside the unturned box but off the turned one", {95, 212}, Root},
        {"round node's centre", {330, 230}, Round},
        {"round node's corner is outside", {283, 183}, Root},
        {"flattened node contains nothing", {170, 170}, Root},
        {"outside the root", {450, 10}, kNone},
    };
    const Scene scene;
    const Frame f = scene.run_at();
    for (const auto& c : cases) EXPECT_EQ(top_at(f, c.point), c.top) << c.what;
}

TEST(Picking, ScrollMovesContentAndScaleFactorScalesTargetPixels) {
    Scene scene;
    scene.elements[Column].scroll.y = 50;
    const Frame f = scene.run_at(2.0f);
    const Placed& col = f.placed[Column];
    EXPECT_FLOAT_EQ(col.computed.size.y, 200);
    EXPECT_FLOAT_EQ(col.computed.content_size.y, 600);
    EXPECT_FLOAT_EQ(col.computed.inverse_scale_factor, 0.5f);
    EXPECT_FLOAT_EQ(f.placed[Long].box.min_y, -100);
    EXPECT_EQ(top_at(f, {500, 180}), Long);  // was 140 logical before scrolling: 90 + 50
    EXPECT_FLOAT_EQ(f.placed[Round].computed.radius.top_left, 100);  // 80 * 2 clamped to half of 200
    EXPECT_FALSE(f.placed[Hidden].visible);
}

TEST(Picking, SingularTransformsContainNothing) {
    ComputedNode node;
    node.size = {10, 10};
    EXPECT_TRUE(contains(node, Affine2::translation({5, 5}), {5, 5}));
    // The zero linear part has no inverse, so the point cannot be brought into the node's own
    // space.
    EXPECT_FALSE(contains(node, Affine2{0, 0, 0, 0, 5, 5}, {5, 5}));
    EXPECT_FALSE(contains(node, Affine2::translation({5, 5}), {10, 5}));  // the edge is outside
}
