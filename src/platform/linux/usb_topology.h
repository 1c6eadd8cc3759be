#pragma once
// Host controllers, hubs and ports of the USB tree in the terms of the hub
// requests: root hubs by bus number stand for host controllers "HCD<n>",
// hubs are named after their instance IDs, and a port's device is the
// hub's child of that port number.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/device_view.h"
#include "platform/linux/usb_device_info.h"
#include "platform/platform.h"

namespace zentrova::platform::linux_backend {

// Root hubs ordered by bus number.
std::vector<UsbDeviceInfo> RootHubs(DeviceView& view);

// "USB#ROOT_HUB20#4&1A2B3C4D&0#{f18a0e88-c30c-11d0-8815-00a0c906bed8}".
std::string HubName(const UsbDeviceInfo& hub);

// The hub of that name, searched over every USB device.
std::optional<UsbDeviceInfo> HubByName(DeviceView& view, const std::string& name);

// The device at a port of a hub, when one is connected.
std::optional<UsbDeviceInfo> PortDevice(DeviceView& view, const UsbDeviceInfo& hub,
                                        std::uint32_t port);

// The answer to GET_DESCRIPTOR sent through the hub to a port's device;
// string descriptors of language 0x0409 come from the device's string
// attributes.
std::optional<std::vector<std::uint8_t>> PortDescriptor(DeviceView& view,
                                                        const UsbDeviceInfo& device,
                                                        std::uint16_t wValue, std::uint16_t wIndex,
                                                        std::uint16_t wLength);

}  // namespace zentrova::platform::linux_backend
