#pragma once
// The Bulk-Only Transport loop: a 31-byte command block wrapper (CBW) in,
// the data phase, a 13-byte command status wrapper (CSW) out.
//
// CBW: 0 "USBC"  4 tag  8 data transfer length (LE)  12 flags (bit 7 in)
//      13 LUN  14 CB length  15..30 command block
// CSW: 0 "USBS"  4 tag  8 residue (LE)  12 status (0 good, 1 failed)

#include "drive_responder.h"
#include "functionfs.h"

namespace zentrova::vm {

namespace bot {
inline constexpr std::size_t kCbwSize = 31;
inline constexpr std::size_t kCbwTag = 4;
inline constexpr std::size_t kCbwLength = 8;
inline constexpr std::size_t kCbwFlags = 12;
inline constexpr std::size_t kCbwCbLength = 14;
inline constexpr std::size_t kCbwCb = 15;
inline constexpr std::size_t kCbwCbCapacity = 16;
inline constexpr std::uint8_t kFlagIn = 0x80;
inline constexpr std::size_t kCswSize = 13;
inline constexpr std::size_t kCswTag = 4;
inline constexpr std::size_t kCswResidue = 8;
inline constexpr std::size_t kCswStatus = 12;
inline constexpr std::uint8_t kStatusGood = 0;
inline constexpr std::uint8_t kStatusFailed = 1;
}  // namespace bot

// Serves command blocks until the endpoints close or the device leaves
// the bus (its `vanishAfter`); returns the reason. Each block is logged on
// standard error with the time since boot and what became of it, but for
// the reads and writes of a medium that succeed.
std::string ServeBulkOnly(const FunctionFs& endpoints, DriveResponder& responder);

}  // namespace zentrova::vm
