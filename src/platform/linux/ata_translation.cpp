#include "platform/linux/ata_translation.h"

#include <algorithm>

#include "platform/request_codec.h"
#include "platform/sat_cdb.h"
#include "platform/sat_status_return.h"
#include "platform/sense_data.h"

namespace zentrova::platform::linux_backend {

namespace ab = ata_block;

namespace {

std::uint8_t ProtocolOf(Direction direction, bool dma) {
  if (direction == Direction::kNone) return sat::kNonData;
  if (dma) return sat::kDma;
  return direction == Direction::kIn ? sat::kPioDataIn : sat::kPioDataOut;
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

  const sat::Command command{
      .protocol = ProtocolOf(c.direction, (request->flags & ab::kFlagUseDma) != 0),
      .direction = c.direction,
      .registers = request->current,
      .previous =
          (request->flags & ab::kFlag48Bit) ? std::optional(request->previous) : std::nullopt,
      // CK_COND only where the registers are the answer (a non-data
      // command): libata answers it after PIO data-in with the status the
      // device left during the transfer (DRQ set, on QEMU's AHCI) and an
      // error key, and without it an ATA error still comes back as a
      // check condition with the registers. smartctl asks the same way.
      .checkCondition = c.direction == Direction::kNone};
  const sat::Cdb cdb = sat::Build(command);
  c.cdbLength = static_cast<std::uint8_t>(cdb.size());
  std::copy(cdb.begin(), cdb.end(), c.cdb.begin());
  return c;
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
  if (const auto returned = sat::OutcomeRegisters(outcome.scsiStatus, outcome.sense)) {
    WriteAtaOutcome(block, *returned);
    return;
  }
  TaskFile registers = platform::DecodeAtaBlock(block)->current;
  registers[ab::kStatus] = ab::kStatusCompleted;
  WriteAtaOutcome(block, registers);
}

}  // namespace zentrova::platform::linux_backend
