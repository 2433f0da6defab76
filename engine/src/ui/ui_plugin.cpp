#include "engine/ui_plugin.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/assets.hpp"
#include "engine/fonts.hpp"
#include "engine/log.hpp"

namespace engine::ui {

namespace {

// True when a font was installed, which changes what texts measure.
bool sync_fonts(World& world, TextFonts& tf) {
    bool installed_any = false;
    if (!tf.fonts) {
        installed_any = true;
        tf.fonts = std::make_unique<text::Fonts>();
        auto installed = tf.fonts->install(FontId{0}, fonts::pixelify_sans());
        ensure(installed.has_value(), "the embedded display font loads");
    }
    if (const auto* assets = world.get_resource<Assets<Font>>()) {
        assets->for_each([&](Handle<Font> handle, const Font& font) {
            if (handle.id >= tf.versions.size()) tf.versions.resize(handle.id + 1, 0);
            const std::uint64_t version = assets->version(handle);
            if (tf.versions[handle.id] == version) return;
            tf.versions[handle.id] = version;
            installed_any = true;
            if (auto r = tf.fonts->install(FontId{handle.id}, font.bytes); !r)
                log::warn("ui", "font {} not installed: {}", font.name, r.error());
            if (handle.id == tf.default_font) tf.default_font = 0;  // installed again below
        });
        if (const auto* chosen = world.get_resource<DefaultFont>()) {
            const Font* font = assets->get(chosen->font);
            if (font && tf.default_font != chosen->font.id) {
                if (tf.fonts->install(FontId{0}, font->bytes)) tf.default_font = chosen->font.id;
                installed_any = true;
            }
        }
    }
    return installed_any;
}

// Adds the value, or replaces it and marks the change only when it differs.
template <class C>
void write(Storage<C>& store, Entity entity, const C& value, Tick now) {
    const std::size_t at = store.find(entity);
    if (at == Storage<C>::npos) {
        store.insert(entity, value, now);
    } else if (!(std::as_const(store).value_at(at) == value)) {
        store.value_at(at) = value;
        store.ticks_at(at).changed = now;
    }
}

// The element of a node entity, or kNone.
struct ElementOf {
    std::span<const std::uint32_t> index;  // by entity index
    std::span<const Entity> entities;      // by element
    [[gnu::always_inline]] std::uint32_t operator()(Entity e) const {
        if (e.index >= index.size() || index[e.index] == kNone) return kNone;
        return entities[index[e.index]] == e ? index[e.index] : kNone;
    }
};

// Hands every value of one component type that sits on a UI node to set(element, value):
// one pass over the storage instead of a lookup per node (most look components are rare).
template <class C, class Set>
void for_each_on_nodes(const World& world, const ElementOf& element_of, Set&& set) {
    auto* store = world.find_storage<C>();
    if (store == nullptr) return;
    const std::span<const Entity> entities = store->entities();
    for (std::size_t at = 0; at < entities.size(); ++at) {
        const std::uint32_t i = element_of(entities[at]);
        if (i != kNone) set(i, std::as_const(*store).value_at(at));
    }
}

// A copy of every value of one component type, in its storage's order.
template <class C>
struct Kept {
    std::vector<Entity> entities;
    std::vector<C> values;
    std::optional<std::uint64_t> seen;  // the storage's generation when last followed

    // Makes the copy equal the storage; true when it already was. Over the same entities, only
    // the rows the storage lent out since can differ; a storage whose generation stayed lent
    // none, and added or removed none.
    bool follow(World& world) {
        auto* store = world.find_storage<C>();
        if (store && seen == store->generation()) return true;
        if (store) seen = store->generation();
        const std::span<const Entity> now = store ? store->entities() : std::span<const Entity>{};
        static_assert(std::has_unique_object_representations_v<Entity>);
        bool same = now.size() == entities.size() &&
                    (now.empty() || std::memcmp(now.data(), entities.data(), now.size_bytes()) == 0);
        if (!same) {
            entities.assign(now.begin(), now.end());
            values.resize(now.size());
        }
        if (store == nullptr) return same;
        const auto& live = std::as_const(*store);
        const bool every_row = !same || live.reshaped();
        if (!every_row && !live.lent_any()) return same;
        for (std::size_t at = 0; at < now.size(); ++at) {
            if (!every_row && !live.is_lent(at)) continue;
            if (follow_row(values[at], live.value_at(at))) continue;
            same = false;
        }
        store->forget_lent();
        return same;
    }

