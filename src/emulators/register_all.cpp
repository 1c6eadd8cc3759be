// The emulators by name. Adding one: write emulator_<family>.cpp with its
// factory, declare the factory here and add its line to the table. A
// controller maker's emulator carries the maker's name in the probes'
// makers table, which is also its `--dump` name.

#include <array>
#include <string_view>

#include "emulators/emulators.h"

namespace zentrova::emulators {

using Params = nlohmann::ordered_json;
using platform::sim::Responder;

// Params here names the JSON object itself, not the emulator Params class, so these declarations
// match factories such as MakeSmiEmulator that take const nlohmann::ordered_json&.
std::unique_ptr<Responder> MakePhisonEmulator(const Params& params);
std::unique_ptr<Responder> MakeSmiEmulator(const Params& params);
std::unique_ptr<Responder> MakeUsbestEmulator(const Params& params);
std::unique_ptr<Responder> MakeIteEmulator(const Params& params);
std::unique_ptr<Responder> MakeSssEmulator(const Params& params);
std::unique_ptr<Responder> MakeChipsbankEmulator(const Params& params);
std::unique_ptr<Responder> MakeAlcorMpEmulator(const Params& params);
std::unique_ptr<Responder> MakeSkymediEmulator(const Params& params);
std::unique_ptr<Responder> MakeSkymediUsb3Emulator(const Params& params);
std::unique_ptr<Responder> MakeICreateEmulator(const Params& params);
std::unique_ptr<Responder> MakeDm8261Emulator(const Params& params);
std::unique_ptr<Responder> MakeMicovEmulator(const Params& params);
std::unique_ptr<Responder> MakeInnostorEmulator(const Params& params);
std::unique_ptr<Responder> MakeNvmeSsdEmulator(const Params& params);
std::unique_ptr<Responder> MakeJmicronBridgeEmulator(const Params& params);
std::unique_ptr<Responder> MakeAsmediaBridgeEmulator(const Params& params);
std::unique_ptr<Responder> MakeRealtekBridgeEmulator(const Params& params);
std::unique_ptr<Responder> MakeSatBridgeEmulator(const Params& params);
std::unique_ptr<Responder> MakeNoiseResponder(const Params& params);

namespace {

// One table row: the name a machine file gives after "responder" and the factory called with its
// "params".
struct Entry {
  std::string_view name;
  platform::sim::ResponderFactory factory;
};

// Each row needs a factory declared above, and its name must match exactly what a machine file
// writes, for example "skymedi-usb3" for MakeSkymediUsb3Emulator. The array is constexpr, so every
// name is a string literal and every factory a function address.
constexpr auto kEmulators = std::to_array<Entry>({
    {"phison", &MakePhisonEmulator},
    {"smi", &MakeSmiEmulator},
    {"usbest", &MakeUsbestEmulator},
    {"ite", &MakeIteEmulator},
    {"sss", &MakeSssEmulator},
    {"chipsbank", &MakeChipsbankEmulator},
    {"alcormp", &MakeAlcorMpEmulator},
    {"skymedi", &MakeSkymediEmulator},
    {"skymedi-usb3", &MakeSkymediUsb3Emulator},
    {"icreate", &MakeICreateEmulator},
    {"dm8261", &MakeDm8261Emulator},
    {"micov", &MakeMicovEmulator},
    {"innostor", &MakeInnostorEmulator},
    {"nvme-ssd", &MakeNvmeSsdEmulator},
    {"jmicron-nvme-bridge", &MakeJmicronBridgeEmulator},
    {"asmedia-nvme-bridge", &MakeAsmediaBridgeEmulator},
    {"realtek-nvme-bridge", &MakeRealtekBridgeEmulator},
    {"sat-bridge", &MakeSatBridgeEmulator},
    {"noise", &MakeNoiseResponder},
});

}  // namespace

void RegisterAll(platform::sim::ResponderRegistry& registry) {
  // Rows are added in table order, each name copied into a std::string for the registry.
  for (const Entry& e : kEmulators) registry.Add(std::string(e.name), e.factory);
}

}  // namespace zentrova::emulators
