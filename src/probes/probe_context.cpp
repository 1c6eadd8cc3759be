#include "probes/probe_context.h"

#include <algorithm>

#include "probes/response_text.h"

namespace zentrova::probes {

namespace {
constexpr std::size_t kWholeBlockDump = 512;
}  // namespace

// The swapped texts are taken once here from the current row ("090C" becomes "0C09"), so a later
// change to the row's VID or PID text does not reach them.
ProbeContext::ProbeContext(core::CoreState& state, platform::SystemInfo& clock,
                           core::Transport& transport, const ImageSet& images)
    : state_(state),
      clock_(clock),
      transport_(transport),
      images_(images),
      swappedVid_(Swapped(state.table.current()[core::VidText])),
      swappedPid_(Swapped(state.table.current()[core::PidText])) {}

bool ProbeContext::Send(const ScsiCommand& command, std::string_view heading, DumpForm form) {
  SetUp(command);
  const bool dump = !heading.empty() && state_.switches.DumpEnabled(category_);
  // In this form the heading is written before the request, so it stays in the log even when the
  // request fails.
  if (dump && form == DumpForm::kHeadingBeforeSend) DumpHeading(heading);
  const bool ok = transport_.SendScsi();
  if (dump) DumpAfterSend(heading, form, ok);
  return ok;
}

void ProbeContext::SetUp(const ScsiCommand& command) {
  // The fill comes before the payload, so the payload overwrites the start of the filled buffer; a
  // payload longer than the buffer is cut to the buffer's size.
  if (command.fill) transport_.Fill(*command.fill);
  if (!command.payload.empty()) {
    std::span<std::uint8_t> buffer = transport_.buffer();
    std::copy_n(command.payload.begin(), std::min(command.payload.size(), buffer.size()),
                buffer.begin());
  }
  core::ScsiRequest& scsi = transport_.scsi();
  if (command.cdbLength) scsi.SetCdbLength(*command.cdbLength);
  if (command.direction) scsi.SetDirection(*command.direction);
  if (command.transfer) scsi.SetTransferLength(*command.transfer);
  scsi.SetCdb(command.cdb);
}

void ProbeContext::DumpAfterSend(std::string_view heading, DumpForm form, bool ok) {
  core::CommandLog& log = state_.commandLog;
  switch (form) {
    case DumpForm::kOneEntry:
      log.Heading(heading, letter());
      log.Dump(transport_.Response());
      break;
    case DumpForm::kTwoEntries:
      log.Heading(heading, letter());
      log.Write(state_.logFile);
      log.Empty();
      log.Dump(transport_.Response());
      break;
    case DumpForm::kHeadingBeforeSend:
      // A failed request returns here, before the final Write, so only the heading written before
      // the send remains.
      if (!ok) return;
      log.Empty();
      log.Dump(transport_.Response());
      break;
    case DumpForm::kFirst512BufferBytes:
      log.Heading(heading, letter());
      // first() requires the buffer to hold at least 512 bytes; bytes past the transferred length
      // show the command's fill.
      log.Dump(Buffer().first(kWholeBlockDump));
      break;
  }
  // Each form ends with this single Write, which flushes the entries it has just added.
  log.Write(state_.logFile);
}

void ProbeContext::DumpResponse(std::string_view heading) {
  if (!state_.switches.DumpEnabled(category_)) return;
  state_.commandLog.Heading(heading, letter());
  state_.commandLog.Dump(transport_.Response());
  state_.commandLog.Write(state_.logFile);
}

void ProbeContext::DumpHeading(std::string_view heading) {
  if (!state_.switches.DumpEnabled(category_)) return;
  state_.commandLog.Heading(heading, letter());
  state_.commandLog.Write(state_.logFile);
}

void ProbeContext::Post(std::string_view message) {
  core::PostStatusMessage(state_.statusLog, clock_, message);
}

namespace {
std::string Prefix(char letter) {
  std::string p = "On ";
  p += letter;
  p += ":\\ ";
  return p;
}
}  // namespace

void ProbeContext::PostController() {
  Post(Prefix(letter()) + "found the controller -> " + field(core::ControllerVendor));
}

void ProbeContext::PostModel() {
  Post(Prefix(letter()) + "found the controller model -> " + field(core::ControllerModel));
}

void ProbeContext::PostFirmware() {
  Post(Prefix(letter()) + "found the controller firmware->" + field(core::ControllerFirmware));
}

void ProbeContext::PostFlashId(std::string_view id) {
  Post(Prefix(letter()) + "found the flash ID -> " + std::string(id));
}

}  // namespace zentrova::probes
