#pragma once
// The whole state of one match as one plain value. It copies, compares and moves as a
// value: lists are owned, units are referred to by their stable index, never by pointer.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "zorv_rules/command_order.hpp"
#include "zorv_rules/rules/build.hpp"
#include "zorv_rules/rules/catalogue.hpp"
#include "zorv_rules/rules/settings.hpp"
#include "zorv_rules/rules/types.hpp"

namespace zorv_rules::rules {

struct Terrain {
    std::uint8_t hp = 0;
    TerrainKind kind{};
    Pos pos{};
    friend bool operator==(const Terrain&, const Terrain&) = default;
};

struct Item {
    ItemKind kind{};
    Pos pos{};
    std::optional<std::uint32_t> returns_round{};  // a dropped flag goes home in this round
    friend bool operator==(const Item&, const Item&) = default;
};

struct Creature {
    std::uint8_t hp = 0;
    CreatureKind kind = CreatureKind::Slime;
    std::optional<Pos> position{};  // none once gone from the board
    std::uint8_t buff_rounds = 0;
    std::uint8_t debuff_rounds = 0;
    std::optional<Buff> buff{};
    std::optional<Debuff> debuff{};
    std::optional<Team> burn_team{};  // whose fire set its Burn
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
    std::optional<Pos> position{};   // none while off the board
    std::uint8_t buff_rounds = 0;
    std::uint8_t debuff_rounds = 0;
    std::optional<Buff> buff{};
    std::optional<Debuff> debuff{};
    std::optional<Team> burn_team{};
    std::optional<Team> flag{};      // the squad whose flag it carries
    std::optional<std::uint32_t> respawn_round{};  // waiting to redeploy from this round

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
    std::optional<Ability> action{};
    std::optional<Ability> follow_up{};  // the second action of DOUBLE ACTION
    bool redeploy = false;             // brought a waiting robot back; queues nothing
    friend bool operator==(const CommandSlot&, const CommandSlot&) = default;
};

struct QueuedAction {
    Unit actor{};
    Ability ability{};
    std::optional<std::size_t> command_slot{};  // none for a creature's attack
    friend bool operator==(const QueuedAction&, const QueuedAction&) = default;
};

struct TileEffect {
    std::uint8_t rounds_left = 0;
    EffectKind kind = EffectKind::Smoke;
    Pos pos{};
    std::optional<Team> team{};
    friend bool operator==(const TileEffect&, const TileEffect&) = default;
};

// An upgrade bought in this upgrade phase: robot index, node index.
using Purchase = std::pair<std::size_t, std::size_t>;

// Results of movement, aiming, arrival and strikes, declared in their own headers.
struct Mover;
struct ReachStep;
struct PathHit;
struct Landing;
struct LaidEffect;
struct AttackEvent;
struct RepairEvent;
struct Collision;
struct BurstEvent;
struct SweepEvent;
struct VolleyEvent;
struct BeamEvent;
struct GustEvent;
struct YoyoEvent;
struct ChainEvent;
struct RoundEndEvent;
struct ChainHop;
template <class T>
class Boxed;
struct Match;

// The event of one resolution step (its records are in rules/events.hpp); the alternatives
// keep this order.
using Resolution = std::variant<Boxed<AttackEvent>, Boxed<BurstEvent>, Boxed<BeamEvent>,
                                Boxed<SweepEvent>, Boxed<ChainEvent>, Boxed<YoyoEvent>, RepairEvent,
                                RoundEndEvent, Boxed<VolleyEvent>, Boxed<GustEvent>>;

struct Match {
    std::uint64_t seed = 0;
    std::uint32_t round = 0;
    Map map = Map::EvergreenForest;
    Size size{};
    std::vector<Tile> tiles{};               // row by row: (x, y) is x + width * y
    std::vector<Team> turns{};               // squads in seat order
    std::vector<Bot> robots{};               // three per squad, squad-major
    std::vector<Creature> creatures{};
    std::vector<Terrain> terrain{};
    std::vector<Item> items{};
    Phase phase = Phase::Deploy;
    std::vector<Team> order{};               // one squad per slot of this phase
    command_order::OrderBalance order_balance{};
    std::size_t slot = 0;                  // the slot being taken
    std::vector<bool> used{};                // per robot: took a slot this phase
    std::vector<DeploymentSlot> deployment{};
    std::vector<std::optional<CommandSlot>> commands{};
    std::vector<QueuedAction> actions{};     // in resolution order
    std::size_t resolution = 0;            // actions resolved this round
    std::optional<Team> winner{};
    std::vector<std::uint32_t> energy{};     // per squad
    Mode mode = Mode::Elimination;
    Settings settings{};
    std::vector<std::uint32_t> scores{};     // per squad
    std::optional<Ending> ending{};          // set exactly when finished
    std::optional<Area> area{};
    std::vector<TileEffect> effects{};
    std::vector<Purchase> purchases{};       // oldest first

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

