#pragma once
// Stages, slots and run conditions.
//
// A slot is one system, an ordered chain of slots, or an unordered set of slots. Run
// conditions (functions returning bool, with the same parameters as systems) attach to any
// slot, are evaluated when the slot is reached, and combine with AND: the first that answers
// false skips the slot. Every system's commands are applied as soon as it returns, so each
// later slot sees the spawns, despawns and inserts of the earlier ones in the same frame.
// The members of an unordered set promise nothing about their order (today they run one
// after another in the order given).
//
//   app.add_systems(Update, chain(
//       system(board_keys).run_if(match_screen),
//       pointer_input,
//       unordered(files::open, receive_settings_file),
//       chain(run_bot_turn, step_resolution).run_if(demonstration)));
//
// A slot added on its own may be ordered after named systems added by other plugins:
// `system(play_cues).after(track_scores)` (a label is the function a system was made from,
// or a name given with named()). The stage keeps the order of addition otherwise. A label that
// names no system orders nothing.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/commands.hpp"
#include "engine/messages.hpp"
#include "engine/query.hpp"
#include "engine/system.hpp"
#include "engine/world.hpp"

namespace engine {

// The stages of a frame, run in this order. Startup runs once, before the first frame.
//   First       engine: clocks, message buffers turn over
//   PreUpdate   engine: window events, keyboard and mouse state
//   Update      the game
//   PostUpdate  engine: layout, transform and visibility propagation
//   Last        engine: render
enum class Stage : std::uint8_t { Startup, First, PreUpdate, Update, PostUpdate, Last };
inline constexpr std::size_t kStageCount = 6;

inline constexpr Stage Startup = Stage::Startup;
inline constexpr Stage First = Stage::First;
inline constexpr Stage PreUpdate = Stage::PreUpdate;
inline constexpr Stage Update = Stage::Update;
inline constexpr Stage PostUpdate = Stage::PostUpdate;
inline constexpr Stage Last = Stage::Last;

class Slot {
public:
    // Any function or lambda whose parameters are system parameters is a slot.
    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, Slot>)
    Slot(F&& system)  // NOLINT(google-explicit-constructor): systems are written bare in chains
        : kind_(Kind::System), system_(make_system(std::forward<F>(system))) {}

    Slot(Slot&&) = default;
    Slot& operator=(Slot&&) = default;

    template <class C>
    Slot run_if(C&& condition) && {
        conditions_.push_back(make_system(std::forward<C>(condition)));
        return std::move(*this);
    }
    Slot after(SystemLabel label) && {
        after_.push_back(std::move(label));
        return std::move(*this);
    }
    // Names the slot (a system's name shows in logs); others can order after the name.
    Slot named(std::string name) && {
        if (system_) system_->set_name(name);
        name_ = std::move(name);
        return std::move(*this);
    }

    template <class... S>
    friend Slot chain(S&&... slots);
    template <class... S>
    friend Slot unordered(S&&... slots);
    friend class Schedule;

private:
    enum class Kind : std::uint8_t { System, Chain, Unordered };
    explicit Slot(Kind kind) : kind_(kind) {}

    bool holds(const SystemLabel& label) const;
    bool orders_inside() const;
    std::size_t system_count() const;
    void run(World& world);

    Kind kind_;
    std::unique_ptr<SystemBase> system_;
    std::vector<Slot> members_;
    std::vector<std::unique_ptr<SystemBase>> conditions_;
    std::vector<SystemLabel> after_;
    std::string name_;
};

// An ordered run: each slot starts after the previous one has finished.
template <class... S>
Slot chain(S&&... slots) {
    Slot made(Slot::Kind::Chain);
    made.members_.reserve(sizeof...(S));
    (made.members_.push_back(Slot(std::forward<S>(slots))), ...);
    return made;
}

// An unordered set: its members may run in any order.
template <class... S>
Slot unordered(S&&... slots) {
    Slot made(Slot::Kind::Unordered);
    made.members_.reserve(sizeof...(S));
    (made.members_.push_back(Slot(std::forward<S>(slots))), ...);
    return made;
}

// One system as a slot, to attach a condition or a name: system(f).run_if(c).
template <class F>
Slot system(F&& f) {
    return Slot(std::forward<F>(f));
}

// The slots of one stage.
class Schedule {
public:
    void add(Slot slot);
    void run(World& world);
    std::size_t system_count() const;

private:
    void sort();

    std::vector<Slot> slots_;
    bool sorted_ = true;
};

class Schedules {
public:
    Schedule& operator[](Stage stage) { return stages_[static_cast<std::size_t>(stage)]; }

private:
    std::array<Schedule, kStageCount> stages_;
};

// Ready-made run conditions.
template <class T>
auto resource_exists() {
    return [](World& world) { return world.contains_resource<T>(); };
}
template <class T>
auto resource_equals(T value) {
    return [value = std::move(value)](Res<T> resource) { return *resource == value; };
}
template <class T>
auto resource_changed() {
    return [](Res<T> resource) { return resource.is_changed(); };
}
// resource_is<Screen>([](const Screen& s) { return s == Screen::Online; })
template <class T, class P>
auto resource_is(P predicate) {
    return [predicate = std::move(predicate)](Res<T> resource) {
        return static_cast<bool>(predicate(*resource));
    };
}

}  // namespace engine
