/*
 * Searches the present interfaces for the disk device and reads instance IDs and properties. Every
 * text read here goes through FitIn, so a caller gets either the whole text or nothing.
 */
#include "usb/interface_search.h"

namespace zentrova::usb {

namespace {

constexpr std::size_t kDetailSizeField = 4;

std::optional<std::string> FitIn(std::optional<std::string> text, std::size_t bufferChars) {
  // The +1 counts the terminator. A 199-character ID passes the 200-character buffer, but a
  // 200-character one is refused. An absent text stays absent.
  if (text && text->size() + 1 > bufferChars) return std::nullopt;
  return text;
}

// The device number behind an interface path, opened with access 0.
std::optional<platform::DeviceNumber> InterfaceDeviceNumber(platform::Platform& platform,
                                                            const std::string& path) {
  // Access none is enough to ask for the device number. The handle is closed whether or not the
  // number was read.
  const platform::Handle handle = platform.Open(path, platform::Access::kNone);
  if (handle == platform::kInvalidHandle) return std::nullopt;
  auto number = platform.GetDeviceNumber(handle);
  platform.Close(handle);
  return number;
}

}  // namespace

std::size_t InterfaceDetailSize(const std::string& path) {
  return kDetailSizeField + path.size() + 1;
}

std::optional<std::string> FindInterfaceInstance(
    platform::Platform& platform, platform::InterfaceClass cls,
    const std::function<bool(const platform::DeviceNumber&)>& matches, std::size_t maxDetailSize) {
  for (const std::string& path : platform.PresentInterfaces(cls)) {
    const std::size_t detailSize = InterfaceDetailSize(path);
    // The search goes on past a skipped interface rather than ending.
    if (detailSize == 0 || detailSize > maxDetailSize) continue;
    const auto number = InterfaceDeviceNumber(platform, path);
    if (!number || !matches(*number)) continue;
    // An interface whose instance ID is missing or too long does not end the search. The loop
    // moves on to the next interface.
    if (auto id = FitIn(platform.InterfaceInstanceId(path), kInstanceIdBufferChars)) return id;
  }
  return std::nullopt;
}

std::optional<std::string> ParentInstanceId(platform::DeviceTree& tree, const std::string& id) {
  return FitIn(tree.Parent(id), kInstanceIdBufferChars);
}

std::optional<std::string> TextProperty(platform::DeviceTree& tree, const std::string& id,
                                        platform::DeviceProperty property) {
  return FitIn(tree.Property(id, property), kPropertyBufferBytes);
}

}  // namespace zentrova::usb
