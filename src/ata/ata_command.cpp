/*
 * Sends ATA commands through the transport. Each entry point loads the flags and task file, then
 * Deliver sends the request and checks the status the device returned. Send writes the heading to
 * the log file before sending and the sector dump after a success. SendAppending only builds up
 * the command log, which WriteLog later writes.
 */
#include "ata/ata_command.h"

namespace zentrova::ata {

bool AtaCommands::Send(std::uint16_t flags, const TaskFile& taskFile, std::string_view heading) {
  transport_.ata().SetFlags(flags);
  transport_.ata().SetTaskFile(taskFile);
  if (dumping()) {
    state_.commandLog.Heading(heading, letter_);
    state_.commandLog.Write(state_.logFile);
  }
  const bool ok = Deliver();
  if (ok && dumping()) {
    // Emptying the log first makes this second write carry only the dump, not the heading written
    // before sending.
    state_.commandLog.Empty();
    state_.commandLog.Dump(Sector());
    state_.commandLog.Write(state_.logFile);
  }
  return ok;
}

bool AtaCommands::SendAppending(std::uint16_t flags, const TaskFile& taskFile,
                                std::string_view heading) {
  transport_.ata().SetFlags(flags);
  transport_.ata().SetTaskFile(taskFile);
  if (dumping()) state_.commandLog.Heading(heading, letter_);
  const bool ok = Deliver();
  // Unlike Send, the dump is appended even when the command failed, showing the buffer as the
  // command left it.
  if (dumping()) {
    state_.commandLog.Dump(Sector());
    state_.commandLog.Append("\r\n");
  }
  return ok;
}

bool AtaCommands::Deliver() {
  return transport_.SendAta() &&
         !platform::ata_block::StatusReportsFailure(transport_.ata().status());
}

void AtaCommands::WriteLog() {
  if (dumping()) state_.commandLog.Write(state_.logFile);
}

}  // namespace zentrova::ata
