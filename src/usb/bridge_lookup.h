#pragma once
// What kind of disk bridge a USB storage device is, by the USB entries of
// a drive database: the system's (smartmontools' drivedb.h) when there is
// one, and the built-in list (known_bridges.h) for an ID the system's does
// not name, or when there is none. The built-in list's SATA revisions of
// an NVMe bridge's ID are read before the system's entries, so a database
// older than them sends those adapters no NVMe command.
//
// The entries of the device's "0xvvvv:0xpppp" are read in file order, up to
// the first one without a bcdDevice pattern (which is where the reference
// tool stops too):
//   - an entry whose bcdDevice pattern matches the device's revision
//     decides;
//   - otherwise, when the entries agree on the family, it is theirs;
//   - otherwise (some revisions are one kind of bridge, others another,
//     and none of the patterns names this one) the device is ambiguous. A
//     device whose revision is known and named by no SATA entry is taken
//     for the NVMe bridge (its pass-through first, the ATA one after, as
//     any NVMe bridge); one whose revision is unknown is taken for a SATA
//     bridge, because an NVMe vendor command can be a harmful ATA command
//     there (JMicron's A1h is ATA PASS-THROUGH (12), and byte 1 = 80h asks
//     for a hardware reset).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "usb/drive_database.h"

namespace zentrova::usb {

enum class BridgeFamily {
  kNone,         // no entry: not a disk bridge the database knows
  kSata,         // a disk that takes ATA commands (SAT, or a vendor ATA
                 // pass-through the system does not send, or none)
  kNvmeJmicron,  // an NVMe bridge and its vendor pass-through
  kNvmeAsmedia,
  kNvmeRealtek,
};

// The USB device as the lookup needs it.
struct UsbProduct {
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  std::optional<std::uint16_t> bcdDevice;  // none when it could not be read
};

struct BridgeMatch {
  BridgeFamily family = BridgeFamily::kNone;
  // The bridge the deciding entry names ("JMicron JMS583"), else the
  // device it names; empty when it names neither.
  std::string name;
  bool operator==(const BridgeMatch&) const = default;
};

class BridgeDatabase {
 public:
  // The database of a text (after the built-in SATA revisions, and before
  // the built-in list); the built-in list alone when there is no text or
  // the text holds no USB entry.
  static BridgeDatabase Of(const std::optional<std::string>& text);
  static BridgeDatabase BuiltIn();

  BridgeMatch LookUp(const UsbProduct& product) const;
  // Whether LookUp's answer for this VID:PID depends on bcdDevice.
  bool NeedsRevision(std::uint16_t vendorId, std::uint16_t productId) const;

  bool builtIn() const { return builtIn_; }

 private:
  BridgeDatabase(std::vector<UsbDatabaseEntry> entries, bool builtIn)
      : entries_(std::move(entries)), builtIn_(builtIn) {}
  // The entries of the VID:PID the lookup reads, in file order: those of
  // entries_, or when it names none, of fallback_.
  std::vector<const UsbDatabaseEntry*> Candidates(std::uint16_t vendorId,
                                                  std::uint16_t productId) const;

  std::vector<UsbDatabaseEntry> entries_;
  std::vector<UsbDatabaseEntry> fallback_;  // for the IDs entries_ does not name
  bool builtIn_ = false;
};

// The family of a -d device type: sntjmicron (also "sntjmicron/sat",
// which tries SATA after NVMe), sntasmedia, sntrealtek; every other type,
// and none, is a SATA bridge.
BridgeFamily FamilyOfDeviceType(std::string_view deviceType);

}  // namespace zentrova::usb
