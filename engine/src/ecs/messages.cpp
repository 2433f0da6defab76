/*
 * Passes the world to its message registry, when it has one.
 */
#include "engine/messages.hpp"

namespace engine {

void update_messages(World& world) {
    if (const auto* registry = world.get_resource<MessageRegistry>()) registry->update_all(world);
}

}  // namespace engine
