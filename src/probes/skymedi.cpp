// Skymedi (USB 2.0): the drive's own VID and PID texts in the hex text of a
// vendor answer, a model code named through a table, and a flash ID block
// with two counts. The model command keeps the CDB length, direction and
// transfer length that the condition-code command left in the header.

#include <array>
#include <string_view>

#include "core/text.h"
#include "probes/probe_context.h"
#include "probes/response_text.h"

namespace zentrova::probes {

namespace {

using core::Direction;

// Flash ID block.
constexpr std::size_t kId0 = 0;
constexpr std::size_t kId1 = 6;
constexpr std::array<std::size_t, 2> kMoreIds = {16, 24};
constexpr std::size_t kTailBegin = 64;  // all zero: the second count is 1
constexpr std::size_t kTailEnd = 512;

const ScsiCommand kConditionCode{
    .cdbLength = 10,
    .direction = Direction::kIn,
    .transfer = 512,
    .cdb = {0xC0, 0x00, 0x00, 0x86, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};
// Length, direction and transfer kept: the transfer is what the condition
// code returned.
const ScsiCommand kChipModel{.cdb = {0xCA, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};
const ScsiCommand kFlashId{
    .cdbLength = 12,
    .direction = Direction::kIn,
    .transfer = 512,
    .cdb = {0xC8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};

struct ModelName {
  std::string_view code;
  std::string_view name;
};
constexpr std::array<ModelName, 4> kModels = {{
    {"16030801", "SK6281AA"},
    {"28060200", "SK6211BA"},
    {"28070200", "SK6213AA"},
    {"12261102", "SK6226"},
}};

std::string Model(const std::string& code) {
  for (const ModelName& m : kModels) {
    if (m.code == code) return std::string(m.name);
  }
  return {};
}

std::string Heading(std::string_view name) {
  return "\r\n------------------\r\nExec Skymedi CMD for %c:(" + std::string(name) + ")\r\n";
}

void FlashIds(ProbeContext& ctx) {
  const Bytes b = ctx.Buffer();
  const std::string id0 = IdText(b, kId0);
  ctx.field(core::FlashId) = id0;
  ctx.PostFlashId(id0);
  int first = IsPresentId(id0) ? 1 : 0;
  const std::string id1 = IdText(b, kId1);
  if (IsPresentId(id0) && IsPresentId(id1)) {
    if (id1 == id0) {
      ++first;
    } else {
      ctx.field(core::FlashId) = id0 + "_" + id1;
    }
  }
  for (std::size_t at : kMoreIds) {
    if (IdText(b, at) == id0) ++first;
  }
  ctx.field(core::FlashCount1) = core::Format("%d", first);
  const int second = AllBytesAre(b, kTailBegin, kTailEnd, 0x00, 0x00) ? 1 : 0;
  ctx.field(core::FlashCount2) = core::Format("%d", second);
}

}  // namespace

void ProbeSkymedi(ProbeContext& ctx) {
  ctx.Send(kConditionCode, Heading("GET CONDITION CODE"));
  // The unswapped VID and PID texts. An empty one never matches: a drive
  // whose association found no VID or PID is no Skymedi disk.
  const std::string hex = HexTextOf(ctx.Response());
  if (ctx.field(core::VidText).empty() || ctx.field(core::PidText).empty() ||
      !core::Contains(hex, ctx.field(core::VidText)) ||
      !core::Contains(hex, ctx.field(core::PidText))) {
    return;
  }

  ctx.field(core::ControllerVendor) = "Skymedi";
  ctx.SetFound();
  ctx.PostController();

  ctx.Send(kChipModel, Heading("GET ChipModel"));
  ctx.field(core::ControllerModel) = Model(IdText(ctx.Buffer(), 0));
  ctx.PostModel();

  if (ctx.Send(kFlashId, Heading("GET FC"))) FlashIds(ctx);
}

}  // namespace zentrova::probes
