#pragma once
// The drive scan driver: walks the logical drives in the order the system
// lists them, gives each letter without a row a row, fills its basic
// identity and hands the drive to the inspections that fit its bus.

#include <cstdint>
#include <functional>

#include "core/core_state.h"
#include "core/transport.h"
#include "platform/platform.h"
#include "platform/storage_descriptor.h"

namespace zentrova::core {

// One drive while the scan works on it.
struct DriveScan {
  char letter = 0;
  platform::Handle queryHandle = platform::kInvalidHandle;
  platform::Handle volumeHandle = platform::kInvalidHandle;
  std::uint32_t busType = 0;
  std::uint32_t deviceType = 0;     // platform/device_type.h; 0 when unknown
  std::uint32_t physicalDrive = 0;  // the device number, 0 when unknown
  Transport& transport;             // aimed at the volume handle
};

// The inspections the scan hands a drive to. A step that is not given is
// not run; the scan goes on with the next one.
struct ScanSteps {
  // Drive-to-device association with the serial-number step (USB drives).
  std::function<void(DriveScan&)> associateUsb;
  // ATA identification and health, which begins with the association
  // without the serial-number step.
  std::function<void(DriveScan&)> inspectAta;
  // Partition, alignment and capacity steps.
  std::function<void(DriveScan&)> inspectPartition;
  // NVMe identity and health (drives on an NVMe bus).
  std::function<void(DriveScan&)> inspectNvme;
  // The controller probe cascade (USB drives).
  std::function<void(DriveScan&)> runControllerProbes;
  // The drive behind a USB bridge, when the cascade found no flash
  // controller.
  std::function<void(DriveScan&)> inspectBridgedDrive;
};

class ScanDriver {
 public:
  ScanDriver(CoreState& state, platform::Platform& platform, const ScanSteps& steps)
      : state_(state), platform_(platform), steps_(steps) {}

  // Scans every logical drive that has no row yet.
  void ScanDrives();

 private:
  void ScanDrive(const std::string& driveString, Transport& transport);
  bool AlreadyScanned(char letter) const;
  void CopyDescriptorTexts(const platform::StorageDescriptorFields& descriptor);

  CoreState& state_;
  platform::Platform& platform_;
  const ScanSteps& steps_;
};

}  // namespace zentrova::core
