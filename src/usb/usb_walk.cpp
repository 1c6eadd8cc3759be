/*
 * Walks the USB tree through the platform's hub requests. WalkUsbDevices opens each host
 * controller by number. Walker finds the root hub and recurses through the connected ports, and
 * each non-hub device becomes a record in the shared UsbState, paired with its port path. Each
 * handle is closed by the function that opened it, so a child hub closes before its parent. One
 * device's string language lives in a local that DeviceRecord passes by reference to both string
 * readers.
 */
#include "usb/usb_walk.h"

#include "core/text.h"
#include "usb/usb_descriptors.h"

namespace zentrova::usb {

namespace {

using platform::Handle;
using platform::kInvalidHandle;

constexpr char kDevicePrefix[] = "\\\\.\\";
// Hub names are converted into a 252-byte buffer (with its terminator).
constexpr std::size_t kMaxHubNameBytes = 251;
constexpr std::uint32_t kDeviceConnected = 1;

// GET_DESCRIPTOR setup values.
constexpr std::uint16_t kConfigurationRequest = 0x0200;
constexpr std::uint16_t kConfigurationLength = 256;
constexpr std::uint16_t kStringRequest = 0x0300;
constexpr std::uint16_t kLanguageListLength = 4;
constexpr std::uint16_t kStringLength = 255;

// The name is cut before the four-character prefix is added. A 300-byte name is opened as the
// prefix plus its first 251 bytes.
std::string HubPath(std::string name) {
  if (name.size() > kMaxHubNameBytes) name.resize(kMaxHubNameBytes);
  return kDevicePrefix + name;
}

class Walker {
 public:
  Walker(UsbState& state, platform::Platform& platform, const core::Diagnostics& diagnostics)
      : state_(state), platform_(platform), diagnostics_(diagnostics) {}

  // `number`: the host controller's, the first part of each device's path.
  std::uint32_t WalkHostController(Handle controller, int number);

 private:
  void WalkHub(Handle hub, std::uint8_t ports, int depth, const std::string& path);
  void WalkChildHub(Handle hub, std::uint32_t port, int depth, const std::string& path);
  std::string DeviceRecord(Handle hub, std::uint32_t port, const DeviceDescriptor& device);
  std::string StringTokenOf(Handle hub, std::uint32_t port, std::uint8_t index,
                            std::uint16_t& language);
  std::string ConfigurationTokens(Handle hub, std::uint32_t port, std::uint16_t& language);

