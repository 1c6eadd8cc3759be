/*
 * Reads values at fixed offsets of SMART data and vendor chip-model answers, with bytes beyond the
 * span read as zero. ReadingValue builds a little-endian number that ReadingText formats.
 * SandForceModel and IsMarvell compare hex text of four answer bytes.
 */
#include "ata/smart_data.h"

#include <limits>

#include "core/text.h"

namespace zentrova::ata {

namespace {

constexpr std::size_t kSandForceId = 16;
constexpr char kMarvellSignature[] = "56616E47";  // "VanG"

std::uint8_t ByteAt(Bytes b, std::size_t at) { return at < b.size() ? b[at] : 0; }

// Four bytes as eight upper-case hex digits in memory order, first byte first.
std::string IdText(Bytes b, std::size_t at) {
  return core::Format("%02X%02X%02X%02X", ByteAt(b, at), ByteAt(b, at + 1), ByteAt(b, at + 2),
                      ByteAt(b, at + 3));
}

}  // namespace

std::int32_t ReadingValue(Bytes smart, std::size_t first, std::size_t count) {
  std::uint64_t value = 0;
  // Bytes 0x10, 0x27 at `first` with count 2 give 0x2710 = 10000.
  for (std::size_t i = count; i-- > 0;) value = (value << 8) | ByteAt(smart, first + i);
  constexpr std::uint64_t kMax = std::numeric_limits<std::int32_t>::max();
  // A four-byte value such as 0xFFFFFFFF clamps to 2147483647 instead of turning negative.
  return static_cast<std::int32_t>(value > kMax ? kMax : value);
}

std::string ReadingText(Bytes smart, const HealthReading& r) {
  return core::Format(r.format, ReadingValue(smart, r.first, r.count));
}

std::string TemperatureHex(Bytes smart) {
  // High byte first: byte 155 = 0x1E and byte 156 = 0x00 give "001E".
  return core::Format("%02X%02X", ByteAt(smart, 156), ByteAt(smart, 155));
}

std::optional<std::string> SandForceModel(Bytes answer) {
  if (IdText(answer, kSandForceId) == "00000000") return std::nullopt;
  std::string model =
      core::Format("SF-%c%c00", ByteAt(answer, kSandForceId), ByteAt(answer, kSandForceId + 1));
  // Cuts at the first zero byte, so a zero byte 17 leaves "SF-" plus byte 16 only.
  model.resize(model.find('\0') == std::string::npos ? model.size() : model.find('\0'));
  return model;
}

bool IsMarvell(Bytes answer) { return IdText(answer, 0) == kMarvellSignature; }

}  // namespace zentrova::ata
