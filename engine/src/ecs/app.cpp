/*
 * Runs the application frame by frame. The constructor puts the basic resources into the world and
 * the time and message systems into First; update() runs Startup once and then the per-frame
 * stages in order; run() passes control to a runner, by default a loop that ends on an AppExit
 * message or a stop signal.
 */
#include "engine/app.hpp"

#include <fmt/format.h>

#include "engine/check.hpp"
#include "engine/stop_signals.hpp"

namespace engine {

App::App() : runner_(run_until_exit) {
    world_.init_resource<MessageRegistry>();
    world_.init_resource<TimeStep>();
    world_.init_resource<RealTime>();
    world_.init_resource<Time>();
    world_.init_resource<IoTaskPool>();
    add_message<AppExit>();
    schedules_[First].add(chain(system(update_time).named("update_time"),
                                system(update_messages).named("update_messages")));
}

void App::duplicate_plugin(const char* type) {
    // fail() aborts the process, so this does not return.
    fail(fmt::format("plugin {} was added twice", readable_type_name(type)));
}

App& App::add_systems(Stage stage, Slot slot) {
    schedules_[stage].add(std::move(slot));
    return *this;
}

App& App::set_runner(Runner runner) {
    runner_ = std::move(runner);
    return *this;
}

AppExit App::run() {
    // The runner is moved out so that it may replace itself (or be absent) while it runs.
    Runner runner = std::move(runner_);
    // A run() called from inside the runner therefore gets the default loop.
    runner_ = run_until_exit;
    return runner ? runner(*this) : run_until_exit(*this);
}

void App::update() {
    if (!started_) {
        started_ = true;
        schedules_[Startup].run(world_);
    }
    for (const Stage stage : {First, PreUpdate, Update, PostUpdate, Last}) {
        schedules_[stage].run(world_);
    }
}

std::optional<AppExit> App::should_exit() {
    const auto& messages = world_.resource<Messages<AppExit>>();
    std::optional<AppExit> exit;
    auto take = [&](std::span<const Messages<AppExit>::Entry> entries) {
        for (const auto& entry : entries) {
            // The first exit stands unless it is a success and a failure follows: success, failure
            // A, failure B gives failure A.
            if (!exit || (exit->is_success() && !entry.value.is_success())) exit = entry.value;
        }
    };
    take(messages.previous_from(exit_cursor_));
    take(messages.current_from(exit_cursor_));
    // Moving the cursor to the end means an exit is reported by one call only.
    exit_cursor_ = messages.end_id();
    return exit;
}

AppExit run_until_exit(App& app) {
    while (true) {
        // As with a window's close, the frame that sees the stop signal still runs.
        const bool stopping = stop_signal() != 0;
        app.update();
        // Asked before the stop signal, so a failure sent in the last frame is not hidden by
        // success.
        if (auto exit = app.should_exit()) return *exit;
        if (stopping) return AppExit::success();
    }
}

}  // namespace engine
