#pragma once
// The report of a drive that is neither a USB disk nor an identified ATA
// disk: a drive on another bus (NVMe, SCSI, SAS, SD, MMC, a virtual disk),
// or an ATA drive that did not answer IDENTIFY. It says what the drive is:
// its bus, its model from the storage descriptor, capacity, partition and
// alignment.

#include <cstdint>
#include <string>

#include "ui/report_preparation.h"
#include "ui/services.h"

namespace zentrova::ui {

// The bus of a storage descriptor's bus type as users know it ("NVMe",
// "SATA"); "bus type N" for a number without a name.
std::string BusName(std::uint32_t busType);

std::string ComposeOtherBusReport(const Services& s, const ReportInputs& in);

}  // namespace zentrova::ui