    // ---- Movement and reach (rules/movement.hpp) ----
    // Every tile the robot may end its move on this round, in search order.
    std::vector<ReachStep> reachable_steps(std::size_t robot) const;
    std::vector<Pos> reachable(std::size_t robot) const;
    // The reachable tiles where it may act; all of them when there are none.
    std::vector<Pos> dry_destinations(std::size_t robot) const;
    bool ends_move(const Mover& mover, std::int8_t x, std::int8_t y) const;
    // Checks the order's abilities and applies it; false leaves the match unchanged.
    bool order_reachable(std::size_t robot, std::int8_t x, std::int8_t y, std::optional<Ability> action,
                         std::optional<Ability> follow_up);
    std::optional<Pos> step(std::int8_t x, std::int8_t y, Direction direction) const;
    bool can_follow_up(std::size_t robot, std::int8_t x, std::int8_t y) const;
    // Where a ram attacking from (x, y) ends its dash; (x, y) for every other kind.
    Pos dash_end(std::size_t robot, std::int8_t x, std::int8_t y, Direction direction) const;
    // Displaces a unit and applies what the tile does to it.
    Landing move_unit(Unit unit, std::int8_t x, std::int8_t y);

    // ---- Aiming and attack geometry (rules/aiming.hpp) ----
    bool can_aim(std::size_t robot, std::int8_t x, std::int8_t y, const Ability& ability) const;
    PathHit attack_path(std::size_t robot, std::int8_t x, std::int8_t y, Direction direction) const;
    PathHit diagonal_path(std::size_t robot, std::int8_t x, std::int8_t y, rules::Diagonal diagonal) const;
    std::optional<Pos> pierce_path(std::size_t robot, std::int8_t x, std::int8_t y, Direction direction) const;
    std::array<Pos, 3> front_tiles(std::int8_t x, std::int8_t y, Direction direction) const;
    std::vector<Pos> beam_lane(std::size_t robot, std::int8_t x, std::int8_t y, Direction direction) const;
    std::vector<Pos> gust_line(Direction direction, std::uint8_t line) const;
    std::vector<Pos> ray_to_edge(Pos start, Direction direction) const;
    std::optional<Pos> lob_target(std::int8_t x, std::int8_t y, Direction direction, std::uint8_t distance) const;
    Pos toss_landing(std::size_t robot, std::int8_t x, std::int8_t y, Direction direction) const;
    bool toss_lands(std::size_t robot, std::int8_t x, std::int8_t y, Direction direction) const;
    // The tiles a creature of that kind on (x, y) attacks facing the direction.
    std::vector<Pos> lane(std::int8_t x, std::int8_t y, CreatureKind kind, Direction direction) const;
    // Lays the robot's smoke or fire from an impact tile.
    LaidEffect lay_from(std::size_t robot, EffectKind kind, std::int8_t x, std::int8_t y, Direction direction);

    // ---- Arriving on and leaving tiles (rules/arrival.hpp) ----
    bool lethal_for(Unit unit, std::int8_t x, std::int8_t y) const;
    void settle(Unit unit);
    Landing arrive(std::size_t robot);
    // What a robot that has just left the board leaves behind.
    void fall(std::size_t robot, std::optional<Pos> drop);

