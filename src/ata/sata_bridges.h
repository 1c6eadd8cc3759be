#pragma once
// Names of the common USB-to-SATA bridges by USB vendor and product ID, for
// the report of a SATA disk found behind one. Any bridge that answers ATA
// PASS-THROUGH is inspected; the name only tells the user which one it is.

#include <string>
#include <string_view>

namespace zentrova::ata {

// "JMicron JMS578" for 152D:0578 (compared without case); "USB 1234:5678"
// for a bridge not known by name.
std::string SataBridgeName(std::string_view vidText, std::string_view pidText);

}  // namespace zentrova::ata
