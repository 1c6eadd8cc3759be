// Innostor: "Innostor" in a tagged vendor inquiry past its first character;
// the model from the inquiry; for each controller family (IS902C, IS916,
// IS902E) a program image is run on the controller and a NAND command then
// answers the flash ID; last the firmware version. A family whose image the
// user has not supplied is left out whole, as if its EXEC had failed before
// any of its commands was sent.

#include <algorithm>
#include <array>
#include <string_view>

#include "core/text.h"
#include "probes/probe_context.h"
#include "probes/response_text.h"

namespace zentrova::probes {

namespace {

using core::Direction;

// Vendor CDBs carry a four-letter tag in bytes 12 to 15.
ScsiCommand Tagged(std::array<std::uint8_t, 12> head, std::string_view tag, Direction direction,
                   std::uint32_t transfer, std::uint8_t fill = 0x00) {
  ScsiCommand c{.cdbLength = 16, .direction = direction, .transfer = transfer, .fill = fill};
  c.cdb.resize(head.size() + 4);
  std::copy(head.begin(), head.end(), c.cdb.begin());
  for (std::size_t i = 0; i < 4 && i < tag.size(); ++i) {
    c.cdb[head.size() + i] = static_cast<std::uint8_t>(tag[i]);
  }
  return c;
}

ScsiCommand Inquiry(std::uint8_t fill) {
  return Tagged({0xFC, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00}, "INQU",
                Direction::kIn, 128, fill);
}
ScsiCommand Tepf(std::uint8_t which, std::uint32_t transfer) {
  return Tagged({0xFC, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, which}, "TEPF",
                Direction::kIn, transfer);
}
ScsiCommand Exec(std::uint8_t size, std::uint32_t transfer, std::span<const std::uint8_t> image) {
  ScsiCommand c = Tagged({0xFC, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, size, 0x00, 0x00, 0x00},
                         "EXEC", Direction::kOut, transfer, 0xFF);
  c.payload = image;
  return c;
}
ScsiCommand Nand(std::uint8_t mode) {
  return Tagged({0xFC, 0x04, 0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, mode, 0x05}, "NAND",
                Direction::kIn, 512);
}
ScsiCommand Ledc(Direction direction, std::uint32_t transfer) {
  return Tagged({0xFC, 0x06, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, "LEDC",
                direction, transfer);
}
const ScsiCommand kFirmware =
    Tagged({0xFC, 0x04, 0xFE, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00}, "NFTL",
           Direction::kIn, 16);
const ScsiCommand kReadCapacity{
    .cdbLength = 10,
    .direction = Direction::kIn,
    .transfer = 8,
    .cdb = {0x25, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};
const ScsiCommand kRead{.cdbLength = 10,
                        .direction = Direction::kIn,
                        .transfer = 512,
                        .cdb = {0x28, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00}};
ScsiCommand Start(std::uint32_t transfer) {
  return {.cdbLength = 16,
          .direction = Direction::kIn,
          .transfer = transfer,
          .cdb = {0x1B, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                  0x00, 0x00, 0x00}};
}

constexpr std::uint8_t kExec20 = 0x20;
constexpr std::uint8_t kExec40 = 0x40;
constexpr std::uint8_t kNand8 = 0x08;
constexpr std::uint8_t kNand4 = 0x04;

constexpr char kSignature[] = "Innostor";
constexpr char kSignatureHex[] = "496E6E6F73746F72";
constexpr char kIs902cMark[] = "49533930321A";   // "IS902" and 1A
constexpr std::size_t kModelAfterSignature = 9;  // 5 characters, then a suffix
constexpr std::size_t kModelLength = 5;

// Where each family's NAND answer holds the flash ID.
constexpr std::size_t kIs902cId = 19;
constexpr std::size_t kIs916Id = 7;
constexpr std::size_t kIs902eId = 11;

constexpr char kInquiryHeading[] = "\r\n\r\nExec Innostor CMD for %c:(GET CONDITION CODE)\r\n";

// The flash ID of a NAND answer, with the chip count of byte 0 and the
// number of the ID's occurrences per chip.
void ReadCountedFlashId(ProbeContext& ctx, std::size_t idOffset) {
  const Bytes b = ctx.Buffer();
  ctx.field(core::FlashId) = IdText(b, idOffset);
  ctx.PostFlashId(ctx.field(core::FlashId));
  ctx.field(core::FlashCount1) = core::Format("%d", b[0]);
  const int count = OccurrenceCount(HexTextOf(ctx.Response()), ctx.field(core::FlashId));
  if (ctx.field(core::FlashCount1) == "1")
    ctx.field(core::FlashCount2) = core::Format("%d", count / 2);
  if (ctx.field(core::FlashCount1) == "2")
    ctx.field(core::FlashCount2) = core::Format("%d", count / 4);
}

// What follows a family's NAND command, sent whatever the outcomes.
void Closing(ProbeContext& ctx, std::uint32_t transfer) {
  ctx.Send(Ledc(Direction::kIn, transfer), {});
  ctx.Send(Tepf(1, transfer), {});
  for (int i = 0; i < 2; ++i) {
    ctx.Send(kReadCapacity, {});
    ctx.Send(kRead, {});
  }
  ctx.Send(Start(transfer), {});
}

// IS902C: the model from the inquiry's byte 0, then image 1. True when the
// flash ID was read.
bool RunIs902c(ProbeContext& ctx, std::uint8_t chipByte) {
  ctx.field(core::ControllerModel) = core::Format("IS902-%02X", chipByte);
  ctx.PostModel();
  const auto image = ctx.images().Get(ImageKind::kIs902c);
  if (!image) return false;
  ctx.Send(Tepf(0, 0), {});
  if (!ctx.Send(Exec(kExec20, 8192, *image), {})) return false;
  const bool read = ctx.Send(Nand(kNand8), "\r\n\r\nExec Innostor CMD for %c:(GET FC_IS902C)");
  if (read) ReadCountedFlashId(ctx, kIs902cId);
  Closing(ctx, 0);
  return read;
}

bool IsLetterOrDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The model named in the inquiry after the signature: five characters, a
// letter or digit as suffix when there is one, and byte 0.
std::string ModelFromInquiry(Bytes inquiry, std::size_t signatureAt) {
  const std::size_t at = signatureAt + kModelAfterSignature;
  const std::string name = TextUpToZero(inquiry, at, kModelLength);
  const std::string next = RawText(inquiry, at + kModelLength, 1);
  const bool hasSuffix = !next.empty() && IsLetterOrDigit(next[0]);
  return name + (hasSuffix ? next : std::string()) + core::Format("-%02X", inquiry[0]);
}

bool RunIs916(ProbeContext& ctx) {
  const auto image = ctx.images().Get(ImageKind::kIs916);
  if (!image) return false;
  ctx.Send(Tepf(0, 13), {});
  ctx.Send(Exec(kExec40, 16384, *image), {});
  const bool read = ctx.Send(Nand(kNand4), "\r\n\r\nExec Innostor CMD for %c:(GET FC_IS916)\r\n");
  if (read) ReadCountedFlashId(ctx, kIs916Id);
  Closing(ctx, 13);
  return read;
}

void RunIs902e(ProbeContext& ctx) {
  const auto image = ctx.images().Get(ImageKind::kIs902e);
  if (!image) return;
  ctx.Send(Tepf(0, 13), {});
  ctx.Send(Exec(kExec20, 16384, *image), {});
  ctx.Send(Inquiry(0x00), {});
  ctx.Send(Ledc(Direction::kNone, 0), {});
  ctx.Send(Inquiry(0x00), {});
  if (ctx.Send(Nand(kNand4), "\r\n\r\nExec Innostor CMD for %c:(GET FC_IS902E)\r\n")) {
    ctx.field(core::FlashId) = IdText(ctx.Buffer(), kIs902eId);
    ctx.PostFlashId(ctx.field(core::FlashId));
  }
}

}  // namespace

void ProbeInnostor(ProbeContext& ctx) {
  if (!ctx.Send(Inquiry(0xFF), kInquiryHeading, DumpForm::kHeadingBeforeSend)) {
    return;
  }
  if (!ContainsPastStart(CharacterText(ctx.Response()), kSignature)) return;

  ctx.field(core::ControllerVendor) = "Innostor";
  ctx.SetFound();
  if (ctx.field(core::DeviceClass) == "CDROM") return;
  ctx.PostController();

  const std::string hex = HexTextOf(ctx.Response());
  const std::size_t p = hex.find(kSignatureHex);
  const std::size_t signatureAt = p == std::string::npos ? 0 : p / 2;
  bool flashIdRead = false;
  if (ContainsPastStart(hex, kIs902cMark)) flashIdRead = RunIs902c(ctx, ctx.Buffer()[0]);
  if (ctx.field(core::ControllerModel).empty()) {
    ctx.field(core::ControllerModel) = ModelFromInquiry(ctx.Buffer(), signatureAt);
    ctx.PostModel();
  }
  if (core::Contains(ctx.field(core::ControllerModel), "916") && !flashIdRead) {
    flashIdRead = RunIs916(ctx);
  }
  if (!flashIdRead) RunIs902e(ctx);

  if (ctx.Send(kFirmware, "\r\n\r\nExec Innostor CMD for %c:(GET FW)\r\n")) {
    const Bytes b = ctx.Buffer();
    ctx.field(core::ControllerFirmware) = core::Format("%X.%02X.%02X.%02X", b[0], b[1], b[2], b[3]);
    ctx.PostFirmware();
  }
  ctx.RequestSharing();
}

}  // namespace zentrova::probes