    // ---- Strikes, damage and landing a hit (rules/strikes.hpp, rules/events.hpp) ----
    AttackEvent strike_for(Unit attacker, Pos origin, Pos target, Direction direction,
                           std::optional<Piece> struck, std::uint8_t damage);
    // True when a Shield or Frozen ice took the hit.
    bool wound(const Piece& piece, std::uint8_t damage);
    Collision collide(const Piece& piece);
    AttackEvent attack(std::size_t robot, Direction direction, std::uint8_t distance);
    RepairEvent repair(std::size_t robot);
    RepairEvent mend(std::size_t robot, std::uint8_t heal, bool shield);
    bool hold(Unit unit, Debuff debuff);
    bool spares(std::size_t robot, const Piece& piece) const;
    std::uint8_t max_health(Unit unit) const;
    bool blocked(std::int8_t x, std::int8_t y) const;
    // The aims the computer opponent considers for the robot standing on (x, y).
    std::vector<Ability> attacks(std::size_t robot, std::int8_t x, std::int8_t y) const;
    AttackEvent land_unrewarded(std::size_t robot, Pos origin, Pos target, Direction direction);
    bool boulder_rests(std::int8_t x, std::int8_t y) const;
    // Moves a struck piece; a loose rock moves or sinks.
    Landing shove(const Piece& piece, std::int8_t x, std::int8_t y);
    // Breaks the ice at (x, y); true when there was ice.
    bool crack(std::int8_t x, std::int8_t y);
    // The attacker's reward over its action's events, in order; true when it healed.
    bool reward(std::size_t robot, std::span<AttackEvent* const> events);

    // ---- Used by movement and arrival; declared here ahead of the turn and objective code ----
    bool can_command(std::size_t robot) const;
    void advance_unavailable();
    void check_victory();
    std::optional<Pos> flag_base(Team team) const;
    bool flag_home(Team team) const;
    void return_flag(Team team);
    void drop_payload(std::optional<Pos> at);
    bool package_lands(std::int8_t x, std::int8_t y) const;
    bool package_reaches(std::size_t robot, std::int8_t x, std::int8_t y) const;

    // ---- Deployment and redeployment (turns.cpp) ----
    // Places a robot in the deploy phase, or redeploys a waiting one in the command phase.
    bool place(std::size_t robot, std::int8_t x, std::int8_t y);
    // Whether the active squad may put a robot on (x, y) now.
    bool can_place(std::int8_t x, std::int8_t y) const;
    // Every tile `can_place` accepts now, in row order, from one pass over the board.
    std::vector<Pos> placeable() const;
    // The tile is on the board, standable and empty.
    bool open_to_place(std::int8_t x, std::int8_t y) const;
    // The active squad's first robot of that kind still to place or redeploy.
    std::optional<std::size_t> undeployed(Kind kind) const;
    bool can_redeploy(std::size_t robot) const;
    bool must_redeploy() const;
    bool in_territory(Team team, std::int8_t x, std::int8_t y) const;

    // ---- The round order and the capture area (turns.cpp; match building uses them too) ----
    // The round's command order: turns rotated by the round, each squad with the robots that can act.
    std::vector<Team> command_order(std::uint32_t round) const;
    // The capture area for draw number `draw`.
    Area draw_area(std::uint32_t draw) const;

    // ---- Command phase (turns.cpp) ----
    void start_round();
    // Queues the active squad's order for one robot; named apart from the field `order`.
    bool give_order(std::size_t robot, std::int8_t x, std::int8_t y, std::optional<Ability> action,
                    std::optional<Ability> follow_up);
    bool pass();
    bool can_take_slot(std::size_t robot) const;
    bool will_act(Unit unit) const;
    std::optional<std::uint32_t> respawn_in(std::size_t robot) const;
    // In the upgrade phase, the squad order the next round will use.
    std::optional<std::vector<Team>> next_order() const;

    // ---- Upgrades between rounds (upgrades.cpp) ----
    bool can_upgrade(std::size_t robot, std::size_t node) const;
    bool upgrade(std::size_t robot, std::size_t node);
    bool undo_upgrade(Team team);
    std::optional<Purchase> last_purchase(Team team) const;
    void next_round();

