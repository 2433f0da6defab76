#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/app.hpp"

namespace {

using namespace engine;

struct Log {
    std::vector<std::string> lines;
};

struct Marker {};

TEST(App, Smoke) {
    App app;
    app.init_resource<Log>();
    app.add_systems(Update, chain([](ResMut<Log> log, Commands commands) {
        log->lines.push_back("a");
        commands.spawn(Marker{});
    }, [](ResMut<Log> log, Query<Entity, With<Marker>> q) {
        log->lines.push_back(fmt::format("b{}", q.count()));
    }));
    app.update();
    EXPECT_EQ(app.world().resource<Log>().lines, (std::vector<std::string>{"a", "b1"}));
}

}  // namespace
