#include <gtest/gtest.h>

#include <fmt/format.h>
#include <string>
#include <vector>

#include "engine/app.hpp"

namespace {

using namespace engine;

struct Scored {
    int points = 0;
};
struct Heard {
    std::vector<std::string> lines;
};

// Writes on the frames listed; two readers (one before, one after the writer) note what they
// read each frame.
struct MessageApp {
    App app;
    explicit MessageApp(std::vector<int> write_on) {
        app.add_message<Scored>().init_resource<Heard>();
        auto reader = [](std::string name) {
            return [name](MessageReader<Scored> scored, ResMut<Heard> heard, Res<Time>) {
                std::string line = name;
                for (const Scored& s : scored.read()) line += fmt::format(" {}", s.points);
                heard->lines.push_back(line);
            };
        };
        app.add_systems(Update, chain(reader("early"),
                                      [write_on](MessageWriter<Scored> out, Local<int> frame) {
                                          ++*frame;
                                          for (const int f : write_on) {
                                              if (f == *frame) out.write(Scored{f * 10});
                                          }
                                      },
                                      reader("late")));
    }
    std::vector<std::string> run(int frames) {
        for (int i = 0; i < frames; ++i) app.update();
        return app.world().resource<Heard>().lines;
    }
};

TEST(Messages, EveryReaderSeesEachMessageOnce) {
    MessageApp m({1, 2, 2});
    EXPECT_EQ(m.run(3), (std::vector<std::string>{"early", "late 10", "early 10", "late 20 20", "early 20 20",
                                                   "late"}));
}

TEST(Messages, AMessageIsGoneAfterTwoFrames) {
    App app;
    app.add_message<Scored>();
    app.add_message<Scored>();  // registering again changes nothing
    std::vector<std::size_t> buffered;
    app.add_systems(Update, [](MessageWriter<Scored> out, Local<int> frame) {
        if (++*frame == 1) out.write(Scored{1});
    });
    app.add_systems(Last, [&buffered](Res<Messages<Scored>> all) { buffered.push_back(all->size()); });
    for (int i = 0; i < 3; ++i) app.update();
    // Written in frame one: still buffered through frame two, dropped when frame three starts.
    EXPECT_EQ(buffered, (std::vector<std::size_t>{1, 1, 0}));

    // A reader that first runs after that sees nothing old.
    std::size_t late = 99;
    run_once(app.world(), [&](MessageReader<Scored> r) { late = r.unread(); });
    EXPECT_EQ(late, 0u);
}

TEST(Messages, AReaderThatSkipsAFrameStillSeesLastFramesMessages) {
    App app;
    app.add_message<Scored>().init_resource<Heard>();
    app.add_systems(Update, chain(
        [](MessageWriter<Scored> out, Local<int> frame) { out.write(Scored{++*frame}); },
        system([](MessageReader<Scored> in, ResMut<Heard> heard) {
            std::string line;
            for (const auto& s : in.read()) line += fmt::format("{}", s.points);
            heard->lines.push_back(line);
        }).run_if([](Local<int> n) { return ++*n % 2 == 0; })));
    for (int i = 0; i < 5; ++i) app.update();
    // Runs on frames 2 and 4: each time it sees the previous frame's message and its own frame's.
    EXPECT_EQ(app.world().resource<Heard>().lines, (std::vector<std::string>{"12", "34"}));
}

}  // namespace
