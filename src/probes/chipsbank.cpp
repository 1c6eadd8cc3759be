// Chipsbank: an information block recognised by the drive's own VID and
// PID, by "ChipsBan" at its start, by "ChipsBnk" in its second eight bytes
// (then the block is read again with another command), or by the drive's
// own product, revision and vendor strings echoed in it; then model, date
// and flash ID.

#include "core/text.h"
#include "probes/probe_context.h"
#include "probes/response_text.h"

namespace zentrova::probes {

namespace {

using core::Direction;

// Information block.
constexpr std::size_t kLead = 0;    // 8 bytes, maker text
constexpr std::size_t kSecond = 8;  // 8 bytes, "ChipsBnk" in one form
constexpr std::size_t kSignatureLength = 8;
constexpr std::size_t kModel = 9;  // 7 model characters
constexpr std::size_t kModelLength = 7;
constexpr std::size_t kYear = 0x10;   // 4 digits
constexpr std::size_t kMonth = 0x16;  // 2 digits
constexpr std::size_t kDay = 0x1A;    // 2 digits
constexpr char kLeadSignature[] = "ChipsBan";
constexpr char kSecondSignature[] = "4368697073426E6B";  // ChipsBnk

// Flash ID answer: bytes 0x20 to 0x7F tell whether the counts are known.
constexpr std::size_t kCountAreaBegin = 0x20;
constexpr std::size_t kCountAreaEnd = 0x80;

const ScsiCommand kConditionCode{
    .cdbLength = 12,
    .direction = Direction::kIn,
    .transfer = 128,
    .cdb = {0xE3, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};
const ScsiCommand kAlternativeBlock{.cdbLength = 16,
                                    .direction = Direction::kIn,
                                    .transfer = 128,
                                    .cdb = {0xEA, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE3}};
const ScsiCommand kFlashId{
    .cdbLength = 12,
    .direction = Direction::kIn,
    .transfer = 128,
    .cdb = {0xE6, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};

// The texts of the condition-code answer; all empty when it failed.
struct AnswerTexts {
  std::string fullHex;
  std::string lead;
  std::string secondHex;
  std::string fullCharacters;
};

AnswerTexts TextsOf(Bytes response, Bytes buffer) {
  return {.fullHex = HexTextOf(response),
          .lead = CharacterTextOf(buffer, kLead, kSignatureLength),
          .secondHex = HexTextOf(buffer.subspan(kSecond, kSignatureLength)),
          .fullCharacters = CharacterText(response)};
}

// How many of the drive's revision, product and vendor strings the answer
// echoes; an empty string never counts.
int EchoCount(ProbeContext& ctx, const std::string& characters) {
  int count = 0;
  for (core::Field f : {core::RevisionString, core::ProductString, core::VendorString}) {
    const std::string& text = ctx.field(f);
    if (!text.empty() && core::Contains(characters, text)) ++count;
  }
  return count;
}

bool HoldsSwappedIds(ProbeContext& ctx, const std::string& hex) {
  return ctx.HasSwappedIds() && core::Contains(hex, ctx.swappedVid()) &&
         core::Contains(hex, ctx.swappedPid()) && ctx.swappedVid() + ctx.swappedPid() != "00000000";
}

// The decision on a successful condition-code answer. A "ChipsBnk" answer
// has the block read again, into the buffer, by the alternative command.
bool MatchesAnswer(ProbeContext& ctx, const AnswerTexts& texts) {
  if (HoldsSwappedIds(ctx, texts.fullHex)) return true;
  if (texts.lead == kLeadSignature) return true;
  if (texts.secondHex != kSecondSignature) return false;
  ctx.Send(kAlternativeBlock, {});
  return true;
}

// Characters taken as they are: a zero byte ends the text where it stands.
std::string UpToZero(const std::string& raw) { return raw.substr(0, raw.find('\0')); }

std::string Model(Bytes block) {
  return core::Trim(UpToZero("CBM" + RawText(block, kModel, kModelLength)));
}

std::string FirmwareDate(Bytes block) {
  return core::Trim(UpToZero(RawText(block, kYear, 4) + "." + RawText(block, kMonth, 2) + "." +
                             RawText(block, kDay, 2)));
}

}  // namespace

void ProbeChipsbank(ProbeContext& ctx) {
  const bool answered =
      ctx.Send(kConditionCode, "\r\n\r\nExec Chipsbank CMD for %c:(GET CONDITION CODE)\r\n",
               DumpForm::kTwoEntries);
  const AnswerTexts texts = answered ? TextsOf(ctx.Response(), ctx.Buffer()) : AnswerTexts{};
  const int echoes = EchoCount(ctx, texts.fullCharacters);
  bool match = answered && MatchesAnswer(ctx, texts);
  if (echoes >= 2) match = true;
  if (!match) return;

  ctx.SetFound();
  ctx.field(core::ControllerVendor) = "Chipsbank";
  ctx.PostController();
  ctx.field(core::ControllerModel) = Model(ctx.Buffer());
  ctx.PostModel();
  ctx.field(core::FirmwareDate) = FirmwareDate(ctx.Buffer());

  if (!ctx.Send(kFlashId, "\r\n\r\nExec Chipsbank CMD for %c:(GET FC)\r\n")) {
    return;
  }
  ctx.field(core::FlashId) = IdText(ctx.Buffer(), 0);
  ctx.PostFlashId(ctx.field(core::FlashId));
  if (AllBytesAre(ctx.Buffer(), kCountAreaBegin, kCountAreaEnd, 0x00, 0xFF)) {
    ctx.field(core::FlashCount1) = "1";
    ctx.field(core::FlashCount2) = "1";
  }
}

}  // namespace zentrova::probes
