#include "ata/sat_commands.h"

#include "platform/byte_order.h"
#include "platform/request_codec.h"
#include "platform/sat_cdb.h"
#include "platform/sat_status_return.h"

namespace zentrova::ata {

namespace {

namespace sat = platform::sat;
namespace sb = platform::scsi_block;

namespace ab = platform::ata_block;

constexpr std::size_t kDeviceRegister = 5;

// The pass-through counts the transfer in the sector count register, so a
// one-sector command carries 1 there even where the command itself (as
// IDENTIFY DEVICE) ignores it. CK_COND asks the bridge for the disk's
// registers after the command.
sat::Cdb OneSectorInCdb(const TaskFile& taskFile) {
  sat::Command command{.protocol = sat::kPioDataIn,
                       .direction = core::Direction::kIn,
                       .registers = taskFile,
                       .checkCondition = true};
  command.registers[sat::kSectorCountRegister] = 1;
  command.registers[kDeviceRegister] &= static_cast<std::uint8_t>(~kDeviceSelectBit);
  return sat::Build(command);
}

// True when the disk took the command: a good status (a bridge that
// returns no registers), or a check condition that reports no error and
// whose returned status, if any, shows neither an error nor a fault.
bool DiskCompleted(std::span<const std::uint8_t> block) {
  const platform::ScsiOutcome outcome = platform::ReadScsiOutcome(block);
  if (outcome.scsiStatus == sb::kStatusGood) return true;
  if (outcome.scsiStatus != sb::kStatusCheckCondition) return false;
  const auto registers = sat::OutcomeRegisters(outcome.scsiStatus, platform::ReadScsiSense(block));
  return !registers || !ab::StatusReportsFailure((*registers)[ab::kStatus]);
}

}  // namespace

bool SatCommands::ReadSector(const TaskFile& taskFile, std::string_view heading) {
  const bool dumping = state_.switches.DumpEnabled(core::kAtaCategory);
  core::ScsiRequest& request = transport_.scsi();
  request.SetUp();
  platform::WriteLe32(request.bytes(), sb::kTimeOutValue, kSatTimeoutSeconds);
  const sat::Cdb cdb = OneSectorInCdb(taskFile);
  request.SetCdbLength(static_cast<std::uint8_t>(cdb.size()));
  request.SetDirection(core::Direction::kIn);
  request.SetTransferLength(static_cast<std::uint32_t>(kSectorBytes));
  request.SetCdb(cdb);
  transport_.Fill(0);
  if (dumping) {
    state_.commandLog.Heading(heading, letter_);
    state_.commandLog.Write(state_.logFile);
  }
  if (!transport_.SendScsi()) return false;
  // The answer is the whole sector, or none: a buffer the bridge left
  // untouched is no answer.
  if (!DiskCompleted(request.bytes()) || transport_.transferred() < kSectorBytes) return false;
  if (dumping) {
    state_.commandLog.Empty();
    state_.commandLog.Dump(Sector());
    state_.commandLog.Write(state_.logFile);
  }
  return true;
}

}  // namespace zentrova::ata
