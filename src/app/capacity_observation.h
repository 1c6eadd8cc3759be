#pragma once
// With --site, a finished capacity verification of a USB disk is told to
// the shared web service, with the disk's USB identity and controller, so
// that the service learns which devices are sold with a false capacity and
// can warn the next owner of one.

#include <string>

#include "app/capacity_report.h"
#include "app/options.h"
#include "app/startup.h"

namespace zentrova::app {

enum class ObservationOutcome {
  kNotSent,  // no --site, --offline, no verdict, or not a USB disk
  kSent,
  kFailed,  // the service could not be reached
};

// Reads the identity of the disk's drive by a scan (no report, no other
// request) and sends the report. `device` is the name the user gave.
ObservationOutcome ReportVerdictToService(const Options& options, Startup& startup,
                                          const std::string& device,
                                          const capacity::CapacityRun& run);

// The report's line on what the service was told; empty when nothing was sent.
std::string ObservationLine(ObservationOutcome outcome);

}  // namespace zentrova::app
