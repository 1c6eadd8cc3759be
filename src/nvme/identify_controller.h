#pragma once
// The Identify Controller data structure (CNS 01h, 4096 bytes), as far as
// the system reads it; its layout is in platform/nvme_pages.h.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/nvme_pages.h"

namespace zentrova::nvme {

namespace identify_controller = platform::identify_controller;

struct ControllerIdentity {
  std::uint16_t vendorId = 0;
  std::uint16_t subsystemVendorId = 0;
  std::string serial;    // trimmed
  std::string model;     // trimmed
  std::string firmware;  // trimmed
  std::uint64_t totalCapacityBytes = 0;
  bool operator==(const ControllerIdentity&) const = default;
};

// Nothing for data shorter than the structure, or whose texts hold bytes
// other than printable ASCII and NUL padding, or that holds no model, no
// serial and no firmware (a bridge that answered zeros or garbage).
std::optional<ControllerIdentity> DecodeIdentifyController(std::span<const std::uint8_t> data);

}  // namespace zentrova::nvme
