#pragma once
// What every probe of the cascade shares while one drive is probed: the
// drive's row, the transport (data buffer and pass-through header), the
// found flag, the swapped VID and PID texts, the status messages and the
// command dumps.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/core_state.h"
#include "core/switches.h"
#include "core/transport.h"
#include "platform/platform.h"
#include "probes/program_images.h"

namespace zentrova::probes {

// One SCSI command of a probe. Header fields left empty keep the value the
// previous command left; CDB bytes are written from position 0 and the
// positions beyond them keep theirs.
struct ScsiCommand {
  std::optional<std::uint8_t> cdbLength;
  std::optional<core::Direction> direction;
  std::optional<std::uint32_t> transfer;
  std::vector<std::uint8_t> cdb;
  // The byte the data buffer is filled with first; none: not filled.
  std::optional<std::uint8_t> fill = std::uint8_t{0};
  // Data-out payload, copied to the start of the buffer after the fill.
  std::span<const std::uint8_t> payload;
};

// How a command's response goes to the command log when dumps are on.
enum class DumpForm {
  kOneEntry,             // heading and bytes of the response, one entry
  kTwoEntries,           // the heading alone, then the bytes as a second entry
  kHeadingBeforeSend,    // the heading before the request; the bytes only
                         // when the request succeeded
  kFirst512BufferBytes,  // heading and 512 bytes of the buffer, whatever the
                         // transferred length
};

class ProbeContext {
 public:
  // Computes the swapped VID and PID texts from the current row.
  ProbeContext(core::CoreState& state, platform::SystemInfo& clock, core::Transport& transport,
               const ImageSet& images);

  core::CoreState& state() { return state_; }
  core::Row& row() { return state_.table.current(); }
  std::string& field(core::Field f) { return row()[f]; }
  char letter() { return row()[core::DriveLetter].empty() ? '?' : row()[core::DriveLetter][0]; }
  core::Transport& transport() { return transport_; }

  bool found() const { return state_.found; }
  void SetFound() { state_.found = true; }

  const std::string& swappedVid() const { return swappedVid_; }
  const std::string& swappedPid() const { return swappedPid_; }
  // Both swapped texts are non-empty: a probe that searches a response for
  // them never matches on an empty text (it would occur everywhere).
  bool HasSwappedIds() const { return !swappedVid_.empty() && !swappedPid_.empty(); }

  // The controller program images the user supplied.
  const ImageSet& images() const { return images_; }

  // Set by the Innostor probe when it has finished its firmware step: the
  // cascade then shares the results with the device's other drive letters.
  bool shareResults() const { return shareResults_; }
  void RequestSharing() { shareResults_ = true; }

  // The dump category of the commands that follow: the running probe's
  // maker's. The cascade sets it before each probe.
  void SetCategory(core::Category category) { category_ = category; }

  // Sends a command in the probe pattern: fill, header, send, then (when
  // dumping is enabled for the current category) the dump entries of
  // `form` in the log file. An empty heading dumps nothing. True when the
  // request succeeded.
  bool Send(const ScsiCommand& command, std::string_view heading,
            DumpForm form = DumpForm::kOneEntry);

  // The response of the last command: bytes 0 to transferred-1.
  std::span<const std::uint8_t> Response() const { return transport_.Response(); }
  // The whole data buffer (for decoders that read beyond the response).
  std::span<const std::uint8_t> Buffer() const { return transport_.buffer(); }
  std::span<std::uint8_t> MutableBuffer() { return transport_.buffer(); }

  // A dump of the last response under a heading, without sending anything.
  void DumpResponse(std::string_view heading);
  // A heading without bytes.
  void DumpHeading(std::string_view heading);

  // The four status message forms.
  void PostController();
  void PostModel();
  void PostFirmware();
  void PostFlashId(std::string_view id);
  void Post(std::string_view message);

 private:
  // Fill, payload, header fields and CDB bytes of a command.
  void SetUp(const ScsiCommand& command);
  // The dump entries after the request, in the command's form.
  void DumpAfterSend(std::string_view heading, DumpForm form, bool ok);

  core::CoreState& state_;
  platform::SystemInfo& clock_;
  core::Transport& transport_;
  const ImageSet& images_;
  std::string swappedVid_;
  std::string swappedPid_;
  bool shareResults_ = false;
  core::Category category_;
};

}  // namespace zentrova::probes
