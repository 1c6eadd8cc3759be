#pragma once
// The search for the disk device behind a drive: the present interfaces of
// an interface class, each opened and asked for its device number, until
// one matches. Shared by the association and safe removal.

#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace zentrova::usb {

// Instance IDs are read into 200 characters (with the terminator); a
// longer ID cannot be read.
inline constexpr std::size_t kInstanceIdBufferChars = 200;
// Text properties are read into 4096 bytes (with the terminator).
inline constexpr std::size_t kPropertyBufferBytes = 4096;

// The size of an interface's detail record: the 4-byte size field, the
// device path and its terminator.
std::size_t InterfaceDetailSize(const std::string& path);

// The instance ID of the first present interface of `cls` whose device
// number satisfies `matches` and whose instance ID can be read. Interfaces
// with a detail size of 0 or above `maxDetailSize` are passed over.
std::optional<std::string> FindInterfaceInstance(
    platform::Platform& platform, platform::InterfaceClass cls,
    const std::function<bool(const platform::DeviceNumber&)>& matches,
    std::size_t maxDetailSize = std::numeric_limits<std::size_t>::max());

// The parent's instance ID, when it fits the instance ID buffer.
std::optional<std::string> ParentInstanceId(platform::DeviceTree& tree, const std::string& id);

// A text property, when it fits the property buffer.
std::optional<std::string> TextProperty(platform::DeviceTree& tree, const std::string& id,
                                        platform::DeviceProperty property);

}  // namespace zentrova::usb
