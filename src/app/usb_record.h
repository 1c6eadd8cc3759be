#pragma once
// A USB device record of the walk, read back into its parts. A record is
// "bcdUSB#idVendor#idProduct#bcdDevice" (four hex digits each), then "#"
// and the string of each string index the device descriptor names
// (manufacturer, product, serial number; a device without one of them has
// one part fewer), then per configuration its name when it has one and
// "#<max power>#mA".

#include <optional>
#include <string>
#include <vector>

#include "core/drive_table.h"

namespace zentrova::app {

struct UsbRecord {
  std::string usbVersion;  // bcdUSB, "0200"
  std::string vendorId;    // "090C", upper case
  std::string productId;
  std::string revision;  // bcdDevice, "1100"
  std::optional<std::string> vendor;
  std::optional<std::string> product;
  std::optional<std::string> serial;
  std::optional<int> maxPowerMilliamps;  // of the first configuration
};

// Nothing for a text that is no record (fewer than the four numbers, or no
// power part).
std::optional<UsbRecord> ParseUsbRecord(const std::string& record, const std::string& knownSerial);

// The index of the last record that belongs to the row, whose IDs are the
// row's (when the row has them): one that holds the row's serial number or
// PID after its first character, compared without case.
std::optional<std::size_t> UsbRecordOf(const core::Row& row,
                                       const std::vector<std::string>& records);

}  // namespace zentrova::app
