#include "zorv_game/screen/trailer/demo.hpp"

namespace zorv_game::screen::trailer {

// The recording set-up arrives with the trailer mode; until then there is none.
const std::optional<DemoSetup>& demo_setup() {
    static const std::optional<DemoSetup> setup;
    return setup;
}

}  // namespace zorv_game::screen::trailer