    // Makes the kept value equal the live one; true when it already was. Plain values are
    // compared and copied as bytes: equal bytes are the same value, to the sign of a zero.
    static bool follow_row(C& kept, const C& live) {
        if constexpr (std::is_trivially_copyable_v<C>) {
            if (std::memcmp(&kept, &live, sizeof(C)) == 0) return true;
            std::memcpy(static_cast<void*>(&kept), &live, sizeof(C));
        } else {
            if (kept == live) return true;
            kept = live;
        }
        return false;
    }
};

// What the last update was made from: every component it reads and the targets. While they
// stay the same, so does everything it computes.
struct KeptInputs {
    std::tuple<Kept<Node>, Kept<Text>, Kept<UiTransform>, Kept<BorderRadius>, Kept<BackgroundColor>, Kept<BorderColor>,
               Kept<BoxShadow>, Kept<Outline>, Kept<ImageNode>, Kept<TextShadow>, Kept<MaterialNode>, Kept<Visibility>,
               Kept<GlobalZIndex>, Kept<ScrollPosition>, Kept<Parent>, Kept<Children>, Kept<UiTargetCamera>, Kept<Camera>>
        components;
    std::vector<Target> targets;
    std::vector<Entity> target_cameras;
    std::vector<std::optional<ImageId>> target_images;
    std::vector<Color> target_clears;

