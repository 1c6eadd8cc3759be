/*
 * Assembles a descriptor as a zeroed fixed part followed by each present text, zero-terminated.
 * Each text's offset is written into its field before the text is appended, and the header fields
 * are filled in last.
 */
#include "platform/sim/storage_layout.h"

#include <span>

#include "platform/request_blocks.h"
#include "platform/storage_descriptor.h"

namespace zentrova::platform::sim {
namespace {

namespace layout = storage_descriptor;
constexpr std::size_t kVersion = 0;
constexpr std::size_t kSize = 4;
constexpr std::size_t kRemovableMedia = 10;

}  // namespace

std::optional<std::vector<std::uint8_t>> BuildStorageDescriptor(
    const StorageDescriptorFields& texts, bool removable) {
  std::vector<std::uint8_t> out(kStorageDescriptorFixedSize, 0);
  const auto place = [&out](const std::optional<std::string>& text, std::size_t field) {
    if (!text) return;
    WriteLe32(out, field, static_cast<std::uint32_t>(out.size()));
    out.insert(out.end(), text->begin(), text->end());
    out.push_back(0);
  };
  place(texts.vendor, layout::kVendorIdOffset);
  place(texts.product, layout::kProductIdOffset);
  place(texts.revision, layout::kProductRevisionOffset);
  place(texts.serial, layout::kSerialNumberOffset);
  // The size limit is checked only after all texts are placed, and an oversized result yields
  // nothing rather than truncated texts.
  if (out.size() > layout::kMaxSize) return std::nullopt;
  WriteLe32(out, kVersion, static_cast<std::uint32_t>(kStorageDescriptorFixedSize));
  WriteLe32(out, kSize, static_cast<std::uint32_t>(out.size()));
  WriteLe32(out, layout::kBusType, texts.busType);
  out[kRemovableMedia] = removable ? 1 : 0;
  return out;
}

}  // namespace zentrova::platform::sim
