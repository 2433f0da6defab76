#pragma once
// The game messages: something worth a sound happened on the board or in the hangar. One
// message per event; the sound cues answer each.

#include "zorv_rules/rules.hpp"

namespace zorv_game::screen {

struct BurnCaught {};
struct BurnCleared {};
// The debuff that ended: frozen or paralyzed.
struct HoldCleared {
    zorv_rules::rules::Debuff debuff = zorv_rules::rules::Debuff::Frozen;
};
// The item that left the board.
struct ItemPickedUp {
    zorv_rules::rules::ItemKind kind{};
};
struct RobotRedeployed {};
struct RedeployCalled {};
struct FlagScored {};

namespace hangar {
struct Unlocked {};
}

}  // namespace zorv_game::screen
