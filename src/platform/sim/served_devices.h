#pragma once
// The devices of a machine model as the simulated machine serves them:
// each with the responder its file names, made from the registry.

#include <map>
#include <string>
#include <vector>

#include "platform/sim/json_reader.h"
#include "platform/sim/machine_codec.h"
#include "platform/sim/pass_through.h"
#include "platform/sim/responder.h"

namespace zentrova::platform::sim {

// The registry as the codec asks about it: a device's responder is made
// once to check its parameters.
class RegistryCatalog final : public ResponderCatalog {
 public:
  explicit RegistryCatalog(const ResponderRegistry& registry) : registry_(registry) {}
  bool Knows(std::string_view name) const override;
  std::vector<std::string> Names() const override;
  void CheckParams(std::string_view name, const Json& params) const override;

 private:
  const ResponderRegistry& registry_;
};

// Throws MachineError (through `reader`, paths below `path`) when a
// responder is unknown or refuses its parameters.
std::map<std::string, ServedDevice> ServeDevices(const std::map<std::string, Device>& devices,
                                                 const ResponderRegistry& registry,
                                                 const JsonReader& reader, const std::string& path);

}  // namespace zentrova::platform::sim
