// SMI: a four-byte signature in a vendor inquiry, an information block with
// firmware and model texts, and a flash ID block of eight chip positions,
// read with the ISP commands or, failing those, the ENAA commands.

#include <algorithm>

#include "core/text.h"
#include "probes/probe_context.h"
#include "probes/response_text.h"

namespace zentrova::probes {

namespace {

using core::Direction;

constexpr char kSignature[] = "1F736D69";  // bytes 4 to 7 of the inquiry
constexpr std::size_t kSignatureOffset = 4;

// Information block: firmware and model texts; zero bytes in the two
// 18-byte ranges become blanks before the texts are taken.
constexpr std::size_t kFirmwareText = 0x190;
constexpr std::size_t kModelText = 0x1B0;
constexpr std::size_t kTextLength = 16;
constexpr std::size_t kBlankedRange = 18;

// Flash ID block: slot i is the ID text at base + 16 * i.
constexpr std::size_t kBase3255 = 0x30;
constexpr std::size_t kBaseDefault = 0x20;
constexpr std::size_t kBaseEnaa = 0x30;
constexpr std::size_t kSlotStride = 16;
constexpr std::size_t kSlots = 8;

ScsiCommand In12(std::uint8_t opcode2) {
  return {.cdbLength = 12,
          .direction = Direction::kIn,
          .transfer = 512,
          .cdb = {0xF0, opcode2, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};
}

const ScsiCommand kConditionCode{.cdbLength = 6,
                                 .direction = Direction::kIn,
                                 .transfer = 36,
                                 .cdb = {0x12, 0x56, 0x00, 0x00, 0x24, 0x00}};
const ScsiCommand kChipModel = In12(0x04);
const ScsiCommand kFlashId{.cdbLength = 16,
                           .direction = Direction::kIn,
                           .transfer = 512,
                           .cdb = {0xF0, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                   0x01, 0x07, 0x00, 0x00, 0x00}};
const ScsiCommand kEnaaChipModel = In12(0x2A);
const ScsiCommand kEnaaFlashId = In12(0x06);

enum class Slot2Rule { kStandard, k3255 };

void BlankZeroBytes(std::span<std::uint8_t> buffer) {
  for (std::size_t start : {kFirmwareText, kModelText}) {
    auto range = buffer.subspan(start, kBlankedRange);
    std::replace(range.begin(), range.end(), std::uint8_t{0}, std::uint8_t{' '});
  }
}

// Firmware text (field 11) from the information block in the buffer.
void TakeFirmware(ProbeContext& ctx) {
  BlankZeroBytes(ctx.MutableBuffer());
  ctx.field(core::ControllerFirmware) =
      core::Trim(RawText(ctx.Buffer(), kFirmwareText, kTextLength));
}

// Model text (field 10) and its message.
void TakeModel(ProbeContext& ctx) {
  ctx.field(core::ControllerModel) =
      core::Trim("SM" + RawText(ctx.Buffer(), kModelText, kTextLength));
  ctx.PostModel();
}

// The chip-enable tally over the eight slots of a flash ID block.
void FlashTally(ProbeContext& ctx, std::size_t base, Slot2Rule rule) {
  std::array<std::string, kSlots> slot;
  for (std::size_t i = 0; i < kSlots; ++i) slot[i] = IdText(ctx.Buffer(), base + kSlotStride * i);

  ctx.field(core::FlashId) = slot[0];
  ctx.PostFlashId(slot[0]);
  const bool present0 = IsPresentId(slot[0]);
  int a = present0 ? 1 : 0;
  if (present0 && IsPresentId(slot[1])) {
    if (slot[1] == slot[0]) {
      ++a;
    } else {
      ctx.field(core::FlashId) = slot[0] + "_" + slot[1];
    }
  }
  const bool slot2Counts = rule == Slot2Rule::k3255 ? slot[2] != "00000000" : IsPresentId(slot[2]);
  if (slot[2] == slot[0] && slot2Counts) ++a;
  if (slot[3] == slot[0] && IsPresentId(slot[3])) ++a;
  ctx.field(core::FlashCount2) = core::Format("%d", a);

  int b = 0;
  for (std::size_t i = 4; i < kSlots; ++i) {
    if (slot[i] == slot[0] && IsPresentId(slot[i])) ++b;
  }
  ctx.field(core::FlashCount1) = core::Format("%d", b);
}

// The ENAA commands: model and firmware again (without the ISP test), then
// the ENAA flash ID block.
void ReadEnaa(ProbeContext& ctx) {
  if (ctx.Send(kEnaaChipModel, {})) {
    TakeFirmware(ctx);
    TakeModel(ctx);
  }
  if (!ctx.Send(kEnaaFlashId, "\r\n\r\nExec SMI(ENAA) CMD for %c:(GET FC)\r\n")) {
    return;
  }
  FlashTally(ctx, kBaseEnaa, Slot2Rule::kStandard);
}

}  // namespace

void ProbeSmi(ProbeContext& ctx) {
  if (!ctx.Send(kConditionCode, "\r\n\r\nExec SMI CMD for %c:(GET CONDITION CODE)\r\n")) {
    return;
  }
  if (IdText(ctx.Buffer(), kSignatureOffset) != kSignature) return;

  ctx.SetFound();
  ctx.field(core::ControllerVendor) = "SMI";
  ctx.PostController();

  if (!ctx.Send(kChipModel, "\r\n\r\nExec SMI CMD for %c:(GET ChipModel)\r\n")) {
    return;
  }
  TakeFirmware(ctx);
  if (!core::Contains(ctx.field(core::ControllerFirmware), "ISP")) {
    ReadEnaa(ctx);
    return;
  }
  TakeModel(ctx);
  if (!ctx.Send(kFlashId, "\r\n\r\nExec SMI CMD for %c:(GET FC)\r\n")) {
    ReadEnaa(ctx);
    return;
  }
  if (core::Contains(ctx.field(core::ControllerModel), "3255")) {
    ctx.DumpHeading("\r\n\r\nExec SMI CMD for %c:(3255)\r\n");
    FlashTally(ctx, kBase3255, Slot2Rule::k3255);
  } else {
    ctx.DumpHeading("\r\n\r\nExec SMI CMD for %c:(default)\r\n");
    FlashTally(ctx, kBaseDefault, Slot2Rule::kStandard);
  }
}

}  // namespace zentrova::probes
