#pragma once
// The post-scan grouping of capacities: each USB, ATA or other-bus disk
// letter's field 15 becomes its volume size and field 18 the sum of field
// 15 over every row with the same fields 1, 2 and 3 (the letters of one
// device; without a serial number, also the same device type and number);
// a disk's letters share the alignment of its "DiskDrive" row.

#include <string>

#include "core/drive_table.h"
#include "platform/platform.h"

namespace zentrova::ata {

// The total size of a volume ("E:") in MB, unrounded; 0 when it cannot be
// read.
double GetVolumeTotalMb(platform::Storage& storage, const std::string& root);

// The leading decimal integer of a text, 0 when there is none.
long LeadingInteger(const std::string& text);

void GroupDriveRows(core::DriveTable& table, platform::Storage& storage);

}  // namespace zentrova::ata
