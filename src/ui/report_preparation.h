#pragma once
// The preparation that every report runs before its layout: labels, the
// row's texts made ready (some written back into the table), the values
// and request addresses both layouts use, and the version check.

#include <optional>
#include <string>
#include <string_view>

#include "core/drive_table.h"
#include "ui/services.h"

namespace zentrova::ui {

struct ReportInputs {
  std::string letter;
  std::size_t rowIndex = 0;
  std::string capacityText;  // "%.1fG" of field 15 / 1024
  std::string powerText;     // field 8 + "mA", or "not support"
  std::string identityQuery;
  std::string flashQuery;
  std::string ssdQuery;
  std::string alignedText;
  std::string trimText;
  std::string deviceActive;
  std::string partitionText;
  std::string offlineFlashLine;  // empty while the network is on
};

ReportInputs PrepareReport(const Services& s, std::string_view letter);

// Field 44 gets a line break and an empty label at character 65 when it is
// longer and holds no line break yet.
void WrapFeatures(std::string& features);

// "USB2.0" for 0200 and 0210, "USB3.0" for 0300, "USB1.1" for 0110;
// nothing for any other code.
std::optional<std::string> UsbVersionText(std::string_view code);

// The TRIM line of the disk report, from the features and the Windows
// version name.
std::string TrimText(std::string_view features, std::string_view windowsVersion);

// The version notice as it closes a report: on a line of its own after the
// OS line.
std::string VersionNoticeText(std::string_view notice);

// The row a report reads: the row of the letter's first character, row 0
// for an empty letter.
std::size_t ReportRowIndex(std::string_view letter);

}  // namespace zentrova::ui
