#pragma once
// The report layout of an NVMe drive, on PCI Express or behind a USB
// bridge: identity, controller maker, link, health log figures, each with
// its unit.

#include <string>

#include "nvme/nvme_drive.h"
#include "ui/report_preparation.h"
#include "ui/services.h"

namespace zentrova::ui {

std::string ComposeNvmeReport(const Services& s, const ReportInputs& in,
                              const nvme::NvmeDrive& drive);

// "PCIe Gen 3 x4"; empty for an unknown link.
std::string LinkText(const platform::PcieLink& link);

// The controller line: the maker's name and the PCI vendor ID in hex
// ("Samsung Electronics Co Ltd (PCI vendor 144D)"), or the ID alone.
std::string ControllerVendorText(const nvme::NvmeDrive& drive);

}  // namespace zentrova::ui
