/*
 * Reads the sense key, ASC and ASCQ from fixed or descriptor sense, picking the layout by response
 * code, and builds current fixed-format sense from a key and ASC.
 */
#include "platform/sense_data.h"

namespace zentrova::platform::sense {

std::optional<Keys> KeysOf(std::span<const std::uint8_t> sense) {
  if (sense.empty()) return std::nullopt;
  // The mask drops bit 7, the fixed format's information-valid flag, so 0xF0 reads as 0x70.
  const std::uint8_t code = sense[0] & kResponseCodeMask;
  // Fixed sense must reach the ASC (13 bytes); at exactly 13 the ASCQ reads as 0.
  if ((code == kFixedCurrent || code == kFixedDeferred) && sense.size() > fixed::kAsc) {
    return Keys{static_cast<std::uint8_t>(sense[fixed::kSenseKey] & kKeyMask), sense[fixed::kAsc],
                sense.size() > fixed::kAscq ? sense[fixed::kAscq] : std::uint8_t{0}};
  }
  if ((code == kDescriptorCurrent || code == kDescriptorDeferred) &&
      sense.size() > descriptor::kAsc) {
    return Keys{static_cast<std::uint8_t>(sense[descriptor::kSenseKey] & kKeyMask),
                sense[descriptor::kAsc],
                sense.size() > descriptor::kAscq ? sense[descriptor::kAscq] : std::uint8_t{0}};
  }
  return std::nullopt;
}

std::vector<std::uint8_t> FixedSense(std::uint8_t key, std::uint8_t asc, std::size_t size) {
  // Sizes under 14 grow to 14; an 18-byte buffer gets additional length 10.
  std::vector<std::uint8_t> out(size < fixed::kAsc + 2 ? fixed::kAsc + 2 : size, 0);
  out[fixed::kResponseCode] = kFixedCurrent;
  out[fixed::kSenseKey] = key;
  out[fixed::kAdditionalLength] = static_cast<std::uint8_t>(out.size() - fixed::kCommandSpecific);
  out[fixed::kAsc] = asc;
  return out;
}

}  // namespace zentrova::platform::sense
