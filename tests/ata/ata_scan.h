#pragma once
// Runs the scan driver with the ATA identification and the partition steps
// over a small simulated machine, and keeps what the tests assert on.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ata/ata_state.h"
#include "core/core_state.h"
#include "platform/sim/sim_machine.h"

namespace zentrova::ata::testing {

struct AtaScan {
  std::unique_ptr<platform::sim::SimMachine> machine;
  core::CoreState core;
  AtaState ata;

  // Scans the machine given by its text; `setUp` prepares the state first
  // (switches, log file).
  explicit AtaScan(const std::string& machineText,
                   const std::function<void(core::CoreState&)>& setUp = {});

  const core::Row& row(char letter) const {
    return core.table.row(core::DriveTable::IndexOf(letter));
  }
  // "D0 01 01 4F C2 B0 B0 in 512" for every ATA request, in order.
  std::vector<std::string> AtaTrace() const;
};

// A machine with the given drives (JSON objects) and devices (members).
std::string Machine(const std::string& drives, const std::string& devices = "",
                    const std::string& extra = "");

// A SATA drive object on physical drive `number` served by `device`.
std::string SataDrive(char letter, int number, const std::string& device,
                      const std::string& extra = "");

}  // namespace zentrova::ata::testing
