/*
 * Names a USB-to-SATA bridge by searching a fixed table for its vendor and product ID pair. Both
 * IDs are upper-cased first, so the match ignores case.
 */
#include "ata/sata_bridges.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace zentrova::ata {

namespace {

struct KnownBridge {
  std::string_view vid;
  std::string_view pid;
  std::string_view name;
};

constexpr std::array<KnownBridge, 5> kKnownBridges{{
    {"152D", "0578", "JMicron JMS578"},
    {"152D", "2329", "JMicron JM20329"},
    {"152D", "2338", "JMicron JM20337/8"},
    {"174C", "55AA", "ASMedia ASM105x/115x"},
    {"174C", "1153", "ASMedia ASM1153"},
}};

// Each char goes through unsigned char before toupper, so bytes above 127 are not passed as
// negative values.
std::string Upper(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return out;
}

}  // namespace

std::string SataBridgeName(std::string_view vidText, std::string_view pidText) {
  const std::string vid = Upper(vidText), pid = Upper(pidText);
  for (const KnownBridge& known : kKnownBridges) {
    if (vid == known.vid && pid == known.pid) return std::string(known.name);
  }
  // An unknown pair keeps the upper-cased IDs as given: "abcd" and "ef01" give "USB ABCD:EF01".
  return "USB " + vid + ":" + pid;
}

}  // namespace zentrova::ata
