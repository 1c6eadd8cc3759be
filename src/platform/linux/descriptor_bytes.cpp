/*
 * Lays out a storage device descriptor as bytes. It starts from a zeroed 40-byte fixed part
 * holding version, device type, removable flag and bus type. Each present text follows as a
 * NUL-terminated string, and its offset is written into that text's field. The size field is
 * written last so that it counts the appended texts.
 */
#include "platform/linux/descriptor_bytes.h"

#include "platform/request_blocks.h"
#include "platform/storage_descriptor.h"

namespace zentrova::platform::linux_backend {

namespace sd = storage_descriptor;

namespace {
// Fixed part of the descriptor.
constexpr std::size_t kVersion = 0;
constexpr std::size_t kSize = 4;
constexpr std::size_t kDeviceType = 8;
constexpr std::size_t kRemovableMedia = 10;
constexpr std::size_t kRawPropertiesLength = 32;
constexpr std::size_t kFixedSize = 40;  // the structure with its padding; texts follow

void PlaceText(std::vector<std::uint8_t>& d, std::size_t offsetField,
               const std::optional<std::string>& text) {
  if (!text) return;
  // A text that would not fit stays absent rather than cut.
  if (d.size() + text->size() + 1 > sd::kMaxSize) return;
  WriteLe32(d, offsetField, static_cast<std::uint32_t>(d.size()));
  // Embedded NUL bytes become spaces, so the terminator added after the text is the only NUL a
  // reader meets.
  for (char c : *text) d.push_back(c == '\0' ? ' ' : static_cast<std::uint8_t>(c));
  d.push_back(0);
}
}  // namespace

std::vector<std::uint8_t> BuildStorageDescriptor(const DescriptorFields& fields) {
  std::vector<std::uint8_t> d(kFixedSize, 0);
  // The version field holds the size of the fixed part, 40.
  WriteLe32(d, kVersion, kFixedSize);
  d[kDeviceType] = fields.deviceType;
  d[kRemovableMedia] = fields.removableMedia ? 1 : 0;
  WriteLe32(d, sd::kBusType, fields.busType);
  WriteLe32(d, kRawPropertiesLength, 0);
  PlaceText(d, sd::kVendorIdOffset, fields.vendor);
  PlaceText(d, sd::kProductIdOffset, fields.product);
  PlaceText(d, sd::kProductRevisionOffset, fields.revision);
  PlaceText(d, sd::kSerialNumberOffset, fields.serial);
  WriteLe32(d, kSize, static_cast<std::uint32_t>(d.size()));
  return d;
}

}  // namespace zentrova::platform::linux_backend
