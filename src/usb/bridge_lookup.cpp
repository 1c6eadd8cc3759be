/*
 * Decides a USB device's bridge family and name from drive-database entries. Of places the
 * built-in SATA revision entries ahead of the system text's entries and keeps the whole built-in
 * list as fallback_; BuiltIn uses the built-in list alone. Candidates gathers the matching entries
 * from one list only. NeedsRevision tells a caller whether bcdDevice must be fetched before
 * LookUp, which decides by revision pattern, then by the family the candidates agree on, then by
 * the ambiguity rule.
 */
#include "usb/bridge_lookup.h"

#include <algorithm>
#include <iterator>

#include "core/text.h"
#include "usb/known_bridges.h"

namespace zentrova::usb {

namespace {

bool IsNvme(BridgeFamily family) {
  return family == BridgeFamily::kNvmeJmicron || family == BridgeFamily::kNvmeAsmedia ||
         family == BridgeFamily::kNvmeRealtek;
}

BridgeMatch MatchOf(const UsbDatabaseEntry& entry) {
  // The bridge name wins over the device name; when both are empty the match has an empty name.
  return {FamilyOfDeviceType(entry.deviceType), entry.bridge.empty() ? entry.device : entry.bridge};
}

}  // namespace

BridgeFamily FamilyOfDeviceType(std::string_view deviceType) {
  // Only the text before the first ',' or '/' counts: "sntjmicron/sat" gives "sntjmicron",
  // "sat,12" gives "sat" and so kSata; without a separator the whole text is kept.
  const std::string_view base = deviceType.substr(0, deviceType.find_first_of(",/"));
  if (base == "sntjmicron") return BridgeFamily::kNvmeJmicron;
  if (base == "sntasmedia") return BridgeFamily::kNvmeAsmedia;
  if (base == "sntrealtek") return BridgeFamily::kNvmeRealtek;
  return BridgeFamily::kSata;
}

BridgeDatabase BridgeDatabase::Of(const std::optional<std::string>& text) {
  std::vector<UsbDatabaseEntry> read =
      text ? ReadUsbEntries(*text) : std::vector<UsbDatabaseEntry>{};
  if (read.empty()) return BuiltIn();
  // The built-in SATA revisions first: an older database that names the
  // whole VID:PID an NVMe bridge must not send them an NVMe command.
  std::vector<UsbDatabaseEntry> entries;
  // The entries of this parse are moved out, so fallback_ needs a second parse of its own.
  for (UsbDatabaseEntry& known : ReadUsbEntries(KnownBridgesText())) {
    if (known.revisions && FamilyOfDeviceType(known.deviceType) == BridgeFamily::kSata) {
      entries.push_back(std::move(known));
    }
  }
  std::move(read.begin(), read.end(), std::back_inserter(entries));
  BridgeDatabase database(std::move(entries), false);
  // The fallback holds the whole built-in list, including the SATA revisions already copied ahead
  // of the system's entries.
  database.fallback_ = ReadUsbEntries(KnownBridgesText());
  return database;
}

BridgeDatabase BridgeDatabase::BuiltIn() {
  return BridgeDatabase(ReadUsbEntries(KnownBridgesText()), true);
}

std::vector<const UsbDatabaseEntry*> BridgeDatabase::Candidates(std::uint16_t vendorId,
                                                                std::uint16_t productId) const {
  const std::string ids = core::Format("0x%04x:0x%04x", vendorId, productId);
  std::vector<const UsbDatabaseEntry*> candidates;
  // fallback_ is reached only when entries_ yields no candidate, because of the break below.
  for (const auto* list : {&entries_, &fallback_}) {
    for (const UsbDatabaseEntry& entry : *list) {
      if (!entry.ids.Matches(ids)) continue;
      candidates.push_back(&entry);
      // The first matching entry without a revision pattern is kept and ends the list: for entries
      // A (revisions), B (none), C (revisions) of one ID the candidates are A and B.
      if (!entry.revisions) break;
    }
    if (!candidates.empty()) break;
  }
  return candidates;
}

bool BridgeDatabase::NeedsRevision(std::uint16_t vendorId, std::uint16_t productId) const {
  const auto candidates = Candidates(vendorId, productId);
  // A single entry without revisions gives false, so Of in DriveBridges skips the USB walk for it.
  return std::any_of(candidates.begin(), candidates.end(),
                     [](const UsbDatabaseEntry* e) { return e->revisions.has_value(); });
}

BridgeMatch BridgeDatabase::LookUp(const UsbProduct& product) const {
  const auto candidates = Candidates(product.vendorId, product.productId);
  if (candidates.empty()) return {};
  if (product.bcdDevice) {
    // Lower-case, four digits: bcdDevice 0x20A becomes "0x020a", the form the revision patterns
    // are matched against.
    const std::string revision = core::Format("0x%04x", *product.bcdDevice);
    for (const UsbDatabaseEntry* entry : candidates) {
      if (entry->revisions && entry->revisions->Matches(revision)) return MatchOf(*entry);
    }
  }
  const BridgeFamily first = FamilyOfDeviceType(candidates.front()->deviceType);
  const bool agree = std::all_of(candidates.begin(), candidates.end(), [first](const auto* e) {
    return FamilyOfDeviceType(e->deviceType) == first;
  });
  if (agree) return MatchOf(*candidates.front());
  // Ambiguous: see the header.
  const auto chosen =
      std::find_if(candidates.begin(), candidates.end(), [&product](const UsbDatabaseEntry* e) {
        // A known revision picks the first NVMe candidate, an unknown one the first SATA
        // candidate; when there is none, the front entry decides.
        return IsNvme(FamilyOfDeviceType(e->deviceType)) == product.bcdDevice.has_value();
      });
  return MatchOf(chosen != candidates.end() ? **chosen : *candidates.front());
}

}  // namespace zentrova::usb
