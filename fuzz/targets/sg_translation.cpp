// The Linux backend's SG_IO translation: request blocks as SG_IO commands,
// and what SG_IO returns (status, sense data, ATA return registers, errno)
// written back into the blocks and classed as failure reasons.

#include <vector>

#include "byte_stream.h"
#include "expect.h"
#include "platform/linux/ata_translation.h"
#include "platform/linux/failure_reasons.h"
#include "platform/linux/scsi_translation.h"
#include "platform/request_codec.h"
#include "platform/sat_cdb.h"
#include "platform/sat_status_return.h"
#include "targets.h"

namespace zentrova::fuzz {

namespace {

namespace lb = platform::linux_backend;

std::vector<std::uint8_t> BlockOf(ByteStream& in, std::size_t size) {
  std::vector<std::uint8_t> block(size);
  for (auto& byte : block) byte = in.Byte();
  return block;
}

lb::SgOutcome OutcomeOf(ByteStream& in) {
  lb::SgOutcome outcome;
  outcome.scsiStatus = in.Byte();
  outcome.hostStatus = in.Word();
  outcome.driverStatus = in.Word();
  outcome.residual = static_cast<std::int32_t>(in.Dword());
  outcome.sense = in.Bytes(255);
  return outcome;
}

void CheckScsi(ByteStream& in, const lb::SgOutcome& outcome) {
  std::vector<std::uint8_t> block = BlockOf(in, platform::scsi_block::kSize);
  const std::size_t bufferSize = in.Word();
  const auto command = lb::DecodeScsiBlock(block, bufferSize);
  Expect(command.has_value() == platform::DecodeScsiRequest(block, bufferSize).has_value(),
         "SG_IO and the codec disagree on a SCSI block");
  if (!command) return;
  Expect(command->transferLength <= bufferSize, "an SG_IO transfer exceeds its buffer");
  Expect(command->cdbLength <= command->cdb.size(), "an SG_IO CDB is too long");
  lb::WriteBackScsi(block, *command, outcome);
}

void CheckAta(ByteStream& in, const lb::SgOutcome& outcome) {
  std::vector<std::uint8_t> block = BlockOf(in, platform::ata_block::kSize);
  const std::size_t bufferSize = in.Word();
  const auto command = lb::DecodeAtaBlock(block, bufferSize);
  if (command) {
    Expect(platform::DecodeAtaRequest(block, bufferSize).has_value(),
           "SG_IO takes an ATA block the codec refuses");
    Expect(command->transferLength <= bufferSize, "an ATA transfer exceeds its buffer");
    Expect(command->cdbLength == platform::sat::kCdbLength16, "an ATA command is not 16 bytes");
    const auto parsed = platform::sat::Parse(command->cdb);
    Expect(parsed.has_value(), "an ATA command is no ATA PASS-THROUGH");
    // The registers come back on their own for a non-data command only;
    // after a data transfer libata reports an error with its own sense.
    Expect(parsed->checkCondition == (parsed->protocol == platform::sat::kNonData),
           "CK_COND is asked on a data transfer or missing on a non-data command");
  }
  lb::WriteBackAta(block, outcome);
  // A check condition that reports an error never reads as a success.
  const auto returned = platform::sat::OutcomeRegisters(outcome.scsiStatus, outcome.sense);
  if (returned &&
      platform::ata_block::StatusReportsFailure((*returned)[platform::ata_block::kStatus])) {
    Expect(platform::ata_block::StatusReportsFailure(block[platform::ata_block::kCommandByte]),
           "an ATA error was written back as a success");
  }
}

}  // namespace

int FuzzSgTranslation(const std::uint8_t* data, std::size_t size) {
  ByteStream in(data, size);
  const lb::SgOutcome outcome = OutcomeOf(in);
  platform::sat::ReturnedRegisters(outcome.sense);
  if (!lb::Completed(outcome)) lb::ReasonOfIncomplete(outcome);
  if (!lb::AtaReachedDevice(outcome)) lb::ReasonOfAtaRefusal(outcome);
  lb::ReasonOfErrno(static_cast<int>(in.Dword()));
  lb::TimeoutMs(in.Dword());
  CheckScsi(in, outcome);
  CheckAta(in, outcome);
  return 0;
}

}  // namespace zentrova::fuzz
