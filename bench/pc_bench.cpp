// Benchmarks of the emulated PC: turning a frame into host pixels, and how fast the headless
// host runs a program that waits for the retrace.
#include <benchmark/benchmark.h>

#include <variant>

#include "host_headless/headless_host.h"
#include "pc/machine.h"
#include "pc/render.h"
#include "text/text.h"

const char text_closing_line[] = "\n";

namespace {

headless::Script empty_script() { return std::get<headless::Script>(headless::parse_script("")); }

void BM_RenderGraphicsFrame(benchmark::State& state) {
    headless::HeadlessHost host(empty_script());
    pc::Machine m(host);
    m.set_mode(pc::VideoMode::graphics320x200);
    for (int i = 0; i < pc::frame_bytes; ++i) m.video().write(i, static_cast<std::uint8_t>(i * 7));
    pixels::Image image;
    for (auto _ : state) {
        pc::render(m.video().frame(), image);
        benchmark::DoNotOptimize(image.pixels.data());
    }
}
BENCHMARK(BM_RenderGraphicsFrame);

void BM_RenderTextFrame(benchmark::State& state) {
    headless::HeadlessHost host(empty_script());
    pc::Machine m(host);
    pixels::Image image;
    for (auto _ : state) {
        pc::render(m.video().frame(), image);
        benchmark::DoNotOptimize(image.pixels.data());
    }
}
BENCHMARK(BM_RenderTextFrame);

// 10,000 retrace waits under the headless host; reported as emulated frames per wall second.
void BM_HeadlessRetraceWaits(benchmark::State& state) {
    constexpr int waits = 10'000;
    for (auto _ : state) {
        headless::HeadlessHost host(std::get<headless::Script>(headless::parse_script("wait 200000\n")));
        pc::Machine m(host);
        pc::install_machine(&m);
        for (int i = 0; i < waits; ++i) SyncToVerticalRetrace();
        pc::install_machine(nullptr);
    }
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(waits) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessRetraceWaits)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