    // ---- Building a match (rules/build.hpp; build.cpp, mapgen.cpp) ----
    // The practice board: evergreen forest, 8 by 8, a boulder inside each corner, 2 squads.
    static Match make();
    // A bare board with its obstacles and default squads; squads is clamped to 2..6.
    static Match with_terrain(Map map, std::int8_t width, std::int8_t height, std::span<const Pos> obstacles,
                              std::size_t squads);
    // Three kinds per squad; squads beyond the list keep their robots.
    static Match with_squads(Match match, std::span<const std::array<Kind, 3>> squads);
    // Flag bases and flags, towers, the capture area or the payload, and the deployment order.
    static Match with_mode(Match match, Mode mode);
    // Up to `squads` bases picked from the candidates, drawing from the stream.
    std::vector<Pos> bases(std::span<const Pos> candidates, std::size_t squads, SplitMix64& stream) const;
    // A seeded board: stream, obstacles, seats, creatures and an item.
    static Match generate(Map map, std::int8_t width, std::int8_t height, std::uint64_t seed, std::size_t squads,
                          const Settings& settings, const wire::BoardChoices& board);

    // ---- Objectives and victory (objectives.cpp) ----
    std::optional<Pos> dropped_flag(Team team) const;
    bool payload_holds(std::size_t robot, std::int8_t x, std::int8_t y) const;
    bool tower_fallen(Team team) const;
    bool can_reach_score(Team team) const;
    // The one squad with the highest score; none on a shared top score.
    std::optional<Team> top_scorer() const;
    // Ends the match with an ending that the round end decides.
    void finish(std::optional<Team> winner, Ending ending);

    // ---- Resolution (resolve.cpp, creature_actions.cpp, round_end.cpp) ----
    // One queued action, or the round end; none outside Resolving or when the round end
    // had nothing to show.
    std::optional<Resolution> resolve_next();
    std::vector<Resolution> resolve_all();
    // A creature's queued Lane action.
    AttackEvent creature_attack(std::size_t creature, Direction direction);
    // Burns, scoring, flags going home, then the next phase; an event when anything burned or scored.
    std::optional<RoundEndEvent> round_end();

    // ---- Attack kinds (rules/attacks.hpp; attacks_shots.cpp, attacks_sweeps.cpp) ----
    AttackEvent shoot(std::size_t robot, rules::Diagonal diagonal);
    AttackEvent call(std::size_t robot, std::int8_t x, std::int8_t y);
    VolleyEvent volley(std::size_t robot, Direction direction);
    BeamEvent beam(std::size_t robot, Direction direction);
    GustEvent gust(std::size_t robot, Direction direction, std::uint8_t line);
    SweepEvent sweep(std::size_t robot, Direction direction);
    BurstEvent burst(std::size_t robot);
    YoyoEvent yoyo(std::size_t robot, Direction direction);
    ChainEvent chain(std::size_t robot, Direction direction);
    // The arcs from a first target on (x, y) through every piece connected to it.
    std::vector<ChainHop> chain_hops(std::size_t robot, std::int8_t x, std::int8_t y) const;
    AttackEvent chain_strike(std::size_t robot, Pos from, Pos to, Direction direction,
                             std::optional<Piece> piece, bool spared);

    // ---- Attack previews on copies (preview.cpp); the match itself never changes ----
    // None for Repair (and for an index that names no robot).
    std::optional<std::pair<Resolution, Match>> preview(std::size_t robot, std::int8_t x, std::int8_t y,
                                                        const Ability& ability) const;
    std::pair<AttackEvent, Match> preview_call(std::size_t robot, std::int8_t x, std::int8_t y,
                                               std::int8_t target_x, std::int8_t target_y) const;
    std::pair<YoyoEvent, Match> preview_yoyo(std::size_t robot, std::int8_t x, std::int8_t y,
                                             Direction direction) const;
    std::pair<ChainEvent, Match> preview_chain(std::size_t robot, std::int8_t x, std::int8_t y,
                                               Direction direction) const;
    std::pair<VolleyEvent, Match> preview_volley(std::size_t robot, std::int8_t x, std::int8_t y,
                                                 Direction direction) const;
};

}  // namespace zorv_rules::rules
