#pragma once
// The Identify Controller data structure (CNS 01h, 4096 bytes), as far as
// the system reads it.
//   offset size field
//   0      2    PCI vendor ID
//   2      2    PCI subsystem vendor ID
//   4      20   serial number (ASCII, blank padded)
//   24     40   model number (ASCII, blank padded)
//   64     8    firmware revision (ASCII, blank padded)
//   280    16   total NVM capacity in bytes (low 8 bytes read)

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace zentrova::nvme {

namespace identify_controller {
inline constexpr std::size_t kBytes = 4096;
inline constexpr std::size_t kVendorId = 0;
inline constexpr std::size_t kSubsystemVendorId = 2;
inline constexpr std::size_t kSerial = 4;
inline constexpr std::size_t kSerialBytes = 20;
inline constexpr std::size_t kModel = 24;
inline constexpr std::size_t kModelBytes = 40;
inline constexpr std::size_t kFirmware = 64;
inline constexpr std::size_t kFirmwareBytes = 8;
inline constexpr std::size_t kTotalCapacity = 280;
}  // namespace identify_controller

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
