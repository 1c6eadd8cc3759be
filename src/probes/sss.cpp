// SSS: "SDS" in an INQUIRY answer, a chip code named through a table, and
// for most chips the flash ID, read after the SSS code image has been
// downloaded into the controller.

#include <array>
#include <string_view>

#include "core/text.h"
#include "probes/probe_context.h"
#include "probes/response_text.h"

namespace zentrova::probes {

namespace {

using core::Direction;

constexpr char kSignature[] = "SDS";
constexpr std::size_t kChipCode = 0;  // chip code answer
constexpr std::size_t kFlashId = 1;   // flash ID answer: bytes 1 to 4

ScsiCommand Vendor12(std::uint8_t op, std::uint8_t arg, Direction direction,
                     std::uint32_t transfer) {
  return {.cdbLength = 12,
          .direction = direction,
          .transfer = transfer,
          .cdb = {0xFF, op, arg, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};
}

// An INQUIRY asking for 56 bytes in a 16-byte CDB, with a request of 45.
const ScsiCommand kConditionCode{.cdbLength = 16,
                                 .direction = Direction::kIn,
                                 .transfer = 45,
                                 .cdb = {0x12, 0x00, 0x00, 0x00, 0x38, 0x00, 0x00, 0x00, 0x00, 0x00,
                                         0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};
const ScsiCommand kChipCodeCommand = Vendor12(0x02, 0x00, Direction::kIn, 16);
const ScsiCommand kFlashIdCommand = Vendor12(0x03, 0x68, Direction::kIn, 512);
const ScsiCommand kClose1 = Vendor12(0x2B, 0x00, Direction::kIn, 0);
const ScsiCommand kClose2 = Vendor12(0x1D, 0x00, Direction::kIn, 0);

ScsiCommand Download(std::span<const std::uint8_t> image) {
  ScsiCommand download = Vendor12(0x50, 0x00, Direction::kOut, 4096);
  download.payload = image;
  return download;
}

struct ChipName {
  std::string_view code;
  std::string_view prefix;  // followed by the code text
  std::string_view name;    // the whole model when there is no prefix
};
constexpr std::array<ChipName, 18> kChips = {{
    {"B0", "SSS6690-", {}},
    {"B1", "SSS6690-", {}},
    {"B2", "SSS6691-", {}},
    {"B3", "SSS6691-", {}},
    {"B4", "SSS6692-", {}},
    {"B5", "SSS6692-", {}},
    {"B6", {}, "TC58NC669X"},
    {"B7", "SSS6697-", {}},
    {"B9", "SSS6696-", {}},
    {"A1", "SSS6677-", {}},
    {"A2", "SSS6677-", {}},
    {"A3", "SSS6677-", {}},
    {"A4", "SSS6677-", {}},
    {"A5", "SSS6677-", {}},
    {"A6", "SSS6677-", {}},
    {"A7", "SSS6677-", {}},
    {"91", {}, "SSS6677A"},
    {"87", {}, "SSS6675"},
}};

std::string Model(std::uint8_t chipCode) {
  const std::string code = core::Format("%02X", chipCode);
  for (const ChipName& chip : kChips) {
    if (chip.code != code) continue;
    return chip.prefix.empty() ? std::string(chip.name) : std::string(chip.prefix) + code;
  }
  return code;
}

// These chips get no flash ID commands.
bool HasNoFlashIdCommands(const std::string& model) {
  return core::Contains(model, "6697") || core::Contains(model, "6696");
}

}  // namespace

void ProbeSss(ProbeContext& ctx) {
  if (!ctx.Send(kConditionCode, "\r\n\r\nExec SSS CMD for %c:(GET CONDITION CODE)\r\n",
                DumpForm::kTwoEntries)) {
    return;
  }
  if (!ContainsPastStart(CharacterText(ctx.Response()), kSignature)) return;

  ctx.SetFound();
  ctx.field(core::ControllerVendor) = "SSS";
  ctx.PostController();

  if (!ctx.Send(kChipCodeCommand, "\r\n\r\nExec SSS CMD for %c:(GET ChipModel)\r\n")) {
    return;
  }
  ctx.field(core::ControllerModel) = Model(ctx.Buffer()[kChipCode]);
  ctx.PostModel();
  if (HasNoFlashIdCommands(ctx.field(core::ControllerModel))) return;

  // Without the user's image nothing is downloaded, as if the download had
  // failed: no other program is ever sent to the controller.
  const auto image = ctx.images().Get(ImageKind::kSss);
  if (!image || !ctx.Send(Download(*image), {})) return;

  if (ctx.Send(kFlashIdCommand, "\r\n\r\nExec SSS CMD for %c:(GET FC)\r\n")) {
    ctx.field(core::FlashId) = IdText(ctx.Buffer(), kFlashId);
    ctx.PostFlashId(ctx.field(core::FlashId));
  }
  ctx.Send(kClose1, {});
  ctx.Send(kClose2, {});
}

}  // namespace zentrova::probes
