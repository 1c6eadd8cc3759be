#include "platform/linux/ata_translation.h"

#include <algorithm>

#include "platform/request_codec.h"
#include "platform/sense_data.h"

namespace zentrova::platform::linux_backend {

namespace ab = ata_block;

namespace {

// ATA registers in fixed-format sense: the information field holds error,
// status, device and count; the command-specific information LBA low, mid,
// high from its second byte.
constexpr std::size_t kFixedLba = sense::fixed::kCommandSpecific + 1;
constexpr std::size_t kFixedMinLength = 14;
constexpr std::uint8_t kAtaReturnDescriptor = 0x09;
constexpr std::size_t kAtaReturnLength = 14;  // with its two header bytes
// ATA status return descriptor offsets.
constexpr std::size_t kRetError = 3;
constexpr std::size_t kRetCount = 5;
constexpr std::size_t kRetLbaLow = 7;
constexpr std::size_t kRetLbaMid = 9;
constexpr std::size_t kRetLbaHigh = 11;
constexpr std::size_t kRetDevice = 12;
constexpr std::size_t kRetStatus = 13;

constexpr std::uint8_t kStatusReadyNoError = ab::kStatusReady | ab::kStatusSeekComplete;

std::uint8_t Protocol(Direction direction, bool dma) {
  if (direction == Direction::kNone) return ata_cdb::kNonData;
  if (dma) return ata_cdb::kDma;
  return direction == Direction::kIn ? ata_cdb::kPioIn : ata_cdb::kPioOut;
}

void PlaceRegisters(SgCommand& c, std::span<const std::uint8_t> current,
                    std::span<const std::uint8_t> previous, bool extend) {
  constexpr std::size_t kTargets[] = {ata_cdb::kFeatures, ata_cdb::kSectorCount, ata_cdb::kLbaLow,
                                      ata_cdb::kLbaMid, ata_cdb::kLbaHigh};
  for (std::size_t i = 0; i < std::size(kTargets); ++i) {
    c.cdb[kTargets[i] + 1] = current[i];
    if (extend) c.cdb[kTargets[i]] = previous[i];
  }
  c.cdb[ata_cdb::kDevice] = current[ab::kDevice];
  c.cdb[ata_cdb::kCommand] = current[ab::kCommand];
}

std::optional<AtaRegisters> FromDescriptors(std::span<const std::uint8_t> sense) {
  namespace sd = sense::descriptor;
  if (sense.size() < sd::kFirst) return std::nullopt;
  const std::size_t end = std::min(sense.size(), sd::kFirst + sense[sd::kAdditionalLength]);
  std::size_t at = sd::kFirst;
  while (at + 2 <= end) {
    const std::size_t length = 2 + sense[at + 1];
    if (sense[at] == kAtaReturnDescriptor && length >= kAtaReturnLength && at + length <= end) {
      const auto d = sense.subspan(at, length);
      return AtaRegisters{d[kRetError],   d[kRetCount],  d[kRetLbaLow], d[kRetLbaMid],
                          d[kRetLbaHigh], d[kRetDevice], d[kRetStatus]};
    }
    at += length;
  }
  return std::nullopt;
}

std::optional<AtaRegisters> FromFixed(std::span<const std::uint8_t> sense) {
  if (sense.size() < kFixedMinLength) return std::nullopt;
  const auto info = sense.subspan(sense::fixed::kInformation, 4);
  const auto lba = sense.subspan(kFixedLba, 3);
  return AtaRegisters{info[0], info[3], lba[0], lba[1], lba[2], info[2], info[1]};
}

}  // namespace

std::optional<SgCommand> DecodeAtaBlock(std::span<const std::uint8_t> block,
                                        std::size_t bufferSize) {
  const auto request = DecodeAtaRequest(block, bufferSize);
  if (!request) return std::nullopt;
  SgCommand c;
  c.direction = *request->direction();
  c.transferLength = request->transferLength;
  if (c.transferLength == 0) c.direction = Direction::kNone;
  if (c.direction == Direction::kNone) c.transferLength = 0;
  if (c.transferLength % kAtaSectorBytes != 0) return std::nullopt;
  c.timeoutMs = TimeoutMs(request->timeoutSeconds);

  const bool extend = request->flags & ab::kFlag48Bit;
  c.cdbLength = ata_cdb::kLength;
  c.cdb[0] = ata_cdb::kOpcode;
  c.cdb[ata_cdb::kProtocolByte] =
      static_cast<std::uint8_t>((Protocol(c.direction, request->flags & ab::kFlagUseDma) << 1) |
                                (extend ? ata_cdb::kExtend : 0));
  std::uint8_t transfer = ata_cdb::kCheckCondition;
  if (c.direction != Direction::kNone) {
    transfer |= ata_cdb::kByteBlock | ata_cdb::kLengthInSectorCount;
    if (c.direction == Direction::kIn) transfer |= ata_cdb::kDirectionIn;
  }
  c.cdb[ata_cdb::kFlagsByte] = transfer;
  PlaceRegisters(c, request->current, request->previous, extend);
  return c;
}

std::optional<AtaRegisters> RegistersFromSense(std::span<const std::uint8_t> sense) {
  if (sense.empty()) return std::nullopt;
  const std::uint8_t code = sense[0] & sense::kResponseCodeMask;
  if (code == sense::kDescriptorCurrent || code == sense::kDescriptorDeferred) {
    return FromDescriptors(sense);
  }
  if (code == sense::kFixedCurrent || code == sense::kFixedDeferred) return FromFixed(sense);
  return std::nullopt;
}

bool AtaReachedDevice(const SgOutcome& outcome) {
  if (!Completed(outcome)) return false;
  if (outcome.scsiStatus != kScsiCheckCondition) return true;
  const auto keys = sense::KeysOf(outcome.sense);
  if (!keys) return true;
  return !(keys->key == sense::kKeyIllegalRequest &&
           (keys->asc == sense::kAscInvalidOpcode || keys->asc == sense::kAscInvalidField));
}

void WriteBackAta(std::span<std::uint8_t> block, const SgOutcome& outcome) {
  AtaRegisters registers{};
  if (const auto returned = RegistersFromSense(outcome.sense)) {
    registers = *returned;
  } else {
    registers = platform::DecodeAtaBlock(block)->current;
    registers[ab::kStatus] = kStatusReadyNoError;
  }
  WriteAtaOutcome(block, registers);
}

}  // namespace zentrova::platform::linux_backend
