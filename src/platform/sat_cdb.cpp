#include "platform/sat_cdb.h"

namespace zentrova::platform::sat {

namespace {

constexpr std::size_t kRegisterAt[] = {kFeatures, kSectorCount, kLbaLow, kLbaMid,
                                       kLbaHigh,  kDevice,      kCommand};

}  // namespace

Cdb Build(const Command& command) {
  Cdb cdb{};
  cdb[0] = kOpcode16;
  cdb[kProtocolByte] =
      static_cast<std::uint8_t>(static_cast<std::uint8_t>(command.protocol) << kProtocolShift);
  if (command.protocol == Protocol::kPioDataIn) {
    cdb[kFlagsByte] = kFromDevice | kLengthInBlocks | kLengthInSectorCount;
  } else if (command.protocol == Protocol::kPioDataOut) {
    cdb[kFlagsByte] = kLengthInBlocks | kLengthInSectorCount;
  }
  for (std::size_t i = 0; i < command.registers.size(); ++i) {
    cdb[kRegisterAt[i]] = command.registers[i];
  }
  return cdb;
}

std::optional<Parsed> Parse(std::span<const std::uint8_t> cdb) {
  if (cdb.size() != kCdbLength16 || cdb[0] != kOpcode16) return std::nullopt;
  Parsed parsed;
  parsed.protocol = (cdb[kProtocolByte] >> kProtocolShift) & kProtocolMask;
  parsed.extend = (cdb[kProtocolByte] & kExtend) != 0;
  parsed.fromDevice = (cdb[kFlagsByte] & kFromDevice) != 0;
  parsed.lengthInSectorCount = (cdb[kFlagsByte] & kLengthFieldMask) == kLengthInSectorCount &&
                               (cdb[kFlagsByte] & kLengthInBlocks) != 0;
  for (std::size_t i = 0; i < parsed.registers.size(); ++i) {
    parsed.registers[i] = cdb[kRegisterAt[i]];
  }
  return parsed;
}

std::optional<Command> Supported(const Parsed& parsed) {
  if (parsed.extend) return std::nullopt;
  Command command{.registers = parsed.registers};
  switch (parsed.protocol) {
    case static_cast<std::uint8_t>(Protocol::kNonData):
      command.protocol = Protocol::kNonData;
      return command;
    case static_cast<std::uint8_t>(Protocol::kPioDataIn):
      if (!parsed.fromDevice || !parsed.lengthInSectorCount) return std::nullopt;
      command.protocol = Protocol::kPioDataIn;
      return command;
    case static_cast<std::uint8_t>(Protocol::kPioDataOut):
      if (parsed.fromDevice || !parsed.lengthInSectorCount) return std::nullopt;
      command.protocol = Protocol::kPioDataOut;
      return command;
    default:
      return std::nullopt;
  }
}

}  // namespace zentrova::platform::sat
