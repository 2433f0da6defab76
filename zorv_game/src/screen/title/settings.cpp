#include "zorv_game/screen/title/settings.hpp"

namespace zorv_game::screen::title {

engine::Entity settings_sidebar(engine::ChildSpawner& parent, const audio::Mixer&, const online::Online&,
                                const demo::Demo&, const device::BoardLabels&) {
    return parent.spawn(engine::ui::Node{}).id();
}

}  // namespace zorv_game::screen::title
