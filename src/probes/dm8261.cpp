// DM8261: the drive's swapped VID and PID side by side in one vendor
// answer, or "8261" in another; the vendor stays unknown, the model is
// DM8261, then the flash ID.

#include "core/text.h"
#include "probes/probe_context.h"
#include "probes/response_text.h"

namespace zentrova::probes {

namespace {

using core::Direction;

constexpr char kModelMark[] = "8261";

ScsiCommand Vendor16(std::uint8_t op, std::uint8_t arg1, std::uint8_t arg3, std::uint8_t arg4,
                     std::uint32_t transfer) {
  return {.cdbLength = 16,
          .direction = Direction::kIn,
          .transfer = transfer,
          .cdb = {op, arg1, 0x00, arg3, arg4, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                  0x00, 0x00}};
}

const ScsiCommand kConditionCode1 = Vendor16(0xA1, 0x00, 0x00, 0x24, 36);
const ScsiCommand kConditionCode2 = Vendor16(0xA1, 0x01, 0x02, 0x00, 512);
const ScsiCommand kFlashId = Vendor16(0xA5, 0x00, 0x00, 0x00, 8);

constexpr char kConditionHeading[] =
    "\r\n------------------\r\nExec DM8261 CMD for %c:(GET CONDITION CODE)\r\n";

// The swapped VID immediately followed by the swapped PID.
bool HoldsSwappedPair(ProbeContext& ctx, const std::string& hex) {
  const std::string pair = ctx.swappedVid() + ctx.swappedPid();
  return ctx.HasSwappedIds() && pair != "00000000" && core::Contains(hex, pair);
}

}  // namespace

void ProbeDm8261(ProbeContext& ctx) {
  ctx.Send(kConditionCode1, kConditionHeading);
  const std::string characters = CharacterText(ctx.Response());
  ctx.Send(kConditionCode2, kConditionHeading);
  const std::string hex = HexTextOf(ctx.Response());
  if (!HoldsSwappedPair(ctx, hex) && !core::Contains(characters, kModelMark)) return;

  ctx.field(core::ControllerVendor) = "(unknown)";
  ctx.SetFound();
  ctx.field(core::ControllerModel) = "DM8261";
  ctx.PostModel();

  if (ctx.Send(kFlashId, "\r\n------------------\r\nExec DM8261 CMD for %c:(GET FC)\r\n")) {
    ctx.field(core::FlashId) = IdText(ctx.Buffer(), 0);
    ctx.PostFlashId(ctx.field(core::FlashId));
  }
}

}  // namespace zentrova::probes
