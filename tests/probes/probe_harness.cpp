#include "probe_harness.h"

#include "core/text.h"
#include "probes/cascade.h"

namespace zentrova::probes::testing {

ProbeRun RunCascade(const std::string& scsiRules, const std::string& vid, const std::string& pid,
                    const std::string& extraDevice) {
  const std::string text = R"({
    "format": "zentrova-machine/1",
    "clock": "2012-09-20 15:56:02",
    "drives": [ { "root": "E:\\", "descriptor": { "busType": 7 }, "device": "disk" } ],
    "devices": { "disk": { )" + (extraDevice.empty() ? "" : extraDevice + ",") +
                           R"( "scsi": )" + scsiRules + R"( } }
  })";
  auto machine = platform::sim::SimMachine::FromText(text, "probe-test.json");
  core::CoreState state;
  std::string diagnostics;
  state.diagnostics.SetWriter([&](std::string_view line) { diagnostics += line; });
  const std::size_t row = core::DriveTable::IndexOf('E');
  state.table.setCurrentIndex(row);
  state.table.current()[core::DriveLetter] = "E";
  state.table.current()[core::VidText] = vid;
  state.table.current()[core::PidText] = pid;

  core::Transport transport(*machine);
  transport.SetHandle(machine->Open("\\\\.\\E:", platform::Access::kReadWrite));
  RunControllerProbes(state, *machine, transport);

  ProbeRun run;
  run.row = state.table.row(row);
  run.statusLog = state.statusLog.text();
  run.diagnostics = diagnostics;
  run.found = state.found;
  for (const auto& record : machine->Commands()) run.cdbs.push_back(core::SpacedHex(record.cdb));
  return run;
}

}  // namespace zentrova::probes::testing
