#pragma once
// The vendor NVMe pass-through of the USB bridge families that carry an
// NVMe drive in a USB enclosure. Each wraps an admin command in vendor SCSI
// commands sent on the drive's volume handle.
//
// JMicron JMS58x (USB 152D:0583, 0586, 0581): three 12-byte commands per
// admin command, each with its transfer length in bytes 3 to 5 (24 bits,
// high byte first):
//   A1 80 .. : data-out of a 512-byte block: the signature "NVME" at 0,
//              the 64-byte submission queue entry at 8;
//   A1 82 .. : data-in of the command's data (A1 81: a command without data);
//   A1 8F .. : data-in of the 512-byte response block: "NVME" at 0, the
//              completion queue entry at 8. Only a block with the signature
//              and a success status lets the command pass: a bridge moves
//              its data phase even for a command the drive failed.
// ASMedia ASM236x (USB 174C:2362, 2364): one 16-byte data-in command,
//   E6 <opcode> 00 <CDW10 bits 7:0> 00 00 <CDW10 bits 31:24> <bits 23:16> 0..;
//   only Identify and Get Log Page pass.
// Realtek RTL9210 (USB 0BDA:9210, 9220, 9201): one 16-byte data-in command,
//   E4 <length low> <length high> <opcode> <CDW10 bits 7:0> 0..;
//   only Identify and Get Log Page pass.
//
// A bridge that answers nothing or garbage costs little: each command has
// a time-out of kBridgeTimeoutSeconds, a command that fails or ends in a
// check condition ends the inspection at once, and the decoders reject
// answers that hold no identity.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/transport.h"
#include "nvme/nvme_inspection.h"
#include "platform/nvme_bridge_cdb.h"

namespace zentrova::nvme {

enum class Bridge { kJmicron, kAsmedia, kRealtek };

inline constexpr std::uint32_t kBridgeTimeoutSeconds = 3;

// The bridge family of a USB device by its vendor and product ID texts
// ("152D", "0583"), compared without case. Only the bridges' own product IDs
// count: the same makers build card readers and SATA bridges, which get no
// vendor NVMe command.
std::optional<Bridge> BridgeOf(std::string_view vidText, std::string_view pidText);

// "JMicron JMS58x", "ASMedia ASM236x", "Realtek RTL9210".
std::string BridgeName(Bridge bridge);

// The admin command sender through a bridge, on the transport's handle.
AdminSender BridgeSender(core::Transport& transport, Bridge bridge);

namespace bridge_cdb = platform::nvme_bridge_cdb;

}  // namespace zentrova::nvme
