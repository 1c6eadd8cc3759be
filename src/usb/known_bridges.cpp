/*
 * Holds the built-in bridge list as one raw string literal and hands it out as a view. Nothing
 * here parses it.
 */
#include "usb/known_bridges.h"

namespace zentrova::usb {

namespace {

// Family and names, VID:PID, bcdDevice, (unused), device type. Entries of
// one VID:PID for particular revisions come before its general entry.
constexpr std::string_view kKnownBridges = R"db(
  // JMicron
  { "USB: ; JMicron JMS578", "0x152d:0x0578", "", "", "-d sat" },
  { "USB: ; JMicron", "0x152d:0x0583", "0x(0414|3202|9128)", "", "-d sat" },  // USB to SATA adapters with the JMS583's ID
  { "USB: ; JMicron JMS583", "0x152d:0x0583", "", "", "-d sntjmicron" },
  { "USB: ; JMicron JMS583", "0x152d:0xa583", "", "", "-d sntjmicron" },
  { "USB: ; JMicron JMS581", "0x152d:0x[0ab]581", "", "", "-d sntjmicron/sat" },  // NVMe or SATA
  { "USB: ; JMicron JMS586", "0x152d:0x0586", "", "", "-d sntjmicron" },
  { "USB: ; JMicron JM20329", "0x152d:0x2329", "", "", "-d usbjmicron" },
  { "USB: ; JMicron JM20337/8", "0x152d:0x2338", "", "", "-d usbjmicron" },
  // ASMedia
  { "USB: ; ASMedia ASM105x/115x", "0x174c:0x55aa", "", "", "-d sat" },
  { "USB: ; ASMedia ASM1153", "0x174c:0x1153", "", "", "-d sat" },
  { "USB: ; ASMedia ASM2362", "0x174c:0x2362", "", "", "-d sntasmedia" },
  { "USB: ; ASMedia ASM2364", "0x174c:0x2364", "", "", "-d sntasmedia" },
  { "USB: ; ASMedia ASM2464PD", "0x174c:0x2463", "", "", "-d sntasmedia" },
  // Realtek
  { "USB: ; Realtek RTL9201", "0x0bda:0x9201", "", "", "-d sat" },
  { "USB: ; Realtek RTL9210", "0x0bda:0x9210", "", "", "-d sntrealtek" },
  { "USB: ; Realtek RTL9211", "0x0bda:0x9211", ".*", "", "-d sntrealtek" },  // NVMe or SATA
  { "USB: ; Realtek RTL9211", "0x0bda:0x9211", "", "", "" },
  { "USB: ; Realtek RTL9220", "0x0bda:0x9220", "", "", "-d sntrealtek" },
)db";

}  // namespace

// The view points at a literal with static storage, so it stays valid for the whole run. The //
// lines inside the literal are part of the returned text, not C++ comments. The "db" delimiter is
// needed because the revision pattern ends in `)"`, which would close a plain raw string.
std::string_view KnownBridgesText() { return kKnownBridges; }

}  // namespace zentrova::usb
