/*
 * Works out the disk bridge of a drive row from its VID and PID texts. The bridge database is
 * built at first use and cached in UsbState, so later DriveBridges objects reuse it. bcdDevice is
 * looked up only when the database says the answer depends on it, from USB walk records that each
 * DriveBridges object reads at most once. RevisionInRecords picks the revision from those records
 * by VID, PID and serial number.
 */
#include "usb/drive_bridge.h"

#include <charconv>

#include "platform/ascii_case.h"
#include "usb/instance_id.h"
#include "usb/usb_walk.h"

namespace zentrova::usb {

namespace {

// The record's first fields: bcdUSB, idVendor, idProduct, bcdDevice.
constexpr std::size_t kVendorToken = 1;
constexpr std::size_t kProductToken = 2;
constexpr std::size_t kRevisionToken = 3;

std::optional<std::uint16_t> Hex16(std::string_view text) {
  // At most four hex digits without a prefix: "1a2B" gives 0x1A2B, while "" and "12345" are
  // rejected.
  if (text.empty() || text.size() > 4) return std::nullopt;
  std::uint16_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  // Text left over after parsing rejects the value: "0x12" stops at 'x' and gives nothing.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool HoldsSerial(std::string_view record, std::string_view serial) {
  // The added '#' lets the serial match as the last field, and the '#' on both sides demands a
  // whole field: serial "B12" does not match field "AB12".
  const std::string folded = platform::ToAsciiUpper(record) + "#";
  return folded.find("#" + platform::ToAsciiUpper(serial) + "#") != std::string::npos;
}

}  // namespace

std::optional<std::uint16_t> RevisionInRecords(const std::vector<std::string>& records,
                                               std::uint16_t vendorId, std::uint16_t productId,
                                               std::string_view serial) {
  std::vector<std::pair<std::uint16_t, bool>> found;  // bcdDevice, holds the serial
  for (const std::string& record : records) {
    const auto tokens = CutTokens(record, "#");
    // A record with fewer than four fields has no bcdDevice and is skipped.
    if (tokens.size() <= kRevisionToken) continue;
    if (Hex16(tokens[kVendorToken]) != vendorId || Hex16(tokens[kProductToken]) != productId) {
      continue;
    }
    const auto revision = Hex16(tokens[kRevisionToken]);
    // A record whose revision does not parse is dropped, and with an empty serial no record holds
    // it.
    if (revision) found.emplace_back(*revision, !serial.empty() && HoldsSerial(record, serial));
  }
  std::optional<std::uint16_t> revision;
  for (const auto& [bcd, holdsSerial] : found) {
    // With an empty serial every record of the ID counts; otherwise only those holding the serial.
    if (!serial.empty() && !holdsSerial) continue;
    // Two counted records with 0x0100 and 0x0214 give nothing; the same value twice gives that
    // value.
    if (revision && *revision != bcd) return std::nullopt;
    revision = bcd;
  }
  return revision;
}

const BridgeDatabase& DriveBridges::Database() {
  if (!state_.bridges) state_.bridges = BridgeDatabase::Of(platform_.DriveDatabaseText());
  return *state_.bridges;
}

std::optional<std::uint16_t> DriveBridges::RevisionOf(std::uint16_t vendorId,
                                                      std::uint16_t productId,
                                                      std::string_view serial) {
  if (!records_) {
    UsbState walk;  // a walk of its own: the refresh's list and result code stay as they are
    // Filled at the first row that needs a revision; every later row reads the same records.
    records_ = WalkUsbDevices(walk, platform_, diagnostics_);
  }
  return RevisionInRecords(*records_, vendorId, productId, serial);
}

BridgeMatch DriveBridges::Of(const core::Row& row) {
  const auto vendorId = Hex16(row[core::VidText]);
  const auto productId = Hex16(row[core::PidText]);
  // A missing or unparsable VID or PID gives the default match: kNone with an empty name.
  if (!vendorId || !productId) return {};
  const BridgeDatabase& database = Database();
  UsbProduct product{.vendorId = *vendorId, .productId = *productId};
  if (database.NeedsRevision(*vendorId, *productId)) {
    // The revision stays empty when no record matched or the records disagree, and LookUp then
    // treats the revision as unknown.
    product.bcdDevice = RevisionOf(*vendorId, *productId, row[core::SerialNumber]);
  }
  return database.LookUp(product);
}

}  // namespace zentrova::usb
