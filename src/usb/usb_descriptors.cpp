/*
 * Decodes descriptor answers. Every read is bounded by the span's size.
 */
#include "usb/usb_descriptors.h"

#include "platform/byte_order.h"

namespace zentrova::usb {

namespace ud = platform::usb_descriptor;
using platform::ReadLe16Or0;

std::uint16_t FirstLanguage(Bytes stringDescriptor0) {
  return ReadLe16Or0(stringDescriptor0, ud::kFirstLanguage);
}

std::string StringToken(Bytes d) {
  std::string token;
  const std::size_t end = ud::kHeader + kMaxStringTextBytes;
  // The loop steps two bytes per UTF-16 code unit and keeps only the low byte. It stops at the
  // 100-byte limit or the answer's end, whichever comes first, so a short answer gives a shorter
  // token.
  for (std::size_t at = ud::kHeader; at < end && at < d.size(); at += 2) {
    if (d[at] != 0) token.push_back(static_cast<char>(d[at]));
  }
  return token;
}

std::vector<ConfigurationValues> ConfigurationDescriptors(Bytes answer) {
  namespace cd = ud::configuration;
  std::vector<ConfigurationValues> found;
  std::size_t at = 0;
  while (at + ud::kHeader <= answer.size()) {
    const std::uint8_t length = answer[at + ud::kLength];
    // A zero length would leave `at` in place forever, so the walk ends here.
    if (length == 0) break;
    const std::uint8_t type = answer[at + ud::kType];
    if (type == ud::kTypeConfiguration && at + cd::kSize <= answer.size()) {
      found.push_back({.iConfiguration = answer[at + cd::kIConfiguration],
                       .bMaxPower = answer[at + cd::kMaxPower]});
    }
    at += length;
  }
  return found;
}

}  // namespace zentrova::usb
