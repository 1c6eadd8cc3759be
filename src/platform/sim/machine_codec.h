#pragma once
// The one codec of machine files (format zentrova-machine/1): reads a file
// into the machine model, checking all of it, and writes a model back as a
// file. Reading what Write gave returns an equal model.
//
// Every fault of a file throws MachineError with one message: the file,
// the JSON path of the value and what is wrong with it.

#include <string>
#include <string_view>
#include <vector>

#include "platform/sim/json_reader.h"
#include "platform/sim/machine_model.h"

namespace zentrova::platform::sim {

inline constexpr std::string_view kFormat = "zentrova-machine/1";

// Notification values the drive events deliver.
namespace notification {
inline constexpr std::uint32_t kDeviceArrival = 0x8000;
inline constexpr std::uint32_t kDeviceRemoveComplete = 0x8004;
inline constexpr std::uint32_t kDeviceTypeVolume = 2;
}  // namespace notification

// What the reader asks about the responder a device names. Without one,
// the reader takes any name and any parameters.
class ResponderCatalog {
 public:
  virtual ~ResponderCatalog() = default;
  virtual bool Knows(std::string_view name) const = 0;
  virtual std::vector<std::string> Names() const = 0;
  // Throws std::invalid_argument when the parameters do not suit it.
  virtual void CheckParams(std::string_view name, const Json& params) const = 0;
};

// `name` stands for the file in messages.
Machine ReadMachine(const std::string& text, const std::string& name,
                    const ResponderCatalog* responders = nullptr);
Machine ReadMachineFile(const std::string& path, const ResponderCatalog* responders = nullptr);
// One drive object, as `arrive` events and tests give them ("$" is its path).
Drive ReadDrive(const std::string& text, const std::string& name);
// The content of a `set` ("$" is its path).
SectionsPatch ReadPatch(const std::string& text, const std::string& name);

Json WriteMachineJson(const Machine& machine);
// The file text: the JSON indented by two blanks, with a final newline.
std::string WriteMachine(const Machine& machine);

// The backend's own version record, served when a machine has no `os`.
OsRecord DefaultOs();

// Which sections of `patch.named` to take from `patch.values` into `into`.
void ApplyPatch(const SectionsPatch& patch, Sections& into);

std::string_view SectionName(Section section);

}  // namespace zentrova::platform::sim
