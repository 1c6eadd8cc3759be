// A USB-to-SATA bridge holding an ATA disk: it carries each ATA
// PASS-THROUGH command, the 16-byte (85h) and the 12-byte (A1h) form, to
// the disk, which the device's ATA rules describe exactly as for a disk on
// a SATA port (the task file the bridge was sent, with the command's
// direction). The layout is platform/sat_cdb.h; the disk's registers come
// back as platform/sat_status_return.h writes them (with CK_COND, or after
// an error). A pass-through command of a form the bridge does not take
// gets a check condition, invalid field in CDB; every other SCSI command
// goes on to the device's rules.

#include "emulators/emulator_support.h"
#include "platform/sat_cdb.h"
#include "platform/sense_data.h"

namespace zentrova::emulators {
namespace {

namespace sat = platform::sat;
using platform::sim::CarriedAta;

constexpr std::uint32_t kBlockBytes = 512;

// The data phase a protocol has, when the bridge takes the protocol:
// non-data and PIO (the reference tools send these; 48-bit and DMA
// commands are refused).
std::optional<Direction> DirectionOf(std::uint8_t protocol) {
  switch (protocol) {
    case sat::kNonData:
      return Direction::kNone;
    case sat::kPioDataIn:
      return Direction::kIn;
    case sat::kPioDataOut:
      return Direction::kOut;
    default:
      return std::nullopt;
  }
}

// True when the CDB's transfer fields agree with its protocol: no length
// for a non-data command; for PIO the length in the sector count, counted
// in blocks (at least one), in the protocol's direction.
bool TransferFieldsAgree(const sat::Parsed& p, Direction direction) {
  if (direction == Direction::kNone) return p.lengthField == 0;
  return p.lengthField == sat::kLengthInSectorCount && p.lengthInBlocks &&
         p.fromDevice == (direction == Direction::kIn) &&
         p.registers[sat::kSectorCountRegister] != 0;
}

// The command when the request's direction and length agree with its CDB:
// a PIO command moves sector count x 512 bytes, a non-data one none.
std::optional<CarriedAta> Acceptable(const Request& r) {
  const auto parsed = sat::Parse(r.command);
  if (!parsed || parsed->extend) return std::nullopt;
  const auto direction = DirectionOf(parsed->protocol);
  if (!direction || *direction != r.direction || !TransferFieldsAgree(*parsed, *direction)) {
    return std::nullopt;
  }
  const std::uint32_t blocks = parsed->registers[sat::kSectorCountRegister];
  if (r.transfer != (*direction == Direction::kNone ? 0 : blocks * kBlockBytes)) {
    return std::nullopt;
  }
  return CarriedAta{.taskFile = parsed->registers,
                    .direction = *direction,
                    .checkCondition = parsed->checkCondition};
}

bool IsPassThrough(const Request& r) {
  return r.kind == CommandKind::kScsi && !r.command.empty() &&
         (r.command[0] == sat::kOpcode16 || r.command[0] == sat::kOpcode12);
}

class SatBridge final : public Responder {
 public:
  std::optional<CarriedAta> Carried(const Request& r) override {
    if (!IsPassThrough(r)) return std::nullopt;
    return Acceptable(r);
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
