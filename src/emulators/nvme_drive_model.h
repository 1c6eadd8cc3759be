#pragma once
// A simulated NVMe drive: answers Identify Controller, Identify Namespace
// and the SMART / Health log from its parameters. The "nvme-ssd" responder
// serves it on PCI Express; the USB bridge emulators serve it behind their
// vendor pass-through.
//
// Parameters (all optional): model, serial, firmware (texts), vendorId,
// temperatureCelsius, availableSpare, spareThreshold, percentageUsed,
// dataUnitsRead, dataUnitsWritten, powerCycles, powerOnHours,
// unsafeShutdowns, mediaErrors, criticalWarning, namespaceBlocks,
// blockShift (9: 512-byte blocks).

#include <optional>
#include <span>

#include "emulators/emulator_support.h"

namespace zentrova::emulators {

class NvmeDriveModel {
 public:
  // Reads its parameters; the caller calls p.Finish().
  explicit NvmeDriveModel(Params& p);

  // The answer to one admin command given as its submission queue entry:
  // data for the three commands it knows, an error status for any other.
  Answer Admin(std::span<const std::uint8_t> entry) const;

  Bytes IdentifyController() const;
  Bytes IdentifyNamespace() const;
  Bytes HealthLog() const;

 private:
  std::string model_;
  std::string serial_;
  std::string firmware_;
  std::uint32_t vendorId_;
  std::uint32_t temperatureCelsius_;
  std::uint32_t availableSpare_;
  std::uint32_t spareThreshold_;
  std::uint32_t percentageUsed_;
  std::uint32_t dataUnitsRead_;
  std::uint32_t dataUnitsWritten_;
  std::uint32_t powerCycles_;
  std::uint32_t powerOnHours_;
  std::uint32_t unsafeShutdowns_;
  std::uint32_t mediaErrors_;
  std::uint32_t criticalWarning_;
  std::uint32_t namespaceBlocks_;
  std::uint32_t blockShift_;
};

}  // namespace zentrova::emulators
