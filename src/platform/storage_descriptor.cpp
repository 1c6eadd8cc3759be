/*
 * Builds and parses the storage device descriptor. The builder writes the fixed fields and appends
 * each present text with PlaceText, which trims it to fit kMaxSize, then writes the total size
 * last. The parser reads the bus type and follows each text offset with TextAt.
 */
#include "platform/storage_descriptor.h"

#include <algorithm>

#include "platform/byte_order.h"

namespace zentrova::platform {

namespace sd = storage_descriptor;

namespace {

void PlaceText(std::vector<std::uint8_t>& d, std::size_t offsetField,
               const std::optional<std::string>& text) {
  if (!text || d.size() >= sd::kMaxSize) return;
  // If d holds kMaxSize - 10 bytes, room is 9, so a longer text keeps 9 characters and the zero
  // makes 10.
  const std::size_t room = sd::kMaxSize - d.size() - 1;  // the zero's byte kept aside
  WriteLe32(d, offsetField, static_cast<std::uint32_t>(d.size()));
  const std::size_t length = std::min(text->size(), room);
  for (std::size_t i = 0; i < length; ++i) {
    const char c = (*text)[i];
    // Embedded zeros become spaces so the text is not cut short when read back.
    d.push_back(c == '\0' ? ' ' : static_cast<std::uint8_t>(c));
  }
  d.push_back(0);
}

std::optional<std::string> TextAt(std::span<const std::uint8_t> d, std::size_t offsetField) {
  if (d.size() < offsetField + 4) return std::nullopt;
  const std::size_t at = ReadLe32(d, offsetField);
  // Offset 0 means absent, and an offset past the buffer is treated the same way; the text runs to
  // the next zero or to the buffer's end.
  if (at == 0 || at >= d.size()) return std::nullopt;
  const auto begin = d.begin() + static_cast<std::ptrdiff_t>(at);
  return std::string(begin, std::find(begin, d.end(), std::uint8_t{0}));
}

}  // namespace

std::vector<std::uint8_t> BuildStorageDescriptor(const StorageDescriptorFields& fields,
                                                 const StorageMedium& medium) {
  std::vector<std::uint8_t> d(sd::kFixedSize, 0);
  WriteLe32(d, sd::kVersion, static_cast<std::uint32_t>(sd::kFixedSize));
  d[sd::kDeviceType] = medium.peripheralType;
  d[sd::kRemovableMedia] = medium.removable ? 1 : 0;
  WriteLe32(d, sd::kBusType, fields.busType);
  PlaceText(d, sd::kVendorIdOffset, fields.vendor);
  PlaceText(d, sd::kProductIdOffset, fields.product);
  PlaceText(d, sd::kProductRevisionOffset, fields.revision);
  PlaceText(d, sd::kSerialNumberOffset, fields.serial);
  WriteLe32(d, sd::kSize, static_cast<std::uint32_t>(d.size()));
  return d;
}

StorageDescriptorFields ParseStorageDescriptor(std::span<const std::uint8_t> bytes) {
  StorageDescriptorFields fields;
  // A buffer too short for the bus type field reports bus type 0.
  fields.busType = bytes.size() >= sd::kBusType + 4 ? ReadLe32(bytes, sd::kBusType) : 0;
  fields.vendor = TextAt(bytes, sd::kVendorIdOffset);
  fields.product = TextAt(bytes, sd::kProductIdOffset);
  fields.revision = TextAt(bytes, sd::kProductRevisionOffset);
  fields.serial = TextAt(bytes, sd::kSerialNumberOffset);
  return fields;
}

}  // namespace zentrova::platform
