#pragma once
// The ATA layer's part of the process-wide state: the working values of
// the identification that carry over from one drive to the next until they
// are overwritten, and the SATA disks found behind USB bridges.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "ata/smart_attributes.h"

namespace zentrova::ata {

// A SATA disk that answered IDENTIFY DEVICE through its USB bridge's ATA
// PASS-THROUGH: the bridge's name and the identity the row got from it.
struct BridgedDisk {
  char letter = 0;
  std::string bridge;  // "JMicron JMS578", or "USB 1234:5678" for a bridge not known by name
  std::string model;
  std::string serial;
  std::string firmware;
  bool solidState = false;
  bool operator==(const BridgedDisk&) const = default;
};

// The S.M.A.R.T. attributes a disk answered, with the identity of the
// disk they belong to.
struct SmartRecord {
  char letter = 0;
  std::string serial;
  std::string firmware;
  std::vector<SmartAttribute> attributes;
  bool thresholdsRead = false;
  bool operator==(const SmartRecord&) const = default;
};

struct AtaState {
  // The supported features, joined by ", " (emptied at every inspection).
  std::string featuresText;
  // "3", "2", "1" or empty; chooses the layout of the health readings.
  std::string sataDigit;
  // Word 217 of the last IDENTIFY answer as four hex digits; "0001" for a
  // solid-state disk.
  std::string rotationText;
  // The bridged disks found, by the row index of their letter.
  std::map<std::size_t, BridgedDisk> bridgedDisks;
  // The S.M.A.R.T. attributes read, by the row index of the disk's letter.
  std::map<std::size_t, SmartRecord> smart;
};

}  // namespace zentrova::ata
