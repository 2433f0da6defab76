#include "engine/system.hpp"

namespace engine {

void CommandQueue::apply(World& world) {
    for (auto& command : commands_) command(world);
    commands_.clear();
}

bool SystemBase::run(World& world) {
    const Tick this_run = world.advance_tick();
    SystemContext context{world, last_run_, this_run, commands_};
    const bool answer = call(context);
    last_run_ = this_run;
    // Commands get a tick of their own, so this system sees its own spawns as added next time.
    world.advance_tick();
    if (!commands_.empty()) commands_.apply(world);
    return answer;
}

}  // namespace engine
