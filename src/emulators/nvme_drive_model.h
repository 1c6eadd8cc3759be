#pragma once
// A simulated NVMe drive with one namespace: answers Identify Controller,
// Identify Namespace 1, the Error Information log (no errors) and the
// SMART / Health log from its parameters, and every other admin command
// with the error status a drive gives. It announces no optional admin
// command (no self-test) and no log page offsets. The "nvme-ssd" responder
// serves it on PCI Express; the USB bridge emulators serve it behind their
// vendor pass-through.
//
// Parameters (all optional): model, serial, firmware (texts), vendorId,
// temperatureCelsius, availableSpare, spareThreshold, percentageUsed,
// dataUnitsRead, dataUnitsWritten, powerCycles, powerOnHours,
// unsafeShutdowns, mediaErrors, criticalWarning, namespaceBlocks,
// blockShift (9: 512-byte blocks), failing ("nothing", or the command the
// drive fails with Internal Error: "identify-namespace", "health-log").

#include <optional>
#include <span>

#include "emulators/emulator_support.h"
#include "platform/nvme_admin.h"

namespace zentrova::emulators {

class NvmeDriveModel {
 public:
  // Reads its parameters; the caller calls p.Finish().
  explicit NvmeDriveModel(Params& p);

  // One admin command's completion and its data-in bytes (as many as the
  // command asks for; none when it failed).
  struct Outcome {
    platform::NvmeCompletion completion;
    Bytes data;
  };

  // The outcome of one admin command given as its submission queue entry.
  Outcome Execute(std::span<const std::uint8_t> entry) const;

  // The same as an answer: the data, or an error status.
  Answer Admin(std::span<const std::uint8_t> entry) const;

  Bytes IdentifyController() const;
  Bytes IdentifyNamespace() const;
  Bytes HealthLog() const;

 private:
  Outcome Identify(std::uint32_t nsid, std::uint32_t cdw10) const;
  Outcome LogPage(std::span<const std::uint8_t> entry) const;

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
  std::string failing_;
};

}  // namespace zentrova::emulators
