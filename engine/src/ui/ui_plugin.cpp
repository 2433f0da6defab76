#include "engine/ui_plugin.hpp"

#include <algorithm>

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

template <class C, class V>
void write(World& world, Entity entity, V&& value) {
    if (auto current = world.get_mut<C>(entity)) current.set_if_neq(C(std::forward<V>(value)));
    else world.insert(entity, C(std::forward<V>(value)));
}

}  // namespace

void update_ui(World& world) {
    auto& tf = world.init_resource<TextFonts>();
    const bool fonts_changed = sync_fonts(world, tf);
    auto& out = world.init_resource<UiFrame>();
    if (fonts_changed) out.layout_cache.invalidate();
    const auto& viewport = world.init_resource<UiViewport>();

    auto& nodes = world.storage<Node>();
    out.entities.assign(nodes.entities().begin(), nodes.entities().end());
    const std::size_t n = out.entities.size();
    std::vector<std::uint32_t> index(world.entity_slots(), kNone);
    for (std::uint32_t i = 0; i < n; ++i) index[out.entities[i].index] = i;
    auto element_of = [&](Entity e) {
        if (e.index >= index.size() || index[e.index] == kNone) return kNone;
        return out.entities[index[e.index]] == e ? index[e.index] : kNone;
    };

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

    out.elements.assign(n, Element{});
    for (std::uint32_t i = 0; i < n; ++i) {
        const Entity e = out.entities[i];
        Element& el = out.elements[i];
        el.node = world.get<Node>(e);
        el.text = world.get<Text>(e);
        el.transform = world.get<UiTransform>(e);
        el.radius = world.get<BorderRadius>(e);
        el.background = world.get<BackgroundColor>(e);
        el.border_color = world.get<BorderColor>(e);
        el.shadow = world.get<BoxShadow>(e);
        el.outline = world.get<Outline>(e);
        el.image = world.get<ImageNode>(e);
        el.text_shadow = world.get<TextShadow>(e);
        el.material = world.get<MaterialNode>(e);
        if (const auto* v = world.get<Visibility>(e)) el.visibility = *v;
        if (const auto* z = world.get<GlobalZIndex>(e)) el.global_z = z->value;
        if (const auto* s = world.get<ScrollPosition>(e)) el.scroll = *s;
        if (const auto parent = world.parent(e)) el.parent = element_of(*parent);
        for (Entity child : world.children(e)) {
            const auto c = element_of(child);
            if (c != kNone) el.children.push_back(c);
        }
        if (el.parent == kNone) {
            if (const auto* cam = world.get<UiTargetCamera>(e)) {
                el.target = kNone;  // a camera that draws nothing leaves the tree out
                for (const auto& [ce, t] : camera_target)
                    if (ce == cam->camera) el.target = t;
            }
        }
    }

    run(out.elements, out.targets, [&](const Text& t, std::optional<float> w, layout::Space ws, float scale) {
        return tf.fonts->measure(t, w, ws, scale);
    }, out.frame, &out.layout_cache);

    for (std::uint32_t i = 0; i < n; ++i) {
        const Entity e = out.entities[i];
        const Placed& p = out.frame.placed[i];
        write<ComputedNode>(world, e, p.computed);
        write<UiGlobalTransform>(world, e, UiGlobalTransform{p.global});
        write<InheritedVisibility>(world, e, InheritedVisibility{p.visible});
        if (p.clip) write<CalculatedClip>(world, e, CalculatedClip{*p.clip});
        else if (world.has<CalculatedClip>(e)) world.remove<CalculatedClip>(e);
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
