// CPU cost of the scan: the probe cascade over a device that answers every
// command with check-condition, and a scan of 24 such USB drives.
//
// "per command" is the cascade's CPU time divided by the commands it sent,
// minus one fill of the 65546-byte data buffer (which every command does
// by rule, BM_BufferFill measures it).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/transport.h"
#include "platform/sim/sim_machine.h"
#include "probes/cascade.h"
#include "ui/app_state.h"
#include "ui/scan_steps.h"

namespace zentrova {
namespace {

std::string UsbMachine(int drives) {
  std::string text = R"({ "format": "zentrova-machine/1", "clock": "2012-09-20 15:56:02", "drives": [)";
  for (int i = 0; i < drives; ++i) {
    if (i) text += ",";
    const char letter = static_cast<char>('C' + i);
    text += std::string(R"({ "root": ")") + letter + R"(:\\", "descriptor": { "busType": 7 },)" +
            R"( "deviceNumber": { "deviceType": 7, "deviceNumber": )" + std::to_string(i + 1) +
            R"( }, "device": "mute" })";
  }
  text += R"(], "devices": { "mute": { "scsiDefault": "check-condition" } } })";
  return text;
}

void BM_BufferFill(benchmark::State& bm) {
  auto machine = platform::sim::SimMachine::FromText(UsbMachine(1), "bench.json");
  core::Transport transport(*machine);
  for (auto _ : bm) {
    transport.Fill(0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BufferFill);

void BM_CascadeCheckCondition(benchmark::State& bm) {
  std::size_t commands = 0;
  std::size_t before = 0;
  auto machine = platform::sim::SimMachine::FromText(UsbMachine(1), "bench.json");
  core::Transport transport(*machine);
  transport.SetHandle(machine->Open("\\\\.\\C:", platform::Access::kReadWrite));
  for (auto _ : bm) {
    ui::AppState state;
    state.core.table.setCurrentIndex('C');
    state.core.table.current()[core::DriveLetter] = "C";
    before = machine->Commands().size();
    probes::RunControllerProbes(state.core, *machine, transport, state.images);
    commands = machine->Commands().size() - before;
  }
  bm.counters["commands"] = static_cast<double>(commands);
  bm.counters["per_command"] = benchmark::Counter(
      static_cast<double>(commands) * static_cast<double>(bm.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CascadeCheckCondition);

void BM_Scan24UsbDrives(benchmark::State& bm) {
  const std::string text = UsbMachine(24);
  for (auto _ : bm) {
    bm.PauseTiming();
    auto machine = platform::sim::SimMachine::FromText(text, "bench.json");
    auto state = std::make_unique<ui::AppState>();
    bm.ResumeTiming();
    ui::ScanDrives(*state, *machine);
    benchmark::DoNotOptimize(state->core.table.row('Z'));
  }
}
BENCHMARK(BM_Scan24UsbDrives)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zentrova
