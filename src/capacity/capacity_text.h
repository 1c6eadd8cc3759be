#pragma once
// A capacity verification as a reader sees it: the disk, the run put right
// first, the probe's report, and the text that tells them (the command
// line prints it, the dialog shows it in its pane).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "capacity/capacity_probe.h"
#include "capacity/interrupted_run.h"

namespace zentrova::capacity {

struct CapacityRun {
  platform::DiskIdentity disk;
  std::optional<Recovery> recovery;  // an interrupted run put right first
  ProbeReport report;
};

// The verdict as a sentence: "wrap-around: writes past 4294967296 bytes
// land on earlier blocks".
std::string VerdictSentence(const ProbeReport& report);

// The report, one "  Label        : text" line each, with "\n" line ends.
std::string CapacityText(const CapacityRun& run);

// The figures both the text and the JSON form give: a speed (nothing when
// nothing was measured), a time in seconds, bytes as spaced hex pairs.
std::optional<double> BytesPerSecond(std::uint64_t bytes, std::uint64_t microseconds);
double Seconds(std::uint64_t microseconds);
std::string HexBytes(const std::vector<std::uint8_t>& bytes);

}  // namespace zentrova::capacity
