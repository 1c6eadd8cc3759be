#include "usb/usb_descriptors.h"

namespace zentrova::usb {

namespace {

std::uint8_t ByteAt(Bytes b, std::size_t at) { return at < b.size() ? b[at] : 0; }

std::uint16_t Le16At(Bytes b, std::size_t at) {
  return static_cast<std::uint16_t>(ByteAt(b, at) | (ByteAt(b, at + 1) << 8));
}

}  // namespace

DeviceDescriptor ParseDeviceDescriptor(Bytes b) {
  namespace dd = device_descriptor;
  return DeviceDescriptor{
      .bcdUsb = Le16At(b, dd::kBcdUsb),
      .idVendor = Le16At(b, dd::kIdVendor),
      .idProduct = Le16At(b, dd::kIdProduct),
      .bcdDevice = Le16At(b, dd::kBcdDevice),
      .iManufacturer = ByteAt(b, dd::kIManufacturer),
      .iProduct = ByteAt(b, dd::kIProduct),
      .iSerialNumber = ByteAt(b, dd::kISerialNumber),
  };
}

std::uint16_t FirstLanguage(Bytes stringDescriptor0) {
  return Le16At(stringDescriptor0, string_descriptor::kFirstLanguage);
}

std::string StringToken(Bytes d) {
  namespace sd = string_descriptor;
  std::string token;
  const std::size_t end = sd::kHeader + sd::kMaxTextBytes;
  for (std::size_t at = sd::kHeader; at < end && at < d.size(); at += 2) {
    if (d[at] != 0) token.push_back(static_cast<char>(d[at]));
  }
  return token;
}

std::vector<ConfigurationValues> ConfigurationDescriptors(Bytes answer) {
  namespace cd = configuration_descriptor;
  constexpr std::size_t kHeader = 2;  // bLength, bDescriptorType
  std::vector<ConfigurationValues> found;
  std::size_t at = 0;
  while (at + kHeader <= answer.size()) {
    const std::uint8_t length = answer[at];
    if (length == 0) break;
    const std::uint8_t type = answer[at + 1];
    if (type == cd::kType && at + cd::kSize <= answer.size()) {
      found.push_back({.iConfiguration = answer[at + cd::kIConfiguration],
                       .bMaxPower = answer[at + cd::kBMaxPower]});
    }
    at += length;
  }
  return found;
}

}  // namespace zentrova::usb
