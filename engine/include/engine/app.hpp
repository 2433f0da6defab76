#pragma once
// The application: a world, its stages and the plugins that fill them.
//
//   engine::App app;
//   app.add_plugins(WindowPlugins{...}, GamePlugin{});  // each build() runs once, now, in order
//   return app.run();                                   // the runner owns the loop
//
// A plugin is any type with `void build(App&)`; a group is a plugin whose build adds others.
// `update()` runs one frame: the Startup chain the first time, then First, PreUpdate,
// Update, PostUpdate and Last. The App itself provides Time, RealTime, TimeStep, the
// IoTaskPool and the AppExit message, and fills First with the clock and message-buffer systems.
//
// The runner: `run()` hands the App to the runner set with set_runner (the window layer
// installs its event loop there) and returns what the runner returns. The default runner runs
// frames until an AppExit message is written, or with success after the frame that saw a stop
// signal (stop_signals.hpp). Tests call update() themselves instead.

#include <functional>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/commands.hpp"
#include "engine/handle.hpp"
#include "engine/messages.hpp"
#include "engine/query.hpp"
#include "engine/schedule.hpp"
#include "engine/system.hpp"
#include "engine/tasks.hpp"
#include "engine/time.hpp"
#include "engine/world.hpp"

namespace engine {

// The message that ends the loop, with the process exit status (0 is success).
struct AppExit {
    int status = 0;
    static AppExit success() { return {0}; }
    static AppExit error(int status = 1) { return {status == 0 ? 1 : status}; }
    bool is_success() const { return status == 0; }
    friend bool operator==(const AppExit&, const AppExit&) = default;
};

class App;

template <class P>
concept Plugin = requires(P& plugin, App& app) { plugin.build(app); };

using Runner = std::function<AppExit(App&)>;

class App {
public:
    App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Builds each plugin once, in the order given. Adding a plugin type a second time stops
    // the program: its build would register everything twice.
    template <Plugin... Ps>
    App& add_plugins(Ps&&... plugins) {
        (add_one(std::forward<Ps>(plugins)), ...);
        return *this;
    }
    template <Plugin P>
    bool has_plugin() const {
        for (const TypeKey key : plugins_) {
            if (key == type_key<P>()) return true;
        }
        return false;
    }

    // Creates the default value only when the resource is absent.
    template <class T>
    App& init_resource() {
        world_.init_resource<T>();
        return *this;
    }
    // Creates or replaces the resource.
    template <class T>
    App& insert_resource(T&& value) {
        world_.insert_resource(std::forward<T>(value));
        return *this;
    }
    // Registers a message type (again is harmless).
    template <class T>
    App& add_message() {
        world_.resource_mut<MessageRegistry>()->add<T>(world_);
        return *this;
    }
    // Creates the asset store for T when absent.
    template <class T>
    App& init_asset() {
        world_.init_resource<Assets<T>>();
        return *this;
    }

    App& add_systems(Stage stage, Slot slot);

    App& set_runner(Runner runner);
    // Hands the loop to the runner and returns its result.
    AppExit run();
    // Runs one frame (and the Startup chain before the first one).
    void update();
    // The exit asked for by AppExit messages written since the last call: the first failing
    // status if there is one, else success; none when no AppExit was written.
    std::optional<AppExit> should_exit();

    World& world() { return world_; }
    const World& world() const { return world_; }

private:
    template <class P>
    void add_one(P&& plugin) {
        using Type = std::remove_cvref_t<P>;
        if (has_plugin<Type>()) duplicate_plugin(typeid(Type).name());
        plugins_.push_back(type_key<Type>());
        plugin.build(*this);
    }
    [[noreturn]] static void duplicate_plugin(const char* type);

    World world_;
    Schedules schedules_;
    Runner runner_;
    std::vector<TypeKey> plugins_;
    bool started_ = false;
    std::uint64_t exit_cursor_ = 0;
};

// The default runner: frames until an AppExit message is written or a stop signal arrives.
AppExit run_until_exit(App& app);

}  // namespace engine
