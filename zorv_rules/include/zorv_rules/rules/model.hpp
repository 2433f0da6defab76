#pragma once
// The whole state of one match as one plain value. It copies, compares and moves as a
// value: lists are owned, units are referred to by their stable index, never by pointer.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "zorv_rules/command_order.hpp"
#include "zorv_rules/rules/catalogue.hpp"
#include "zorv_rules/rules/settings.hpp"
#include "zorv_rules/rules/types.hpp"

namespace zorv_rules::rules {

struct Terrain {
    std::uint8_t hp = 0;
    TerrainKind kind;
    Pos pos;
    friend bool operator==(const Terrain&, const Terrain&) = default;
};

struct Item {
    ItemKind kind;
    Pos pos;
    std::optional<std::uint32_t> returns_round;  // a dropped flag goes home in this round
    friend bool operator==(const Item&, const Item&) = default;
};

struct Creature {
    std::uint8_t hp = 0;
    CreatureKind kind = CreatureKind::Slime;
    std::optional<Pos> position;  // none once gone from the board
    std::uint8_t buff_rounds = 0;
    std::uint8_t debuff_rounds = 0;
    std::optional<Buff> buff;
    std::optional<Debuff> debuff;
    std::optional<Team> burn_team;  // whose fire set its Burn
    friend bool operator==(const Creature&, const Creature&) = default;
};

struct Bot {
    std::uint8_t hp = 0;           // 0: destroyed
    std::uint32_t upgrades = 0;    // bit n set: node n of its kind owned
    std::uint8_t move_bonus = 0;
    bool payload = false;
    bool repair_healed = false;
    Team team = 0;
    Kind kind = Kind::Punch;
    std::optional<Pos> position;   // none while off the board
    std::uint8_t buff_rounds = 0;
    std::uint8_t debuff_rounds = 0;
    std::optional<Buff> buff;
    std::optional<Debuff> debuff;
    std::optional<Team> burn_team;
    std::optional<Team> flag;      // the squad whose flag it carries
    std::optional<std::uint32_t> respawn_round;  // waiting to redeploy from this round

    friend bool operator==(const Bot&, const Bot&) = default;

    bool living() const { return hp > 0 && position.has_value(); }
    bool owns(std::size_t n) const { return n < 32 && ((upgrades >> n) & 1u) != 0; }
    // Sum of the amounts of the owned nodes with this effect variant (8-bit, wrapping).
    std::uint8_t sum(Effect::Variant effect) const;
    // Owns a node of this variant, whatever its amount.
    bool owns_effect(Effect::Variant effect) const;

    // 0 owned, 3 excluded, 1 available, 2 locked (also for indexes past the tree).
    std::uint8_t node_state(std::size_t n) const;
    bool has(Effect effect) const;
    std::uint8_t max_health() const;
    std::uint8_t damage() const;
    std::uint8_t speed() const;
    Pattern pattern() const;
    bool pushes() const;
    std::uint8_t throw_range() const;
    std::optional<ItemKind> package() const;
    std::uint8_t gusts() const;
    std::uint8_t angry_rounds() const;
    std::uint8_t angry_move() const;
    std::uint8_t effect_rounds() const;
    std::uint8_t ambush() const;
    bool rockslides() const;
    // Extra tiles its fire or smoke covers around the struck tile; may lie off the board.
    std::vector<Pos> effect_spread(Direction direction, std::int8_t x, std::int8_t y) const;
    bool acts_twice() const;
    bool heals_on_burst() const;
    bool shields_self() const;
    bool burns_through() const;
    bool sees_in_smoke() const;
    bool fireproof() const;
    bool disarms() const;
    bool pierces() const;
    bool chains() const;
    bool blizzard() const;
    bool shields_on_swap() const;
    bool ally_immune() const;
    bool tugs() const;
};

// A deployment slot: the robot placed in it, none until then.
using DeploymentSlot = std::optional<std::size_t>;

// One used slot of the round's command order.
struct CommandSlot {
    std::size_t robot = 0;
    std::optional<Ability> action;
    std::optional<Ability> follow_up;  // the second action of DOUBLE ACTION
    bool redeploy = false;             // brought a waiting robot back; queues nothing
    friend bool operator==(const CommandSlot&, const CommandSlot&) = default;
};

struct QueuedAction {
    Unit actor;
    Ability ability;
    std::optional<std::size_t> command_slot;  // none for a creature's attack
    friend bool operator==(const QueuedAction&, const QueuedAction&) = default;
};

struct TileEffect {
    std::uint8_t rounds_left = 0;
    EffectKind kind = EffectKind::Smoke;
    Pos pos;
    std::optional<Team> team;
    friend bool operator==(const TileEffect&, const TileEffect&) = default;
};

// An upgrade bought in this upgrade phase: robot index, node index.
using Purchase = std::pair<std::size_t, std::size_t>;

struct Match {
    std::uint64_t seed = 0;
    std::uint32_t round = 0;
    Map map = Map::EvergreenForest;
    Size size;
    std::vector<Tile> tiles;               // row by row: (x, y) is x + width * y
    std::vector<Team> turns;               // squads in seat order
    std::vector<Bot> robots;               // three per squad, squad-major
    std::vector<Creature> creatures;
    std::vector<Terrain> terrain;
    std::vector<Item> items;
    Phase phase = Phase::Deploy;
    std::vector<Team> order;               // one squad per slot of this phase
    command_order::OrderBalance order_balance;
    std::size_t slot = 0;                  // the slot being taken
    std::vector<bool> used;                // per robot: took a slot this phase
    std::vector<DeploymentSlot> deployment;
    std::vector<std::optional<CommandSlot>> commands;
    std::vector<QueuedAction> actions;     // in resolution order
    std::size_t resolution = 0;            // actions resolved this round
    std::optional<Team> winner;
    std::vector<std::uint32_t> energy;     // per squad
    Mode mode = Mode::Elimination;
    Settings settings;
    std::vector<std::uint32_t> scores;     // per squad
    std::optional<Ending> ending;          // set exactly when finished
    std::optional<Area> area;
    std::vector<TileEffect> effects;
    std::vector<Purchase> purchases;       // oldest first

    friend bool operator==(const Match&, const Match&) = default;

    // Off the board reads as Ground.
    Tile tile(std::int8_t x, std::int8_t y) const;
    std::optional<std::size_t> terrain_at(std::int8_t x, std::int8_t y) const;
    std::optional<std::size_t> item_at(std::int8_t x, std::int8_t y) const;
    // The first robot standing there with health left.
    std::optional<std::size_t> occupied(std::int8_t x, std::int8_t y) const;
    // Robots first, then creatures.
    std::optional<Unit> unit_at(std::int8_t x, std::int8_t y) const;
    // Robots first, then creatures, then terrain.
    std::optional<Piece> piece_at(std::int8_t x, std::int8_t y) const;
    std::uint8_t hp(Unit unit) const;
    Team active_team() const;
    bool in_match(Team team) const;
    std::optional<IdleReason> idle_at(Unit unit, std::int8_t x, std::int8_t y) const;

    // The robot or creature the index names; stops the program when it names none.
    const Bot& robot(std::size_t index) const;
    Bot& robot(std::size_t index);
    const Creature& creature(std::size_t index) const;
    Creature& creature(std::size_t index);
};

}  // namespace zorv_rules::rules
