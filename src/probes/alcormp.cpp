// AlcorMP: two condition codes from two commands (either one recognises
// the controller), a flash ID block with two counts, and a firmware code.

#include <array>

#include "core/text.h"
#include "probes/probe_context.h"
#include "probes/response_text.h"

namespace zentrova::probes {

namespace {

using core::Direction;

// Condition code 1: bytes 6 and 11 of the first answer; condition code 2:
// bytes 16, 32, 48 and 64 of the second.
constexpr std::array<std::size_t, 2> kCode1Bytes = {6, 11};
constexpr std::array<std::size_t, 4> kCode2Bytes = {16, 32, 48, 64};
constexpr char kCode1[] = "A1A2";
constexpr char kCode2[] = "4A4F484E";

// Flash ID block: the first ID, its neighbour, and three more positions.
constexpr std::size_t kId0 = 0;
constexpr std::size_t kId1 = 8;
constexpr std::array<std::size_t, 3> kMoreIds = {16, 32, 48};

// Firmware answer: bytes 6 and 7.
constexpr std::size_t kFirmware = 6;

const ScsiCommand kConditionCode1{
    .cdbLength = 1, .direction = Direction::kIn, .transfer = 512, .cdb = {0x9A}};
const ScsiCommand kConditionCode2{.cdbLength = 8,
                                  .direction = Direction::kIn,
                                  .transfer = 512,
                                  .cdb = {0xFA, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};
const ScsiCommand kFlashId{
    .cdbLength = 12,
    .direction = Direction::kIn,
    .transfer = 512,
    .cdb = {0xFA, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};
// The same command as the second condition code, read at other bytes.
const ScsiCommand& kFirmwareCommand = kConditionCode2;

template <std::size_t N>
std::string CodeOf(Bytes b, const std::array<std::size_t, N>& offsets) {
  std::string code;
  for (std::size_t at : offsets) code += core::Format("%02X", b[at]);
  return code;
}

// The flash ID, the count of the first two positions and the count of the
// others; nothing is written when the first ID is not present.
void FlashIds(ProbeContext& ctx) {
  const Bytes b = ctx.Buffer();
  const std::string id0 = IdText(b, kId0);
  ctx.PostFlashId(id0);
  if (!IsPresentId(id0)) return;

  ctx.field(core::FlashId) = id0;
  int first = 1;
  int second = 1;
  const std::string id1 = IdText(b, kId1);
  if (id1 == id0) {
    ++first;
  } else if (IsPresentId(id1)) {
    ctx.field(core::FlashId) = id0 + "_" + id1;
  }
  for (std::size_t at : kMoreIds) {
    if (IdText(b, at) == id0) ++second;
  }
  ctx.field(core::FlashCount1) = core::Format("%d", first);
  ctx.field(core::FlashCount2) = core::Format("%d", second);
}

}  // namespace

void ProbeAlcorMp(ProbeContext& ctx) {
  ctx.Send(kConditionCode1,
           "\r\n------------------\r\nExec AlcorMP CMD for %c:(GET CONDITION CODE1)\r\n");
  const std::string code1 = CodeOf(ctx.Buffer(), kCode1Bytes);
  ctx.Send(kConditionCode2,
           "\r\n------------------\r\nExec AlcorMP CMD for %c:(GET CONDITION CODE2)\r\n");
  const std::string code2 = CodeOf(ctx.Buffer(), kCode2Bytes);
  if (code1 != kCode1 && code2 != kCode2) return;

  ctx.field(core::ControllerVendor) = "AlcorMP";
  ctx.SetFound();
  ctx.PostController();

  if (ctx.Send(kFlashId, "\r\n------------------\r\nExec AlcorMP CMD for %c:(GET FC)\r\n")) {
    FlashIds(ctx);
  }
  if (ctx.Send(kFirmwareCommand, {})) {
    const Bytes b = ctx.Buffer();
    ctx.field(core::ControllerFirmware) = core::Format("%02X%02X", b[kFirmware], b[kFirmware + 1]);
    ctx.PostFirmware();
  }
}

}  // namespace zentrova::probes
