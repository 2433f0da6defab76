#include "zorv_game/screen/title/setup.hpp"

#include <utility>
#include <vector>

#include "engine/assets.hpp"
#include "engine/heap.hpp"
#include "engine/launch_report.hpp"
#include "engine/render.hpp"
#include "engine/ui.hpp"
#include "zorv_art/bank.hpp"
#include "zorv_game/screen/pictures/digitize.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"
#include "zorv_game/screen/pictures/tree_symbols.hpp"
#include "zorv_game/screen/title/scene.hpp"
#include "zorv_game/screen/widgets/kit.hpp"

namespace zorv_game::screen {

namespace ui = engine::ui;
namespace bank = zorv_art::bank;

void setup_on(engine::World& world, unsigned threads) {
    // 1: the window's camera.
    world.spawn(ui::Camera{0, true, ui::Color{0, 0, 0, 1}, std::nullopt, 1.0f});
    if (!world.contains_resource<engine::Assets<engine::Image>>()) world.init_resource<engine::Assets<engine::Image>>();
    if (!world.contains_resource<engine::render::ImageSettingsTable>()) world.init_resource<engine::render::ImageSettingsTable>();
    if (!world.contains_resource<engine::Assets<engine::Font>>()) world.init_resource<engine::Assets<engine::Font>>();
    // 2: the display face is the UI layer's default; the monospace face lands under MONO_FONT.
    add_mono_font(world.resource_mut<engine::Assets<engine::Font>>().write());
    // 3 to 18: every picture, generated from the fixed list, then registered in list order.
    const unsigned workers = threads == 0 ? bank::default_threads() : threads;
    std::vector<bank::Slot> slots;
    if (auto* ahead = world.get_resource<PicturesAhead>(); ahead && ahead->slots && ahead->slots->valid()) {
        slots = ahead->slots->get();
    } else {
        slots = generate_slots(workers);
    }
    engine::launch_report::mark("pictures_ready");
    auto& images = world.resource_mut<engine::Assets<engine::Image>>().write();
    auto& settings = world.resource_mut<engine::render::ImageSettingsTable>().write();
    std::vector<ImageHandle> to_pack;
    Sprites sprites = register_sprites(art::AddArt{images, settings, &to_pack}, std::move(slots));
    art::pack_all(images, to_pack, workers);
    // The plain pictures went back to the workers' heaps as they were packed: return them to
    // the system before the atlas and the first frame take their own memory (the reserve for
    // them waits for it), while the rest of start-up goes on.
    engine::heap::trim_behind();
    sprites.icons.symbols = tree::Symbols::draw(images);
    // 19: the title scene with map 0; refresh_diorama fills its stage on the first menu frame.
    digitize::ensure_frames(world);
    engine::CommandQueue queue;
    engine::Commands commands(world, queue);
    title::spawn_title(commands, sprites, world.resource<digitize::SceneFrames>(), 0);
    queue.apply(world);
    // 20.
    world.insert_resource(std::move(sprites));
}

void setup(engine::World& world) { setup_on(world, 0); }

}  // namespace zorv_game::screen
