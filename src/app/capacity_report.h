#pragma once
// What the command line says of a capacity verification: the text report
// and the `capacityVerification` JSON object.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "capacity/capacity_probe.h"
#include "capacity/interrupted_run.h"

namespace zentrova::app {

struct CapacityRun {
  platform::DiskIdentity disk;
  std::optional<capacity::Recovery> recovery;  // an interrupted run put right first
  capacity::ProbeReport report;
};

// The verdict as a sentence: "wrap-around: writes past 4294967296 bytes
// land on earlier blocks".
std::string VerdictSentence(const capacity::ProbeReport& report);

std::string CapacityText(const CapacityRun& run);
nlohmann::json CapacityJson(const CapacityRun& run);

}  // namespace zentrova::app
