/*
 * Checks every row against every USB device record and copies the version and power tokens of each
 * record that belongs to the row.
 */
#include "ui/usb_matching.h"

#include "core/text.h"
#include "platform/ascii_case.h"

namespace zentrova::ui {

namespace {

// Tokens beyond this count are ignored.
constexpr std::size_t kMaxTokens = 19;

// Only the first occurrence counts: a needle found first at position 0 is treated as absent even
// if it occurs again later. An empty needle is found at 0, so it never matches.
bool OccursAfterStart(const std::string& text, const std::string& needle) {
  const std::size_t at = text.find(needle);
  return at != std::string::npos && at >= 1;
}

bool Belongs(const core::Row& row, const std::string& record) {
  const std::string& serial = row[core::SerialNumber];
  if (!serial.empty() && OccursAfterStart(record, serial)) return true;
  return OccursAfterStart(record, platform::ToAsciiUpper(row[core::PidText]));
}

// The record's non-empty "#"-separated tokens, each trimmed.
std::vector<std::string> Tokens(const std::string& record) {
  std::vector<std::string> tokens;
  std::size_t start = 0;
  // Example: "USB 2.0 # x # 100mA # y" gives "USB 2.0", "x", "100mA" and "y"; TakeUsbValues then
  // takes "100mA" as the power (second to last) and "USB 2.0" as the version.
  while (start <= record.size() && tokens.size() < kMaxTokens) {
    std::size_t end = record.find('#', start);
    if (end == std::string::npos) end = record.size();
    if (end > start) tokens.push_back(core::Trim(record.substr(start, end - start)));
    start = end + 1;
  }
  return tokens;
}

void TakeUsbValues(core::Row& row, const std::string& record) {
  const std::vector<std::string> tokens = Tokens(record);
  if (tokens.size() < 2) return;  // no power token to take
  row[core::MaxPower] = tokens[tokens.size() - 2];
  row[core::UsbVersion] = tokens.front();
}

}  // namespace

void MatchUsbRecords(core::DriveTable& table, const std::vector<std::string>& records) {
  for (std::size_t i = 0; i < core::kRowCount; ++i) {
    core::Row& row = table.row(i);
    for (const std::string& record : records) {
      if (!OccursAfterStart(record, "mA")) continue;
      if (Belongs(row, record)) TakeUsbValues(row, record);
    }
  }
}

}  // namespace zentrova::ui
