/*
 * Reads a '#'-separated USB record into its IDs, strings and first configuration's power, and
 * picks which record in a list matches a drive table row. UsbRecordOf first screens each record by
 * searching, without case, for the row's serial or PID. It then parses the record with
 * ParseUsbRecord and keeps the last one whose IDs agree with the row's.
 */
#include "app/usb_record.h"

#include <cstdlib>

#include "core/text.h"
#include "platform/ascii_case.h"

namespace zentrova::app {

namespace {

constexpr std::size_t kNumbers = 4;  // bcdUSB, idVendor, idProduct, bcdDevice
constexpr char kPowerUnit[] = "mA";

// Every '#' ends a part, so empty parts are kept. "a##b" gives "a", "", "b", and a record ending
// in '#' has an empty last part.
std::vector<std::string> Split(const std::string& record) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = record.find('#', start);
    parts.push_back(record.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

bool IsDecimal(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The index of the first configuration's power: a number followed by "mA".
std::optional<std::size_t> PowerIndex(const std::vector<std::string>& parts) {
  // The search starts after the four numbers. For "0200#090C#1000#1100#Maker#Stick#SN1#100#mA" the
  // power index is 7, so parts 4 to 6 are the strings.
  for (std::size_t i = kNumbers; i + 1 < parts.size(); ++i) {
    if (IsDecimal(parts[i]) && parts[i + 1] == kPowerUnit) return i;
  }
  return std::nullopt;
}

// The strings between the numbers and the power: the serial number is the
// one equal to the known serial (or the third); the others are the
// manufacturer and the product in that order. A configuration's name may
// follow them and is not taken.
void TakeStrings(UsbRecord& r, std::vector<std::string> strings, const std::string& knownSerial) {
  // A string equal to the known serial (trimmed, ASCII case ignored) is taken out first, so the
  // two left are the vendor and product. With an empty known serial the loop is skipped, and the
  // third string, if there is one, is the serial.
  for (std::size_t i = 0; i < strings.size() && !knownSerial.empty(); ++i) {
    if (platform::EqualsIgnoringAsciiCase(core::Trim(strings[i]), core::Trim(knownSerial))) {
      r.serial = strings[i];
      strings.erase(strings.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  if (!strings.empty()) r.vendor = strings[0];
  if (strings.size() > 1) r.product = strings[1];
  if (!r.serial && strings.size() > 2) r.serial = strings[2];
}

}  // namespace

std::optional<UsbRecord> ParseUsbRecord(const std::string& record, const std::string& knownSerial) {
  const std::vector<std::string> parts = Split(record);
  if (parts.size() < kNumbers) return std::nullopt;
  const auto power = PowerIndex(parts);
  if (!power) return std::nullopt;
  UsbRecord r;
  r.usbVersion = platform::ToAsciiUpper(parts[0]);
  r.vendorId = platform::ToAsciiUpper(parts[1]);
  r.productId = platform::ToAsciiUpper(parts[2]);
  r.revision = platform::ToAsciiUpper(parts[3]);
  TakeStrings(r,
              std::vector<std::string>(parts.begin() + kNumbers,
                                       parts.begin() + static_cast<std::ptrdiff_t>(*power)),
              knownSerial);
  // This part has already been checked to be all digits, so atoi gives its value: "100" gives 100.
  r.maxPowerMilliamps = std::atoi(parts[*power].c_str());
  return r;
}

std::optional<std::size_t> UsbRecordOf(const core::Row& row,
                                       const std::vector<std::string>& records) {
  const std::string& serial = row[core::SerialNumber];
  const std::string upperSerial = platform::ToAsciiUpper(serial);
  const std::string pid = platform::ToAsciiUpper(row[core::PidText]);
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::string& record = records[i];
    const std::string folded = platform::ToAsciiUpper(record);
    // Both hits must come after the first character (>= 1). An empty serial never matches, and an
    // empty PID is ruled out by the !pid.empty() test.
    const std::size_t bySerial = serial.empty() ? std::string::npos : folded.find(upperSerial);
    const std::size_t byPid = folded.find(pid);
    const bool belongs = (bySerial != std::string::npos && bySerial >= 1) ||
                         (!pid.empty() && byPid != std::string::npos && byPid >= 1);
    if (!belongs) continue;
    auto parsed = ParseUsbRecord(record, serial);
    if (!parsed) continue;
    // When the row has no VID, any record that passed the screen and parsed is accepted. Otherwise
    // its vendor and product IDs must equal the row's in upper case. A later match overwrites an
    // earlier one, so the last one wins.
    const bool sameIds = row[core::VidText].empty() ||
                         (parsed->vendorId == platform::ToAsciiUpper(row[core::VidText]) &&
                          parsed->productId == pid);
    if (sameIds) found = i;
  }
  return found;
}

}  // namespace zentrova::app
