/*
 * Adapts a ResponderRegistry to the questions the codec asks through ResponderCatalog, and turns a
 * machine's device map into served devices. Each served device is paired with a responder built
 * from its named factory and parameters. Unknown names and refused parameters are reported through
 * the JsonReader at the device's JSON path.
 */
#include "platform/sim/served_devices.h"

#include <stdexcept>

namespace zentrova::platform::sim {

bool RegistryCatalog::Knows(std::string_view name) const { return registry_.Find(name) != nullptr; }

std::vector<std::string> RegistryCatalog::Names() const { return registry_.Names(); }

void RegistryCatalog::CheckParams(std::string_view name, const Json& params) const {
  // Builds a responder only so the factory can refuse the parameters by throwing; the built
  // responder is discarded.
  registry_.Find(name)(params);
}

std::map<std::string, ServedDevice> ServeDevices(const std::map<std::string, Device>& devices,
                                                 const ResponderRegistry& registry,
                                                 const JsonReader& reader,
                                                 const std::string& path) {
  std::map<std::string, ServedDevice> served;
  for (const auto& [name, device] : devices) {
    std::unique_ptr<Responder> responder;
    if (device.responder) {
      const std::string at = PathKey(path, name);
      const ResponderFactory factory = registry.Find(*device.responder);
      if (!factory) {
        reader.Fail(PathKey(at, "responder"), "unknown responder \"" + *device.responder + "\"");
      }
      try {
        // A factory refuses parameters with std::invalid_argument, and its message becomes the
        // error at the device's ".params" path; a device without a responder keeps an empty
        // pointer.
        responder = factory(device.params);
      } catch (const std::invalid_argument& e) {
        reader.Fail(PathKey(at, "params"), e.what());
      }
    }
    served.emplace(name, ServedDevice(device, std::move(responder)));
  }
  return served;
}

}  // namespace zentrova::platform::sim
