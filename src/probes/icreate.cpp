// iCreate: "iCreate" in an INQUIRY answer past its first character, then a
// flash ID; the counts are known when the rest of the flash answer is zero.

#include "core/text.h"
#include "probes/probe_context.h"
#include "probes/response_text.h"

namespace zentrova::probes {

namespace {

using core::Direction;

constexpr char kSignature[] = "iCreate";
constexpr std::size_t kRestBegin = 8;  // flash answer bytes 8 to 127
constexpr std::size_t kRestEnd = 128;

const ScsiCommand kConditionCode{.cdbLength = 6,
                                 .direction = Direction::kIn,
                                 .transfer = 79,
                                 .cdb = {0x12, 0x00, 0x00, 0x00, 0x4F, 0x00}};
const ScsiCommand kFlashId{
    .cdbLength = 12,
    .direction = Direction::kIn,
    .transfer = 128,
    .cdb = {0xC2, 0x01, 0x90, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x69, 0xBA}};

}  // namespace

void ProbeICreate(ProbeContext& ctx) {
  if (!ctx.Send(kConditionCode,
                "\r\n------------------\r\nExec iCreate CMD for %c:(GET CONDITION CODE)\r\n")) {
    return;
  }
  if (!ContainsPastStart(CharacterText(ctx.Response()), kSignature)) return;

  ctx.field(core::ControllerVendor) = "iCreate";
  ctx.SetFound();

  if (!ctx.Send(kFlashId, "\r\n------------------\r\nExec iCreate CMD for %c:(GET FC)\r\n")) {
    return;
  }
  ctx.field(core::FlashId) = IdText(ctx.Buffer(), 0);
  ctx.PostFlashId(ctx.field(core::FlashId));
  if (AllBytesAre(ctx.Buffer(), kRestBegin, kRestEnd, 0x00, 0x00)) {
    ctx.field(core::FlashCount1) = "1";
    ctx.field(core::FlashCount2) = "1";
  }
}

}  // namespace zentrova::probes
