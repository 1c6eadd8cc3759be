// Micov: the drive's swapped VID and PID in a vendor answer that also holds
// a present ID, then four flash commands whose IDs are spread over even
// bytes. Every command fills the buffer with FF first, so a command that
// returns nothing reads as FFFFFFFF. The commands after the first keep its
// CDB length, and those after FC1 keep the transfer length it returned.

#include <array>
#include <string_view>

#include "core/text.h"
#include "probes/probe_context.h"
#include "probes/response_text.h"

namespace zentrova::probes {

namespace {

using core::Direction;

constexpr std::uint8_t kFill = 0xFF;
constexpr std::size_t kConditionId = 4;  // a present ID here is required
constexpr std::array<std::size_t, 4> kMicovIdBytes = {0, 2, 4, 6};
constexpr char kNothing[] = "FFFFFFFF";

const ScsiCommand kConditionCode{.cdbLength = 16,
                                 .direction = Direction::kIn,
                                 .transfer = 512,
                                 .cdb = {0xD3, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                         0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
                                 .fill = kFill};

// A flash command for chip position `chip`; FC1 sets the transfer of 8.
ScsiCommand FlashCommand(std::uint8_t chip, std::optional<std::uint32_t> transfer) {
  return {.transfer = transfer,
          .cdb = {0xD6, chip, 0x90, 0x08, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                  0x00, 0x00, 0x00},
          .fill = kFill};
}
const ScsiCommand kFc1 = FlashCommand(0, 8);
const ScsiCommand kFc2 = FlashCommand(1, std::nullopt);
const ScsiCommand kFc3 = FlashCommand(2, std::nullopt);
const ScsiCommand kFc4 = FlashCommand(3, std::nullopt);
// The TEST UNIT READY operation code in a 16-byte CDB, sent before FC4.
const ScsiCommand kBeforeFc4{.cdb = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
                                     0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
                             .fill = kFill};

std::string FcHeading(std::string_view name) {
  return "\r\n------------------\r\nExec Micov CMD for %c:(" + std::string(name) + ")\r\n";
}

std::string MicovId(Bytes b) {
  std::string id;
  for (std::size_t at : kMicovIdBytes) id += core::Format("%02X", b[at]);
  return id;
}

bool IsMicov(ProbeContext& ctx) {
  const std::string hex = HexTextOf(ctx.Response());
  return ctx.HasSwappedIds() && core::Contains(hex, ctx.swappedVid()) &&
         core::Contains(hex, ctx.swappedPid()) && IsPresentId(IdText(ctx.Buffer(), kConditionId));
}

// Sends one flash command, whatever its outcome, and reads its ID.
std::string FlashIdOf(ProbeContext& ctx, const ScsiCommand& command, std::string_view name) {
  ctx.Send(command, FcHeading(name));
  return MicovId(ctx.Buffer());
}

}  // namespace

void ProbeMicov(ProbeContext& ctx) {
  ctx.Send(kConditionCode, "\r\n\r\nExec Micov CMD for %c:(GET CONDITION CODE)\r\n",
           DumpForm::kFirst512BufferBytes);
  if (!IsMicov(ctx)) return;

  ctx.field(core::ControllerVendor) = "Micov";
  ctx.SetFound();
  ctx.PostController();

  ctx.field(core::FlashId) = FlashIdOf(ctx, kFc1, "GET FC1");
  ctx.PostFlashId(ctx.field(core::FlashId));
  const std::string id2 = FlashIdOf(ctx, kFc2, "GET FC2");
  const std::string id3 = FlashIdOf(ctx, kFc3, "GET FC3");
  ctx.Send(kBeforeFc4, {});
  const std::string id4 = FlashIdOf(ctx, kFc4, "GET FC4");
  if (id2 == kNothing && id3 == kNothing && id4 == kNothing) {
    ctx.field(core::FlashCount1) = "1";
    ctx.field(core::FlashCount2) = "1";
  }
}

}  // namespace zentrova::probes
