// USBest: the bytes "Ut" after the 36 standard bytes of an INQUIRY answer,
// a model from the vendor-specific bytes that follow, a flash ID and the
// date and version of the last mass-production run.

#include <algorithm>

#include "core/text.h"
#include "probes/probe_context.h"
#include "probes/response_text.h"

namespace zentrova::probes {

namespace {

using core::Direction;

// INQUIRY answer (read with a 0xFF fill, so bytes not returned read FF).
constexpr std::size_t kSignature = 0x24;  // 2 bytes, 55 74
constexpr char kSignatureText[] = "5574";
constexpr std::size_t kBlankedFirst = 0x28;  // zero bytes become blanks ..
constexpr std::size_t kBlankedLast = 0x30;   // .. up to here, both included
constexpr std::size_t kModel = 0x29;         // 6 model characters

// Mass-production information block.
constexpr std::size_t kMpDate = 0x0F;     // year in century, month, day
constexpr std::size_t kMpVersion = 0x12;  // 4 bytes, hex

const ScsiCommand kConditionCode{.cdbLength = 6,
                                 .direction = Direction::kIn,
                                 .transfer = 180,
                                 .cdb = {0x12, 0x00, 0x00, 0x00, 0xB4, 0x00},
                                 .fill = 0xFF};
const ScsiCommand kFlashId{.cdbLength = 10,
                           .direction = Direction::kIn,
                           .transfer = 5,
                           .cdb = {0xFD, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};
const ScsiCommand kMpInfo{.cdbLength = 10,
                          .direction = Direction::kIn,
                          .transfer = 4096,
                          .cdb = {0xF8, 0x02, 0x00, 0x00, 0x04, 0x03, 0x00, 0x00, 0x01, 0x00}};

std::string Model(std::span<std::uint8_t> b) {
  auto blanked = b.subspan(kBlankedFirst, kBlankedLast - kBlankedFirst + 1);
  std::replace(blanked.begin(), blanked.end(), std::uint8_t{0}, std::uint8_t{' '});
  const auto* m = &b[kModel];
  return core::Trim(core::Format("UT%c%c%c %c%c%c", m[0], m[1], m[2], m[3], m[4], m[5]));
}

std::string MpInfo(Bytes b) {
  const auto* d = &b[kMpDate];
  const auto* v = &b[kMpVersion];
  return core::Format("Last MP         : 20%02d.%02d.%02d     MP Ver:  %02X.%02X.%02X.%02X", d[0],
                      d[1], d[2], v[0], v[1], v[2], v[3]);
}

}  // namespace

void ProbeUsbest(ProbeContext& ctx) {
  if (!ctx.Send(kConditionCode, "\r\n\r\nExec USBest CMD for %c:(GET CONDITION CODE)\r\n")) {
    return;
  }
  const Bytes b = ctx.Buffer();
  if (core::Format("%02X%02X", b[kSignature], b[kSignature + 1]) != kSignatureText) return;

  ctx.SetFound();
  ctx.field(core::ControllerVendor) = "USBest";
  ctx.PostController();
  ctx.field(core::ControllerModel) = Model(ctx.MutableBuffer());
  ctx.PostModel();

  if (ctx.Send(kFlashId, {})) {
    ctx.field(core::FlashId) = IdText(ctx.Buffer(), 0);
    ctx.PostFlashId(ctx.field(core::FlashId));
  }
  if (ctx.Send(kMpInfo, {})) {
    ctx.field(core::MpInfo) = MpInfo(ctx.Buffer());
  }
}

}  // namespace zentrova::probes
