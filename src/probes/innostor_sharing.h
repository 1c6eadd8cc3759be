#pragma once
// After an Innostor identification: every row of the same device (same
// serial number, same controller vendor) receives this row's model, flash
// ID, firmware and counts.

#include "probes/probe_context.h"

namespace zentrova::probes {

void ShareInnostorResults(ProbeContext& ctx);

}  // namespace zentrova::probes
