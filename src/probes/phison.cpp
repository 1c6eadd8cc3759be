// Phison: a 1024-byte condition-code block with the "PhIsOn" signature (or
// the drive's own swapped VID and PID), firmware version and date, chip
// family and model; then the flash ID.

#include "core/text.h"
#include "probes/probe_context.h"
#include "probes/response_text.h"

namespace zentrova::probes {

namespace {

using core::Direction;

constexpr char kSignature[] = "PhIsOn";

// Condition-code block layout.
constexpr std::size_t kFirmwareVersion = 0x94;  // 3 bytes, hex
constexpr std::size_t kFirmwareDate = 0x97;     // year in century, month, day
constexpr std::size_t kChipFamily = 0x17E;
constexpr std::size_t kChipModel = 0x17F;

const ScsiCommand kConditionCode{
    .cdbLength = 12,
    .direction = Direction::kIn,
    .transfer = 1024,
    .cdb = {0x06, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};
const ScsiCommand kFlashId{
    .cdbLength = 12,
    .direction = Direction::kIn,
    .transfer = 512,
    .cdb = {0x06, 0x56, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};

// The signature, or the swapped VID+PID pair in the hex text. An empty VID
// or PID text (the association found nothing) never matches.
bool IsPhison(ProbeContext& ctx) {
  const Bytes response = ctx.Response();
  if (core::Contains(CharacterText(response), kSignature)) return true;
  if (ctx.swappedVid().empty() || ctx.swappedPid().empty()) return false;
  const std::string pair = ctx.swappedVid() + ctx.swappedPid();
  return pair != "00000000" && core::Contains(HexTextOf(response), pair);
}

std::string Model(Bytes b) {
  std::string family = core::Format("%02X", b[kChipFamily]);
  if (family == "22" || family == "23") family = "2251-";
  return core::Format("PS%s%02X", family.c_str(), b[kChipModel]);
}

}  // namespace

void ProbePhison(ProbeContext& ctx) {
  if (!ctx.Send(kConditionCode, "\r\n\r\nExec Phison CMD for %c:(GET CONDITION CODE)\r\n")) {
    ctx.state().diagnostics.Write("Get Chip failed");
    return;
  }
  if (!IsPhison(ctx)) return;

  ctx.field(core::ControllerVendor) = "Phison";
  ctx.PostController();
  ctx.DumpResponse("\r\n\r\nExec Phison CMD for %c:(GET ChipModel)\r\n");
  const Bytes b = ctx.Buffer();
  ctx.field(core::ControllerModel) = Model(b);
  ctx.field(core::ControllerFirmware) = core::Format(
      "%02X.%02X.%02X", b[kFirmwareVersion], b[kFirmwareVersion + 1], b[kFirmwareVersion + 2]);
  ctx.field(core::FirmwareDate) = core::Format("20%02d.%02d.%02d", b[kFirmwareDate],
                                               b[kFirmwareDate + 1], b[kFirmwareDate + 2]);
  ctx.PostModel();
  ctx.PostFirmware();

  if (ctx.Send(kFlashId, "\r\n\r\nExec Phison CMD for %c:(GET FC)\r\n")) {
    ctx.field(core::FlashId) = IdText(ctx.Buffer(), 0);
    ctx.PostFlashId(ctx.field(core::FlashId));
  }
  ctx.SetFound();
}

}  // namespace zentrova::probes
