// The USB host-controller and hub requests of the Windows backend.

#include <algorithm>
#include <charconv>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/byte_order.h"
#include "platform/usb_descriptor_layout.h"
#include "platform/windows/native_layouts.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/win32_constants.h"
#include "platform/windows/windows_platform.h"

namespace zentrova::platform::windows {

namespace ur = usb_request;

namespace {

constexpr std::uint32_t kPortConnected = 1;  // USB_CONNECTION_STATUS DeviceConnected
constexpr std::string_view kHcdName = "\\\\.\\HCD";
// Nine digits at most keep the number inside a 32-bit value: 999999999 is below 4294967295.
constexpr std::size_t kMaxHcdDigits = 9;

// A name answer: its length in bytes at `lengthAt` (Windows counts the
// whole structure; the text ends at its zero unit either way), its UTF-16
// units from `nameAt`.
std::string NameOf(std::span<const std::uint8_t> answer, std::size_t lengthAt, std::size_t nameAt) {
  // The length is in bytes, so it is halved into UTF-16 units. For example, 20 bytes give 10
  // units.
  const std::size_t units = ReadLe32(answer, lengthAt) / 2;
  return NarrowUtf16Le(answer, nameAt, units);
}

}  // namespace

// For example, "\\.\hcd3" gives 3, since the prefix ignores case. "\\.\HCD" alone fails the size
// check. "\\.\HCD3x" fails because the parse stops before the end, and a sign is refused by
// std::from_chars.
std::optional<std::uint32_t> HostControllerNumber(const std::string& path) {
  if (path.size() <= kHcdName.size() || path.size() > kHcdName.size() + kMaxHcdDigits ||
      !StartsWithIgnoringAsciiCase(path, kHcdName)) {
    return std::nullopt;
  }
  std::uint32_t n = 0;
  const char* last = path.data() + path.size();
  const auto [end, error] = std::from_chars(path.data() + kHcdName.size(), last, n);
  if (error != std::errc() || end != last) return std::nullopt;
  return n;
}

// Windows documents the names "\\.\HCD<n>" as possibly missing and the
// interface class as the way to find host controllers: the class comes
// first, the names only when it lists none.
Handle WindowsPlatform::OpenHostController(std::uint32_t n, const std::string& name,
                                           Access access) {
  const std::vector<std::string> listed = HostControllerPaths();
  if (listed.empty()) return OpenPath(name, access);
  // An n past the end of the list gives an invalid handle, with no fallback to the name.
  return n < listed.size() ? OpenPath(listed[n], access) : kInvalidHandle;
}

bool WindowsPlatform::InPlace(Handle handle, std::uint32_t code, std::span<std::uint8_t> buffer) {
  std::uint32_t returned = 0;
  // Only success or failure is reported; the returned byte count is ignored.
  return api_.DeviceIoControl(static_cast<WinHandle>(handle), code, buffer, buffer, &returned);
}

std::optional<std::string> WindowsPlatform::HcdDriverKeyName(Handle h) {
  std::vector<std::uint8_t> buffer(ur::kNameBufferSize, 0);
  if (!InPlace(h, ioctl::kGetHcdDriverKeyName, buffer)) return std::nullopt;
  return NameOf(buffer, ur::kActualLength, ur::kName);
}

std::optional<std::string> WindowsPlatform::RootHubName(Handle h) {
  std::vector<std::uint8_t> buffer(ur::kNameBufferSize, 0);
  if (!InPlace(h, ioctl::kUsbGetRootHubName, buffer)) return std::nullopt;
  return NameOf(buffer, ur::kActualLength, ur::kName);
}

std::optional<std::uint8_t> WindowsPlatform::HubPortCount(Handle h) {
  std::vector<std::uint8_t> buffer(ur::kNodeInformationSize, 0);
  if (!InPlace(h, ioctl::kUsbGetNodeInformation, buffer)) return std::nullopt;
  // The port count is a single byte of the answer.
  return buffer[ur::kNumberOfPorts];
}

std::optional<UsbNodeConnection> WindowsPlatform::NodeConnection(Handle h, std::uint32_t port) {
  std::vector<std::uint8_t> buffer(ur::kConnectionInformationSize, 0);
  // The port index goes into the buffer before the call, since the same bytes carry both the
  // request and the answer.
  WriteLe32(buffer, ur::kConnectionIndex, port);
  if (!InPlace(h, ioctl::kUsbGetNodeConnectionInformation, buffer)) return std::nullopt;
  UsbNodeConnection connection;
  connection.connectionStatus = ReadLe32(buffer, ur::kConnectionStatus);
  // For a port with nothing connected, only the status is filled. The hub flag keeps its default,
  // and the descriptor stays empty.
  if (connection.connectionStatus != kPortConnected) return connection;
  connection.deviceIsHub = buffer[ur::kDeviceIsHub] != 0;
  const auto descriptor = std::span<const std::uint8_t>(buffer).subspan(
      ur::kDeviceDescriptor, usb_descriptor::device::kSize);
  connection.deviceDescriptor.assign(descriptor.begin(), descriptor.end());
  return connection;
}

std::optional<std::string> WindowsPlatform::NodeConnectionName(Handle h, std::uint32_t port) {
  std::vector<std::uint8_t> buffer(ur::kConnectionNameSize, 0);
  WriteLe32(buffer, ur::kConnectionIndex, port);
  if (!InPlace(h, ioctl::kUsbGetNodeConnectionName, buffer)) return std::nullopt;
  return NameOf(buffer, ur::kConnectionNameLength, ur::kConnectionName);
}

// The buffer holds a USB setup packet for a device-to-host GET_DESCRIPTOR request, followed by
// room for the answer.
std::optional<std::vector<std::uint8_t>> WindowsPlatform::DescriptorFromNode(
    Handle h, std::uint32_t port, std::uint16_t wValue, std::uint16_t wIndex,
    std::uint16_t wLength) {
  std::vector<std::uint8_t> buffer(ur::kDescriptorRequestSize, 0);
  const std::size_t room = buffer.size() - ur::kDescriptorData;
  WriteLe32(buffer, ur::kConnectionIndex, port);
  buffer[ur::kBmRequest] = ur::kRequestDeviceToHost;
  buffer[ur::kBRequest] = ur::kGetDescriptor;
  WriteLe16(buffer, ur::kWValue, wValue);
  WriteLe16(buffer, ur::kWIndex, wIndex);
  // A wLength larger than the room after the header is clamped, so the device can't be asked for
  // more than the buffer holds. For example, 0xFFFF becomes `room`.
  WriteLe16(buffer, ur::kWLength, static_cast<std::uint16_t>(std::min<std::size_t>(wLength, room)));
  std::uint32_t returned = 0;
  if (!api_.DeviceIoControl(static_cast<WinHandle>(h), ioctl::kUsbGetDescriptorFromNodeConnection,
                            buffer, buffer, &returned)) {
    return std::nullopt;
  }
  // The answer is the request header and the bytes the device returned.
  const std::size_t got = returned > ur::kDescriptorData
                              ? std::min<std::size_t>(returned - ur::kDescriptorData, room)
                              : 0;
  const auto data = std::span<const std::uint8_t>(buffer).subspan(ur::kDescriptorData, got);
  return std::vector<std::uint8_t>(data.begin(), data.end());
}

}  // namespace zentrova::platform::windows
