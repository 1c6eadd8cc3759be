#pragma once
// The machine-readable output of `zentrova --json`.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/sim/sim_machine.h"
#include "ui/app_state.h"
#include "ui/screen_record.h"

namespace zentrova::app {

// An 8-bit text as JSON: each byte becomes the character of the same
// number (U+0000 to U+00FF).
nlohmann::json ByteText(const std::string& text);

// One pass-through request record.
nlohmann::json CommandJson(const platform::sim::CommandRecord& record);

// What the screen shows after one step (the start-up refresh or an event),
// and what the step caused.
struct StepView {
  std::string after;
  ui::Screen screen;
  std::vector<std::string> links;  // the texts of the report's links
  std::string report;              // the current report text
  std::string statusLog;
  ui::StepEffects effects;
};

nlohmann::json StepJson(const StepView& step);

nlohmann::json OutputJson(const std::vector<StepView>& steps, const ui::AppState& state,
                          const std::vector<std::string>& usbDevices,
                          const std::vector<platform::sim::CommandRecord>& commands,
                          const std::optional<std::string>& logFile);

// The NVMe drives found, by letter ("nvme" key; only when there is one).
nlohmann::json NvmeDrivesJson(const nvme::NvmeState& state);
// The SATA disks found behind USB bridges, by letter ("bridgedSata" key;
// only when there is one). Their health readings are in the table.
nlohmann::json BridgedSataJson(const ui::AppState& state);
// One NVMe admin command record ("nvmeCommands" key).
nlohmann::json NvmeCommandJson(const platform::sim::NvmeCommandRecord& record);

// How long each drive's requests took in all, in milliseconds, by letter
// ("elapsedMs" key): the machine's virtual time on a simulated machine,
// the measured time on a real one. Empty when no request took any time.
nlohmann::json DriveElapsedJson(const std::vector<platform::sim::CommandRecord>& commands,
                                const std::vector<platform::sim::NvmeCommandRecord>& nvmeCommands);

}  // namespace zentrova::app
