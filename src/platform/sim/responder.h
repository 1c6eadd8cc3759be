#pragma once
// Command responders: code that answers pass-through requests for a device
// of the machine file, before (or instead of) its rules.
//
// A device names one with `"responder": NAME` and gives it parameters with
// `"params": { ... }`. For every request the responder sees the command
// bytes, the direction, the transfer length and (data-out) the bytes sent,
// and either answers or declines; a declined request falls through to the
// device's rules and then to its default answer.
//
// The simulated machine knows no responder by itself: the program fills a
// ResponderRegistry (the controller emulators of src/emulators/ register
// there) and hands it to the machine.

#include <array>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/direction.h"
#include "platform/failure_reason.h"

namespace zentrova::platform::sim {

using Direction = platform::Direction;

enum class CommandKind { kScsi, kAta, kNvme };

// How a device answers one request; rules answer the same way.
struct Answer {
  enum class Kind {
    kData,            // success; `data` copied into the buffer (data-in)
    kOk,              // success without data
    kFail,            // the request itself fails; block and buffer untouched
    kCheckCondition,  // SCSI: success, status 2, sense key 5
    kAborted,         // ATA: success, error bit in the status; NVMe: an error status
    kHang,            // no answer ever: the request fails at its time-out
  };
  Kind kind = Kind::kOk;
  std::vector<std::uint8_t> data;
  std::optional<std::uint32_t> transferred;  // overrides the reported length
  std::optional<FailureReason> reason;       // kFail: why, when the machine file says
  // kCheckCondition: the sense key and ASC (illegal request, invalid
  // operation code when absent).
  std::optional<std::pair<std::uint8_t, std::uint8_t>> sense;
  bool operator==(const Answer&) const = default;
};

struct Request {
  CommandKind kind = CommandKind::kScsi;
  // SCSI: CdbLength bytes; ATA: 7 task-file bytes; NVMe: the 64-byte
  // submission queue entry.
  std::span<const std::uint8_t> command;
  Direction direction = Direction::kNone;
  std::uint32_t transfer = 0;
  std::span<const std::uint8_t> payload;  // data-out: the bytes sent
};

// An ATA command that a SCSI request carries (a bridge's ATA
// pass-through): the device's ATA rules answer it. With `checkCondition`
// (CK_COND) the bridge returns the disk's registers after a command that
// succeeded too.
struct CarriedAta {
  std::array<std::uint8_t, 7> taskFile{};
  Direction direction = Direction::kNone;
  bool checkCondition = false;
};

class Responder {
 public:
  virtual ~Responder() = default;
  // The answer, or nothing to let the rules answer.
  virtual std::optional<Answer> Respond(const Request& request) = 0;
  // A bridge to an ATA disk: the ATA command a SCSI request carries, asked
  // before Respond. Its answer comes from the device's ATA rules (and
  // ataDefault) and goes back as a SCSI / ATA translation layer returns it:
  // data with a good status (or, with CK_COND, a check condition RECOVERED
  // ERROR 00h/1Dh with the registers in the ATA status return descriptor),
  // a check condition ABORTED COMMAND with the registers for an ATA error,
  // or the request's failure.
  virtual std::optional<CarriedAta> Carried(const Request& /*request*/) { return std::nullopt; }
};

// A factory receives the device's `params` (an empty object when absent)
// and throws std::invalid_argument on parameters it cannot use; the message
// becomes part of the load error.
using ResponderFactory = std::unique_ptr<Responder> (*)(const nlohmann::ordered_json& params);

// The responders a machine file may name, by name. Filled by the program
// at start-up (and by each test); the simulated machine keeps a copy.
class ResponderRegistry {
 public:
  // A later entry of the same name replaces an earlier one.
  void Add(std::string name, ResponderFactory factory);
  // nullptr for an unknown name.
  ResponderFactory Find(std::string_view name) const;
  // The known names, in the order they were added.
  std::vector<std::string> Names() const;

 private:
  std::vector<std::pair<std::string, ResponderFactory>> entries_;
};

}  // namespace zentrova::platform::sim
