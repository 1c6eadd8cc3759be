/*
 * Decodes the Identify Controller structure into a ControllerIdentity and refuses answers that do
 * not hold a readable identity.
 */
#include "nvme/identify_controller.h"

#include <algorithm>

#include "nvme/nvme_bytes.h"
#include "platform/byte_order.h"

namespace zentrova::nvme {

namespace ic = identify_controller;

namespace {

bool PlainText(std::span<const std::uint8_t> field) {
  // Accepts only NUL and the printable ASCII range 0x20 to 0x7E, so an accepted structure never
  // triggers the '?' substitution of ReadPaddedText.
  return std::all_of(field.begin(), field.end(),
                     [](std::uint8_t c) { return c == 0 || (c >= 0x20 && c < 0x7F); });
}

}  // namespace

std::optional<ControllerIdentity> DecodeIdentifyController(std::span<const std::uint8_t> data) {
  if (data.size() < ic::kBytes) return std::nullopt;
  // Serial, model and firmware lie side by side.
  if (!PlainText(data.subspan(ic::kSerial, ic::kFirmware + ic::kFirmwareBytes - ic::kSerial))) {
    return std::nullopt;
  }
  ControllerIdentity id;
  id.vendorId = platform::ReadLe16(data, ic::kVendorId);
  id.subsystemVendorId = platform::ReadLe16(data, ic::kSubsystemVendorId);
  id.serial = ReadPaddedText(data, ic::kSerial, ic::kSerialBytes);
  id.model = ReadPaddedText(data, ic::kModel, ic::kModelBytes);
  id.firmware = ReadPaddedText(data, ic::kFirmware, ic::kFirmwareBytes);
  id.totalCapacityBytes = ReadCounter128(data, ic::kTotalCapacity);
  // Each text is trimmed, so a structure whose three fields hold only blanks or zeros gives three
  // empty strings and is refused here.
  if (id.model.empty() && id.serial.empty() && id.firmware.empty()) return std::nullopt;
  return id;
}

}  // namespace zentrova::nvme
