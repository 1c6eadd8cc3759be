#pragma once
// The ATA layer's part of the process-wide state: the working values of
// the identification that carry over from one drive to the next until they
// are overwritten.

#include <string>

namespace zentrova::ata {

struct AtaState {
  // The supported features, joined by ", " (emptied at every inspection).
  std::string featuresText;
  // "3", "2", "1" or empty; chooses the layout of the health readings.
  std::string sataDigit;
  // Word 217 of the last IDENTIFY answer as four hex digits; "0001" for a
  // solid-state disk.
  std::string rotationText;
};

}  // namespace zentrova::ata
