/*
 * Builds the 16-byte ATA PASS-THROUGH CDB from a Command, and parses the 16- or 12-byte form back
 * into Parsed. Both directions go through index tables that map register i, in task-file order, to
 * its CDB byte. In the 16-byte form, each of the first five registers has its high-order byte in
 * the byte just before it.
 */
#include "platform/sat_cdb.h"

namespace zentrova::platform::sat {

namespace {

constexpr std::size_t kAt16[] = {at16::kFeatures, at16::kSectorCount, at16::kLbaLow, at16::kLbaMid,
                                 at16::kLbaHigh,  at16::kDevice,      at16::kCommand};
constexpr std::size_t kAt12[] = {at12::kFeatures, at12::kSectorCount, at12::kLbaLow, at12::kLbaMid,
                                 at12::kLbaHigh,  at12::kDevice,      at12::kCommand};
// The registers that have a high-order byte in the 16-byte form: features
// to LBA high.
constexpr std::size_t kPairedRegisters = 5;

// Non-data commands carry only CK_COND. A data phase adds BYT_BLOK and T_LENGTH 2, so the sector
// count gives the length in blocks, and data-in adds T_DIR. Example: PIO data-in with
// checkCondition gives 0x20 | 0x04 | 0x02 | 0x08 = 0x2E.
std::uint8_t FlagsOf(const Command& command) {
  std::uint8_t flags = command.checkCondition ? kCheckCondition : 0;
  if (command.direction == Direction::kNone) return flags;
  flags |= kLengthInBlocks | kLengthInSectorCount;
  if (command.direction == Direction::kIn) flags |= kFromDevice;
  return flags;
}

}  // namespace

Cdb Build(const Command& command) {
  Cdb cdb{};
  cdb[0] = kOpcode16;
  // The protocol is masked to four bits and shifted into bits 4:1. Example: protocol 4 with
  // previous registers gives (4 << 1) | 1 = 0x09.
  cdb[kProtocolByte] = static_cast<std::uint8_t>(
      ((command.protocol & kProtocolMask) << kProtocolShift) | (command.previous ? kExtend : 0));
  cdb[kFlagsByte] = FlagsOf(command);
  for (std::size_t i = 0; i < command.registers.size(); ++i) {
    cdb[kAt16[i]] = command.registers[i];
  }
  if (command.previous) {
    // The high-order bytes go to bytes 3, 5, 7, 9 and 11; device and command have no pair.
    for (std::size_t i = 0; i < kPairedRegisters; ++i) cdb[kAt16[i] - 1] = (*command.previous)[i];
  }
  return cdb;
}

std::optional<Parsed> Parse(std::span<const std::uint8_t> cdb) {
  // Both the length and the opcode must match, so a 16-byte span that starts with A1h is rejected.
  const bool sixteen = cdb.size() == kCdbLength16 && cdb[0] == kOpcode16;
  const bool twelve = cdb.size() == kCdbLength12 && cdb[0] == kOpcode12;
  if (!sixteen && !twelve) return std::nullopt;
  Parsed parsed;
  parsed.cdbLength = cdb.size();
  parsed.protocol = (cdb[kProtocolByte] >> kProtocolShift) & kProtocolMask;
  // The extend bit is read only in the 16-byte form; bit 0 of a 12-byte CDB's byte 1 is ignored.
  parsed.extend = sixteen && (cdb[kProtocolByte] & kExtend) != 0;
  const std::uint8_t flags = cdb[kFlagsByte];
  parsed.checkCondition = (flags & kCheckCondition) != 0;
  parsed.fromDevice = (flags & kFromDevice) != 0;
  parsed.lengthInBlocks = (flags & kLengthInBlocks) != 0;
  parsed.lengthField = flags & kLengthFieldMask;
  const auto& at = sixteen ? kAt16 : kAt12;
  for (std::size_t i = 0; i < parsed.registers.size(); ++i) parsed.registers[i] = cdb[at[i]];
  // A 12-byte CDB leaves previous all zero.
  if (sixteen) {
    for (std::size_t i = 0; i < kPairedRegisters; ++i) parsed.previous[i] = cdb[kAt16[i] - 1];
  }
  return parsed;
}

}  // namespace zentrova::platform::sat
