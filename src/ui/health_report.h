#pragma once
// The health parts of a drive's report: the verdict line that opens it
// ("Health          : Caution: 8 reallocated sectors") and, for an ATA
// disk, the section of its S.M.A.R.T. readings that closes it, one line an
// attribute: ID, name, normalised value, worst and threshold, the raw
// value and what it reads as, with its unit.

#include <string>

#include "ata/ata_state.h"
#include "ui/health.h"

namespace zentrova::ui {

std::string HealthVerdictLine(const Assessment& assessment);

// Empty when the disk gave none of the attributes it is read from.
std::string SmartReadingsSection(const ata::SmartRecord& record);

// What an attribute reads as, with its unit ("36 °C (lowest 20 °C,
// highest 45 °C)", "12345 hours", "1.2 GB"), in the system code page.
std::string ReadingText(const ata::SmartAttribute& attribute);

}  // namespace zentrova::ui
