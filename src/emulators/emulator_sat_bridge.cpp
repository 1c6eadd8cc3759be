// A USB-to-SATA bridge holding an ATA disk: it carries each ATA
// PASS-THROUGH (16) command to the disk, which the device's ATA rules
// describe exactly as for a disk on a SATA port (the task file the bridge
// was sent, with the command's direction). The command layout is the
// program's own (platform/sat_cdb.h). A pass-through command of a form the
// bridge does not take gets a check condition, invalid field in CDB; every
// other SCSI command goes on to the device's rules.

#include "emulators/emulator_support.h"
#include "platform/sat_cdb.h"
#include "platform/sense_data.h"

namespace zentrova::emulators {
namespace {

namespace sat = platform::sat;
using platform::sim::CarriedAta;

constexpr std::uint32_t kBlockBytes = 512;
constexpr std::size_t kSectorCountRegister = 1;

Direction DirectionOf(sat::Protocol protocol) {
  switch (protocol) {
    case sat::Protocol::kPioDataIn:
      return Direction::kIn;
    case sat::Protocol::kPioDataOut:
      return Direction::kOut;
    case sat::Protocol::kNonData:
      break;
  }
  return Direction::kNone;
}

// The command when the request's direction and length agree with its
// CDB: a PIO command moves sector count x 512 bytes (at least one block), a
// non-data one none.
std::optional<sat::Command> Acceptable(const Request& r) {
  const auto parsed = sat::Parse(r.command);
  if (!parsed) return std::nullopt;
  const auto command = sat::Supported(*parsed);
  if (!command || DirectionOf(command->protocol) != r.direction) return std::nullopt;
  const bool pio = command->protocol != sat::Protocol::kNonData;
  const std::uint32_t blocks = command->registers[kSectorCountRegister];
  if (pio && blocks == 0) return std::nullopt;
  if (r.transfer != (pio ? blocks * kBlockBytes : 0)) return std::nullopt;
  return command;
}

bool IsPassThrough(const Request& r) {
  return r.kind == CommandKind::kScsi && !r.command.empty() && r.command[0] == sat::kOpcode16;
}

class SatBridge final : public Responder {
 public:
  std::optional<CarriedAta> Carried(const Request& r) override {
    if (!IsPassThrough(r)) return std::nullopt;
    const auto command = Acceptable(r);
    if (!command) return std::nullopt;
    return CarriedAta{.taskFile = command->registers, .direction = r.direction};
  }

  std::optional<Answer> Respond(const Request& r) override {
    if (!IsPassThrough(r)) return std::nullopt;
    // Carried took every form it accepts; what reaches here is refused.
    return Answer{
        .kind = Answer::Kind::kCheckCondition,
        .sense = std::pair{platform::sense::kKeyIllegalRequest, platform::sense::kAscInvalidField}};
  }
};

}  // namespace

std::unique_ptr<Responder> MakeSatBridgeEmulator(const nlohmann::ordered_json& params) {
  Params p(params);
  p.Finish();
  return std::make_unique<SatBridge>();
}

}  // namespace zentrova::emulators
