#pragma once
// Runs the probe cascade on drive E of a small simulated machine and keeps
// what a test asserts on: the row, the status log, the diagnostics and the
// commands the device received.

#include <memory>
#include <string>
#include <vector>

#include "core/core_state.h"
#include "core/drive_table.h"
#include "core/transport.h"
#include "platform/sim/sim_machine.h"

namespace zentrova::probes::testing {

struct ProbeRun {
  core::Row row;
  std::string statusLog;
  std::string diagnostics;
  std::vector<std::string> cdbs;  // "06 05 00 ..." of every command, in order
  bool found = false;
};

// `scsiRules` is the JSON array of the device's rules; `extraDevice` adds
// keys to the device object (for example "\"scsiDefault\": \"fail\"").
ProbeRun RunCascade(const std::string& scsiRules, const std::string& vid = "",
                    const std::string& pid = "", const std::string& extraDevice = "");

}  // namespace zentrova::probes::testing
