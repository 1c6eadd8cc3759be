#pragma once
// Answers every command block the host sends to the gadget: a command that
// one of the device's SCSI rules matches goes to the simulated machine (so
// rules answer exactly as in a simulated run, `times` included); the
// standard commands the kernel needs are answered from the small image;
// anything else goes to the simulated machine too, where the device's
// emulator (a controller or bridge named by "responder") or its default
// answers it. A request the device never answers there (a rule or default
// that hangs) is one the gadget never answers; the device's own faults
// (hanging, leaving, latency) are the gadget's to play, in real time.
// When the drive's physical drive has a `medium`, its block commands
// (capacity, reads and writes) are answered from that medium instead of
// the image.

#include <memory>
#include <span>
#include <string>

#include "device_faults.h"
#include "medium_commands.h"
#include "platform/sim/machine_model.h"
#include "platform/sim/sim_machine.h"
#include "scsi_answer.h"
#include "served_drive.h"
#include "served_medium.h"
#include "standard_commands.h"

namespace zentrova::vm {

enum class DataPhase { kNone, kIn, kOut };

class DriveResponder {
 public:
  // Throws MachineError or std::runtime_error on an unusable file.
  explicit DriveResponder(const std::string& machineFile);

  const ServedDrive& Drive() const { return drive_; }
  // The served device's hangAfter, vanishAfter and latencyMs.
  const DeviceFaults& Faults() const { return faults_; }
  // The drive's medium, or nullptr when it has none.
  ServedMedium* Medium() { return medium_.get(); }

  ScsiAnswer Answer(std::span<const std::uint8_t> cdb, DataPhase phase, std::uint32_t transfer,
                    std::span<const std::uint8_t> payload);

  // Whether Answer answers the command from the gadget's own image or
  // medium (no rule of the device matches it and the kernel needs it
  // answered) rather than through the simulated machine.
  bool AnswersFromImage(std::span<const std::uint8_t> cdb, DataPhase phase,
                        std::uint32_t transfer) const;

 private:
  bool RuleMatches(std::span<const std::uint8_t> cdb, DataPhase phase,
                   std::uint32_t transfer) const;
  ScsiAnswer FromMachine(std::span<const std::uint8_t> cdb, DataPhase phase, std::uint32_t transfer,
                         std::span<const std::uint8_t> payload);

  platform::sim::Machine parsed_;
  ServedDrive drive_;
  DeviceFaults faults_;  // taken out of parsed_ before the machine is made
  std::unique_ptr<platform::sim::SimMachine> machine_;
  platform::Handle volume_ = platform::kInvalidHandle;
  StandardCommands standard_;
  std::unique_ptr<ServedMedium> medium_;
};

}  // namespace zentrova::vm