  UsbState& state_;
  platform::Platform& platform_;
  const core::Diagnostics& diagnostics_;
};

std::uint32_t Walker::WalkHostController(Handle controller, int number) {
  // Only whether the driver key name can be read matters; its text is not used. The caller stores
  // the returned code in walkResult, and any non-zero code stops later controllers from being
  // walked.
  if (!platform_.HcdDriverKeyName(controller)) {
    diagnostics_.Write("USB walk: the host controller's driver key name request failed");
    return kErrorRequestFailed;
  }
  const std::string rootHubPath = HubPath(platform_.RootHubName(controller).value_or(""));
  const Handle rootHub = platform_.Open(rootHubPath, platform::Access::kWrite);
  if (rootHub == kInvalidHandle) {
    diagnostics_.Write("USB walk: cannot open the root hub " + rootHubPath);
    return kErrorOpenFailed;
  }
  const auto ports = platform_.HubPortCount(rootHub);
  if (!ports) {
    platform_.Close(rootHub);
    diagnostics_.Write("USB walk: the root hub's node information request failed");
    return kErrorRequestFailed;
  }
  // The root hub is depth 0 with path "n-". Its ports are appended without a dot, giving "0-3".
  WalkHub(rootHub, *ports, 0, std::to_string(number) + "-");
  platform_.Close(rootHub);
  return 0;
}

void Walker::WalkHub(Handle hub, std::uint8_t ports, int depth, const std::string& path) {
  // Ports run from 1 to the hub's count inclusive, so a count of 0 walks nothing.
  for (std::uint32_t port = 1; port <= ports; ++port) {
    const auto connection = platform_.NodeConnection(hub, port);
    // A port whose request fails or that is not connected is skipped without a record or a
    // diagnostic.
    if (!connection || connection->connectionStatus != kDeviceConnected) continue;
    // With path "0-3" at depth 1, port 1 gives "0-3.1".
    const std::string portPath = path + (depth == 0 ? "" : ".") + std::to_string(port);
    if (connection->deviceIsHub) {
      // A hub at depth 7 is still walked. A hub found on its ports, which would be depth 8, is
      // only reported.
      if (depth < kMaxHubDepth) {
        WalkChildHub(hub, port, depth + 1, portPath);
      } else {
        diagnostics_.Write(core::Format(
            "USB walk: a hub deeper than %d hubs below the root hub is not walked", kMaxHubDepth));
      }
    } else {
      // Both lists are pushed together so their indexes stay paired. Hubs themselves get no
      // record.
      state_.devices.push_back(
          DeviceRecord(hub, port, ParseDeviceDescriptor(connection->deviceDescriptor)));
      state_.devicePaths.push_back(portPath);
    }
  }
}

void Walker::WalkChildHub(Handle hub, std::uint32_t port, int depth, const std::string& path) {
  const auto name = platform_.NodeConnectionName(hub, port);
  // A hub whose name, open or port count fails is skipped silently, and nothing below it is
  // listed.
  if (!name) return;
  const Handle child = platform_.Open(HubPath(*name), platform::Access::kWrite);
  if (child == kInvalidHandle) return;
  if (const auto ports = platform_.HubPortCount(child)) WalkHub(child, *ports, depth, path);
  platform_.Close(child);
}

std::string Walker::DeviceRecord(Handle hub, std::uint32_t port, const DeviceDescriptor& d) {
  // "%4.4x" gives four lowercase hex digits, so an idVendor of 0x090C becomes "090c".
  std::string record =
      core::Format("%4.4x#%4.4x#%4.4x#%4.4x", d.bcdUSB, d.idVendor, d.idProduct, d.bcdDevice);
  std::uint16_t language = 0;
  // A zero index means no string and adds no token, so records differ in token count.
  for (const std::uint8_t index : {d.iManufacturer, d.iProduct, d.iSerialNumber}) {
    if (index != 0) record += StringTokenOf(hub, port, index, language);
  }
  record += ConfigurationTokens(hub, port, language);
  return record;
}

// "#" and the string of an index; the language is fetched with the first
// string of a device and kept for the others.
std::string Walker::StringTokenOf(Handle hub, std::uint32_t port, std::uint8_t index,
                                  std::uint16_t& language) {
  // Zero means not yet fetched. If the list read fails, language stays 0: this string is asked for
  // with language 0, and the next string retries the list.
  if (language == 0) {
    const auto list =
        platform_.DescriptorFromNode(hub, port, kStringRequest, 0, kLanguageListLength);
    if (list) language = FirstLanguage(*list);
  }
  // Adding the index fills the low byte of the setup value, so index 2 gives 0x0302.
  const auto string =
      platform_.DescriptorFromNode(hub, port, kStringRequest + index, language, kStringLength);
  // A failed read still adds "#", keeping an empty token in place.
  return "#" + (string ? StringToken(*string) : std::string());
}

std::string Walker::ConfigurationTokens(Handle hub, std::uint32_t port, std::uint16_t& language) {
  const auto answer =
      platform_.DescriptorFromNode(hub, port, kConfigurationRequest, 0, kConfigurationLength);
  // A failed configuration read adds no power tokens at all.
  if (!answer) return {};
  std::string tokens;
  for (const ConfigurationValues& c : ConfigurationDescriptors(*answer)) {
    if (c.iConfiguration != 0) tokens += StringTokenOf(hub, port, c.iConfiguration, language);
    // bMaxPower is promoted to int before doubling, so 250 gives "#500#mA" without wrapping.
    tokens += core::Format("#%d#mA", c.bMaxPower * 2);
  }
  return tokens;
}

}  // namespace

std::vector<std::string> WalkUsbDevices(UsbState& state, platform::Platform& platform,
                                        const core::Diagnostics& diagnostics) {
  Walker walker(state, platform, diagnostics);
  // Every controller from 0 to 9 is opened and closed even after a failure; only the walk is
  // skipped. A controller that does not open leaves the code unchanged.
  for (int n = 0; n < kHostControllerCount; ++n) {
    const Handle controller =
        platform.Open(core::Format("\\\\.\\HCD%d", n), platform::Access::kWrite);
    if (controller == kInvalidHandle) continue;
    if (state.walkResult == 0) state.walkResult = walker.WalkHostController(controller, n);
    platform.Close(controller);
  }
  // The returned copy includes records from earlier calls, because the list is only appended to.
  return state.devices;
}

}  // namespace zentrova::usb
