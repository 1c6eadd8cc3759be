// Skymedi USB 3.0: the drive's swapped VID and PID texts in the hex text of
// a vendor answer, a model from two codes, and a flash ID whose counts are
// occurrence counts in the hex text of its answer. The commands after the
// first keep the CDB length, direction and transfer length in the header.

#include <string_view>

#include "core/text.h"
#include "probes/probe_context.h"
#include "probes/response_text.h"

namespace zentrova::probes {

namespace {

using core::Direction;

constexpr std::size_t kCodeA = 0;  // model answer: bytes 0 and 1
constexpr std::size_t kCodeB = 2;  // CB answer: bytes 2 and 3
constexpr std::uint8_t kSkipMarker = 0xFF;
constexpr std::size_t kSkip = 2;

const ScsiCommand kConditionCode{
    .cdbLength = 10,
    .direction = Direction::kIn,
    .transfer = 512,
    .cdb = {0xD4, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00}};
// Length, direction and transfer kept: each transfer is what the command
// before it returned.
const ScsiCommand kChipModel{.cdb = {0xCA, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};
const ScsiCommand kCb{.cdb = {0xCB, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};
const ScsiCommand kFlashId{.cdb = {0xC8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};

std::string Heading(std::string_view name) {
  return "\r\n------------------\r\nExec Skymedi USB3.0 CMD for %c:(" + std::string(name) + ")\r\n";
}

bool IsSkymediUsb3(ProbeContext& ctx, const std::string& hex) {
  const std::string& vid = ctx.swappedVid();
  return ctx.HasSwappedIds() && core::Contains(hex, vid) && core::Contains(hex, ctx.swappedPid()) &&
         vid != "0000" && vid != "FFFF";
}

std::string Code(Bytes b, std::size_t at) { return core::Format("%02X%02X", b[at], b[at + 1]); }

// The ID follows two marker bytes when either of the first two is FF.
void FlashIds(ProbeContext& ctx) {
  const Bytes b = ctx.Buffer();
  const std::size_t skip = (b[0] == kSkipMarker || b[1] == kSkipMarker) ? kSkip : 0;
  const std::string id0 = IdText(b, skip);
  ctx.field(core::FlashId) = id0;
  ctx.PostFlashId(id0);

  const std::string hex = HexTextOf(ctx.Response());
  const int first = OccurrenceCount(hex, id0);
  ctx.field(core::FlashCount1) = core::Format("%d", first);
  // The flash ID without its maker byte.
  const std::string device = id0.substr(2);
  if (device == "FFFFFF" || device == "000000") return;
  ctx.field(core::FlashCount2) = core::Format("%d", OccurrenceCount(hex, device) - first);
}

}  // namespace

void ProbeSkymediUsb3(ProbeContext& ctx) {
  ctx.Send(kConditionCode, Heading("GET CONDITION CODE"));
  if (!IsSkymediUsb3(ctx, HexTextOf(ctx.Response()))) return;

  ctx.field(core::ControllerVendor) = "Skymedi";
  ctx.SetFound();
  ctx.PostController();

  ctx.Send(kChipModel, Heading("GET ChipModel"));
  const std::string codeA = Code(ctx.Buffer(), kCodeA);
  ctx.Send(kCb, Heading("CB"));
  const std::string codeB = Code(ctx.Buffer(), kCodeB);
  ctx.field(core::ControllerModel) = codeA == "1221" && codeB == "4253" ? "SK6221" : "";
  ctx.PostModel();

  if (ctx.Send(kFlashId, Heading("GET FC"))) FlashIds(ctx);
}

}  // namespace zentrova::probes