    // Every kept copy made equal to the world; true when none changed.
    bool follow(World& world, const UiFrame& out) {
        bool same = std::apply([&](auto&... kept) { return (kept.follow(world) & ...); }, components);
        same = same && targets == out.targets && target_cameras == out.target_cameras && target_images == out.target_images &&
               target_clears == out.target_clears;
        if (!same) {
            targets = out.targets;
            target_cameras = out.target_cameras;
            target_images = out.target_images;
            target_clears = out.target_clears;
        }
        return same;
    }
};

// Versions of frames count up across worlds, so that no two frames made apart share one.
std::uint64_t next_version() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

}  // namespace

// Out of line: inlined into its callers, g++ 12 sees a false overflow in the moved string.
std::uint32_t MaterialShaders::add(std::string fragment_source, bool shows_second_at_one) {
    sources.push_back(std::move(fragment_source));
    shows_second.push_back(shows_second_at_one);
    return static_cast<std::uint32_t>(sources.size());
}

void update_ui(World& world) {
    auto& tf = world.init_resource<TextFonts>();
    const bool fonts_changed = sync_fonts(world, tf);
    auto& out = world.init_resource<UiFrame>();
    if (fonts_changed) out.layout_cache.invalidate();
    const auto& viewport = world.init_resource<UiViewport>();

    // Targets: the window first, then the cameras that draw into images, in camera order.
    out.targets.assign(1, Target{viewport.physical_size, viewport.scale_factor});
    out.target_cameras.assign(1, Entity::null());
    out.target_images.assign(1, std::nullopt);
    out.target_clears.assign(1, Color{0, 0, 0, 1});
    std::vector<std::pair<Entity, const Camera*>> cameras;
    if (auto* store = world.find_storage<Camera>()) {
        for (Entity e : store->entities()) cameras.push_back({e, world.get<Camera>(e)});
    }
    std::stable_sort(cameras.begin(), cameras.end(), [](const auto& a, const auto& b) { return a.second->order < b.second->order; });
    std::vector<std::pair<Entity, std::uint32_t>> camera_target;
    const auto* images = world.get_resource<Assets<Image>>();
    for (const auto& [entity, cam] : cameras) {
        if (!cam->active) continue;
        if (!cam->target) {
            if (out.target_cameras[0].is_null()) {
                out.target_cameras[0] = entity;
                out.target_clears[0] = cam->clear;
            }
            camera_target.push_back({entity, 0});
            continue;
        }
        const Image* image = images ? images->get(*cam->target) : nullptr;
        if (!image) continue;
        camera_target.push_back({entity, static_cast<std::uint32_t>(out.targets.size())});
        out.targets.push_back({{static_cast<float>(image->width), static_cast<float>(image->height)}, cam->scale_factor});
        out.target_cameras.push_back(entity);
        out.target_images.push_back(*cam->target);
        out.target_clears.push_back(cam->clear);
    }

    // Nothing the update reads changed: the last frame and what it wrote still hold.
    if (world.init_resource<KeptInputs>().follow(world, out) && !fonts_changed && out.frame.version != 0) return;

    auto& nodes = world.storage<Node>();
    out.entities.assign(nodes.entities().begin(), nodes.entities().end());
    const std::size_t n = out.entities.size();
    std::vector<std::uint32_t> index(world.entity_slots(), kNone);
    for (std::uint32_t i = 0; i < n; ++i) index[out.entities[i].index] = i;
    const ElementOf element_of{index, out.entities};

    // Reset in place: each element keeps its children's capacity, so a rebuilt tree of the same
    // shape allocates nothing here.
    auto& els = out.elements;
    els.resize(n);
    for (Element& e : els) {
        std::vector<std::uint32_t> children = std::move(e.children);
        children.clear();
        e = Element{};
        e.children = std::move(children);
    }
    for (std::uint32_t i = 0; i < n; ++i) els[i].node = &std::as_const(nodes).value_at(i);
    for_each_on_nodes<Text>(world, element_of, [&](std::uint32_t i, const Text& c) { els[i].text = &c; });
    for_each_on_nodes<UiTransform>(world, element_of, [&](std::uint32_t i, const UiTransform& c) { els[i].transform = &c; });
    for_each_on_nodes<BorderRadius>(world, element_of, [&](std::uint32_t i, const BorderRadius& c) { els[i].radius = &c; });
    for_each_on_nodes<BackgroundColor>(world, element_of,
                                       [&](std::uint32_t i, const BackgroundColor& c) { els[i].background = &c; });
    for_each_on_nodes<BorderColor>(world, element_of, [&](std::uint32_t i, const BorderColor& c) { els[i].border_color = &c; });
    for_each_on_nodes<BoxShadow>(world, element_of, [&](std::uint32_t i, const BoxShadow& c) { els[i].shadow = &c; });
    for_each_on_nodes<Outline>(world, element_of, [&](std::uint32_t i, const Outline& c) { els[i].outline = &c; });
    for_each_on_nodes<ImageNode>(world, element_of, [&](std::uint32_t i, const ImageNode& c) { els[i].image = &c; });
    for_each_on_nodes<TextShadow>(world, element_of, [&](std::uint32_t i, const TextShadow& c) { els[i].text_shadow = &c; });
    for_each_on_nodes<MaterialNode>(world, element_of, [&](std::uint32_t i, const MaterialNode& c) { els[i].material = &c; });
    for_each_on_nodes<Visibility>(world, element_of, [&](std::uint32_t i, const Visibility& c) { els[i].visibility = c; });
    for_each_on_nodes<GlobalZIndex>(world, element_of, [&](std::uint32_t i, const GlobalZIndex& c) { els[i].global_z = c.value; });
    for_each_on_nodes<ScrollPosition>(world, element_of, [&](std::uint32_t i, const ScrollPosition& c) { els[i].scroll = c; });
    for_each_on_nodes<Parent>(world, element_of, [&](std::uint32_t i, const Parent& c) { els[i].parent = element_of(c.entity); });
    for_each_on_nodes<Children>(world, element_of, [&](std::uint32_t i, const Children& c) {
        for (const Entity child : c.entities) {
            const auto at = element_of(child);
            if (at != kNone) els[i].children.push_back(at);
        }
    });
    // After the parents: only roots pick a camera.
    for_each_on_nodes<UiTargetCamera>(world, element_of, [&](std::uint32_t i, const UiTargetCamera& cam) {
        if (els[i].parent != kNone) return;
        els[i].target = kNone;  // a camera that draws nothing leaves the tree out
        for (const auto& [ce, t] : camera_target)
            if (ce == cam.camera) els[i].target = t;
    });

    run(out.elements, out.targets, [&](const Text& t, std::optional<float> w, layout::Space ws, float scale) {
        return tf.fonts->measure(t, w, ws, scale);
    }, out.frame, &out.layout_cache);
    out.frame.version = next_version();

    const Tick now = world.tick();
    auto& computed = world.storage<ComputedNode>();
    auto& globals = world.storage<UiGlobalTransform>();
    auto& inherited = world.storage<InheritedVisibility>();
    auto& clips = world.storage<CalculatedClip>();
    for (std::uint32_t i = 0; i < n; ++i) {
        const Entity e = out.entities[i];
        const Placed& p = out.frame.placed[i];
        write(computed, e, p.computed, now);
        write(globals, e, UiGlobalTransform{p.global}, now);
        write(inherited, e, InheritedVisibility{p.visible}, now);
        if (p.clip) write(clips, e, CalculatedClip{*p.clip}, now);
        else clips.remove(e);
    }
    auto& stack = world.init_resource<UiStack>();
    stack.nodes.clear();
    for (auto i : out.frame.stack) stack.nodes.push_back(out.entities[i]);
}

void UiPlugin::build(App& app) {
    app.init_asset<Image>();
    app.init_asset<Font>();
    app.init_resource<render::ImageSettingsTable>();
    app.init_resource<UiStack>();
    app.init_resource<MaterialShaders>();
    app.init_resource<UiFrame>();
    app.init_resource<UiViewport>();
    app.init_resource<TextFonts>();
    app.add_systems(PostUpdate, update_ui);
}

}  // namespace engine::ui
