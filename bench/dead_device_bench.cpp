// What a dead stick costs a scan: eight healthy USB drives that answer
// every command after 1 ms of the machine's virtual time, alone and with a
// ninth stick that never answers. The budget: the dead stick adds at most
// one time-out (10 s) of virtual time. The counters are virtual
// milliseconds; the benchmark's own time is the real cost of the scan.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/sim/sim_machine.h"
#include "ui/app_state.h"
#include "ui/scan_steps.h"

namespace zentrova {
namespace {

constexpr std::uint64_t kTimeOutMs = 10'000;

std::string Machine(int healthy, bool withDeadStick) {
  std::string text =
      R"({ "format": "zentrova-machine/1", "clock": "2012-09-20 15:56:02", "drives": [)";
  const int drives = healthy + (withDeadStick ? 1 : 0);
  for (int i = 0; i < drives; ++i) {
    if (i) text += ",";
    const char letter = static_cast<char>('C' + i);
    const bool dead = withDeadStick && i == healthy / 2;  // in the middle of the scan
    text += std::string(R"({ "root": ")") + letter + R"(:\\", "descriptor": { "busType": 7 },)" +
            R"( "deviceNumber": { "deviceType": 7, "deviceNumber": )" + std::to_string(i + 1) +
            R"( }, "device": ")" + (dead ? "dead" : "healthy") + R"(" })";
  }
  text += R"(], "devices": { "healthy": { "latencyMs": 1 }, "dead": { "hangAfter": 0 } } })";
  return text;
}

// The virtual time of one scan of the machine.
std::uint64_t ScanVirtualMs(const std::string& text) {
  auto machine = platform::sim::SimMachine::FromText(text, "bench.json");
  auto state = std::make_unique<ui::AppState>();
  ui::ScanDrives(*state, *machine);
  std::uint64_t total = 0;
  for (const auto& record : machine->Commands()) total += record.elapsedMs;
  for (const auto& record : machine->NvmeCommands()) total += record.elapsedMs;
  return total;
}

void BM_ScanEightHealthyAndOneDeadStick(benchmark::State& bm) {
  const std::string alone = Machine(8, false);
  const std::string withDead = Machine(8, true);
  const std::uint64_t aloneMs = ScanVirtualMs(alone);
  std::uint64_t withDeadMs = 0;
  for (auto _ : bm) withDeadMs = ScanVirtualMs(withDead);
  const std::uint64_t extra = withDeadMs - aloneMs;
  bm.counters["healthy_ms"] = static_cast<double>(aloneMs);
  bm.counters["with_dead_ms"] = static_cast<double>(withDeadMs);
  bm.counters["dead_extra_ms"] = static_cast<double>(extra);
  bm.counters["budget_ms"] = static_cast<double>(kTimeOutMs);
  if (extra > kTimeOutMs) bm.SkipWithError("the dead stick costs more than one time-out");
}
BENCHMARK(BM_ScanEightHealthyAndOneDeadStick)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zentrova
