// ITE: "ITE" anywhere in an INQUIRY answer, a model from its vendor bytes,
// four flash ID slots, and a mass-production information text read from an
// address that a first command gives.

#include <array>

#include "core/text.h"
#include "probes/probe_context.h"
#include "probes/response_text.h"

namespace zentrova::probes {

namespace {

using core::Direction;

constexpr char kSignature[] = "ITE";
constexpr std::size_t kModel = 0x2C;  // 4 + 4 model characters

// Flash ID block: four slots, 8 bytes apart.
constexpr std::array<std::size_t, 4> kSlots = {0x00, 0x08, 0x10, 0x18};

// Information address answer: bytes a0..a3 for the information read.
constexpr std::size_t kAddress = 0x30;
constexpr std::size_t kAddressCdbByte = 2;

// Information text: a fixed range of the buffer after the information read.
constexpr std::size_t kInfoBegin = 0x1000;
constexpr std::size_t kInfoLength = 0x800;
constexpr char kVersionLabel[] = "Version";
constexpr char kVersionStart[] = "Version :";
constexpr char kVersionEnd[] = "FlashDB";
constexpr char kDateStart[] = "Date :";
constexpr char kDateEnd[] = "FW Ver";
constexpr std::size_t kDateLength = 10;

const ScsiCommand kConditionCode{.cdbLength = 6,
                                 .direction = Direction::kIn,
                                 .transfer = 180,
                                 .cdb = {0x12, 0x00, 0x00, 0x00, 0xB4, 0x00}};
const ScsiCommand kFlashId{.cdbLength = 9,
                           .direction = Direction::kIn,
                           .transfer = 64,
                           .cdb = {0xFD, 0x80, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x05}};
const ScsiCommand kInfoAddress{.cdbLength = 16,
                               .direction = Direction::kIn,
                               .transfer = 64,
                               .cdb = {0xFD, 0x01, 0x00, 0x00, 0x00, 0x00, 0x88, 0x00, 0x00, 0x00,
                                       0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};

ScsiCommand InfoRead(Bytes addressAnswer) {
  ScsiCommand read{.cdbLength = 16,
                   .direction = Direction::kIn,
                   .transfer = 65536,
                   .cdb = {0xFD, 0x01, 0x00, 0x00, 0x00, 0x00, 0x28, 0x00, 0x80, 0x00, 0x00, 0x00,
                           0x00, 0x00, 0x00, 0x00}};
  for (std::size_t i = 0; i < 4; ++i) read.cdb[kAddressCdbByte + i] = addressAnswer[kAddress + i];
  return read;
}

// "IT", four characters, a blank, four characters; a zero byte ends the
// text where it stands.
std::string Model(Bytes b) {
  const std::string raw = "IT" + RawText(b, kModel, 4) + " " + RawText(b, kModel + 4, 4);
  return core::Trim(raw.substr(0, raw.find('\0')));
}

// The ITE flash tally over four slots.
void FlashTally(ProbeContext& ctx) {
  std::array<std::string, kSlots.size()> slot;
  for (std::size_t i = 0; i < kSlots.size(); ++i) slot[i] = IdText(ctx.Buffer(), kSlots[i]);

  ctx.field(core::FlashId) = slot[0];
  ctx.PostFlashId(slot[0]);
  int a = IsPresentId(slot[0]) ? 1 : 0;
  if (IsPresentId(slot[0]) && IsPresentId(slot[1])) {
    if (slot[1] == slot[0]) {
      ++a;
    } else {
      ctx.field(core::FlashId) = slot[0] + "_" + slot[1];
    }
  }
  if (slot[2] == slot[0]) ++a;
  if (slot[3] == slot[0]) ++a;
  ctx.field(core::FlashCount1) = core::Format("%d", a);
  ctx.field(core::FlashCount2) = "1";
}

// Position of the first occurrence, -1 when absent.
long PositionOf(const std::string& text, const char* label) {
  const std::size_t p = text.find(label);
  return p == std::string::npos ? -1 : static_cast<long>(p);
}

// The characters from `start` up to `end` (none when end is not after
// start), never past the end of the text.
std::string Between(const std::string& text, long start, long end) {
  if (end <= start || start < 0 || static_cast<std::size_t>(start) >= text.size()) return {};
  return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

std::string MpInfo(const std::string& info) {
  const std::string version =
      core::Trim(Between(info, PositionOf(info, kVersionStart) + 9, PositionOf(info, kVersionEnd)));
  const std::string date =
      core::Trim(Between(info, PositionOf(info, kDateStart) + 6, PositionOf(info, kDateEnd)))
          .substr(0, kDateLength);
  return core::Format("Last MP         : %s    MP Ver:  %s", date.c_str(), version.c_str());
}

}  // namespace

void ProbeIte(ProbeContext& ctx) {
  if (!ctx.Send(kConditionCode, "\r\n\r\nExec ITE CMD for %c:(GET CONDITION CODE)\r\n")) {
    return;
  }
  if (!core::Contains(CharacterText(ctx.Response()), kSignature)) return;

  ctx.SetFound();
  ctx.field(core::ControllerVendor) = "ITE";
  ctx.field(core::ControllerModel) = Model(ctx.Buffer());

  if (ctx.Send(kFlashId, "\r\n\r\nExec ITE CMD for %c:(GET FC)\r\n")) {
    FlashTally(ctx);
  }
  ctx.Send(kInfoAddress, {});
  ctx.Send(InfoRead(ctx.Buffer()), {});
  const std::string info = CharacterTextOf(ctx.Buffer(), kInfoBegin, kInfoLength);
  if (core::Contains(info, kVersionLabel)) ctx.field(core::MpInfo) = MpInfo(info);
}

}  // namespace zentrova::probes
