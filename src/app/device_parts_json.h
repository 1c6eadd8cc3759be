#pragma once
// The parts of a device object of the "devices" key (device_json.h): its
// identity, its USB device, flash controller and flash, and the identity
// and health of an NVMe drive or an ATA disk.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

#include "ui/app_state.h"

namespace zentrova::app {

// A text of the system as UTF-8, trimmed; null when it is empty.
nlohmann::json OptionalText(const std::string& text);

struct DeviceIdentity {
  nlohmann::json model;
  nlohmann::json serial;
  nlohmann::json firmware;
};

// The device's own identity: the NVMe drive's or the ATA disk's when the
// scan read it, else what the storage descriptor named.
DeviceIdentity IdentityOf(const ui::AppState& state, std::size_t index);

// The USB device of a row with USB IDs; null for any other.
nlohmann::json UsbJson(const ui::AppState& state, const core::Row& row);
// The flash controller a probe recognised; null when none did.
nlohmann::json ControllerJson(const core::Row& row);
// The flash ID read and what it decodes to; null without one.
nlohmann::json FlashJson(const core::Row& row);
// The NVMe drive of the row; null for any other.
nlohmann::json NvmeJson(const ui::AppState& state, std::size_t index);
// The ATA disk of the row (on a SATA port or behind a USB bridge); null
// for any other.
nlohmann::json SataJson(const ui::AppState& state, std::size_t index);

}  // namespace zentrova::app
