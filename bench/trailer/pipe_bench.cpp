// Recording's pipe: 2560 by 1440 RGBA frames (14.7 MB each) written through a spawned child's
// standard input into a child that discards them. The recorder needs at least 60 a second.

#include <benchmark/benchmark.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/process.hpp"

namespace {

void PipeFrames(benchmark::State& state) {
    std::signal(SIGPIPE, SIG_IGN);
    // dd reads its standard input and writes it to /dev/null, as an encoder that keeps up would.
    const auto dd = platform::find_program("dd");
    if (!dd) {
        state.SkipWithError("no dd on PATH");
        return;
    }
    auto child = platform::spawn(*dd, {dd->string(), "of=/dev/null", "bs=4M", "status=none"}, platform::Pipe::Input);
    if (!child) {
        state.SkipWithError(child.error().c_str());
        return;
    }
    const std::string frame(std::size_t{2560} * 1440 * 4, '\x7f');
    for (auto _ : state) {
        if (!child->write_input(frame)) {
            state.SkipWithError("the child stopped reading");
            break;
        }
    }
    child->close_pipe();
    (void)child->wait();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(frame.size()));
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(PipeFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
