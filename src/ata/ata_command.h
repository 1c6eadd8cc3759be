#pragma once
// Sending ATA commands in the inspection pattern: the heading goes to the
// log file before the command is sent and, when the command succeeded, the
// 512 bytes of the data buffer after it (for a data-out command, the
// payload that was sent). Dumps follow the ATA category switch.
//
// A command succeeded when the request did and the status the device
// returned in the task file shows neither an error (ERR: an aborted
// command, status 51h with ABRT) nor a device fault: a device that aborts
// a command leaves the buffer as it was, and that is no answer.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/core_state.h"
#include "core/transport.h"

namespace zentrova::ata {

// Features, sector count, LBA low, LBA mid, LBA high, device, command.
using TaskFile = std::array<std::uint8_t, 7>;

inline constexpr std::size_t kSectorBytes = 512;

class AtaCommands {
 public:
  AtaCommands(core::CoreState& state, core::Transport& transport, char letter)
      : state_(state), transport_(transport), letter_(letter) {}

  core::Transport& transport() { return transport_; }
  // The first 512 bytes of the data buffer: the answer of a data-in command.
  std::span<const std::uint8_t> Sector() const {
    return std::span<const std::uint8_t>(transport_.buffer()).first(kSectorBytes);
  }
  bool dumping() const { return state_.switches.DumpEnabled(core::kAtaCategory); }

  // Sets the flags and task file, then sends in the inspection pattern.
  bool Send(std::uint16_t flags, const TaskFile& taskFile, std::string_view heading);

  // The chip-model form: the heading is appended to the command log before
  // sending and, whatever the result, the 512-byte dump and a line break
  // after it. The log is not written; see WriteLog.
  bool SendAppending(std::uint16_t flags, const TaskFile& taskFile, std::string_view heading);

  // Writes the command log to the log file when dumping is enabled.
  void WriteLog();

 private:
  // Sends the request; true when the device completed the command.
  bool Deliver();

  core::CoreState& state_;
  core::Transport& transport_;
  char letter_;
};

}  // namespace zentrova::ata
