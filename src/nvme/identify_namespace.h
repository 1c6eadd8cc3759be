#pragma once
// The Identify Namespace data structure (CNS 00h, 4096 bytes), as far as
// the system reads it; its layout is in platform/nvme_pages.h.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/nvme_pages.h"

namespace zentrova::nvme {

namespace identify_namespace = platform::identify_namespace;

struct NamespaceSize {
  std::uint64_t blocks = 0;
  std::uint32_t blockBytes = 0;
  std::uint64_t Bytes() const { return blocks * blockBytes; }
  bool operator==(const NamespaceSize&) const = default;
};

// Nothing for short data, an empty namespace, a format index beyond the
// list, or a block size outside 512 bytes .. 64 KiB.
std::optional<NamespaceSize> DecodeIdentifyNamespace(std::span<const std::uint8_t> data);

}  // namespace zentrova::nvme
