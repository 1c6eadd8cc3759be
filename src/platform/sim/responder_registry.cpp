#include <array>

#include "platform/sim/responder.h"

namespace zentrova::platform::sim {

// The controller emulators, one file each (emulator_<family>.cpp).
std::unique_ptr<Responder> MakePhisonEmulator(const nlohmann::ordered_json& params);
std::unique_ptr<Responder> MakeSmiEmulator(const nlohmann::ordered_json& params);
std::unique_ptr<Responder> MakeUsbestEmulator(const nlohmann::ordered_json& params);
std::unique_ptr<Responder> MakeIteEmulator(const nlohmann::ordered_json& params);
std::unique_ptr<Responder> MakeSssEmulator(const nlohmann::ordered_json& params);
std::unique_ptr<Responder> MakeChipsbankEmulator(const nlohmann::ordered_json& params);
std::unique_ptr<Responder> MakeAlcorMpEmulator(const nlohmann::ordered_json& params);
std::unique_ptr<Responder> MakeSkymediEmulator(const nlohmann::ordered_json& params);
std::unique_ptr<Responder> MakeSkymediUsb3Emulator(const nlohmann::ordered_json& params);
std::unique_ptr<Responder> MakeICreateEmulator(const nlohmann::ordered_json& params);
std::unique_ptr<Responder> MakeDm8261Emulator(const nlohmann::ordered_json& params);
std::unique_ptr<Responder> MakeMicovEmulator(const nlohmann::ordered_json& params);
std::unique_ptr<Responder> MakeInnostorEmulator(const nlohmann::ordered_json& params);
// A device that answers everything with noise (noise_responder.cpp).
std::unique_ptr<Responder> MakeNoiseResponder(const nlohmann::ordered_json& params);

namespace {

// Built-in controller emulators: { "name", &MakeTheResponder }. Each lives in
// its own .cpp of this folder; declare its factory above the table.
constexpr std::array<ResponderEntry, 14> kResponders{{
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
    {"noise", &MakeNoiseResponder},
}};

}  // namespace

ResponderFactory FindResponder(std::string_view name) {
  for (const ResponderEntry& entry : kResponders) {
    if (entry.name == name) return entry.factory;
  }
  return nullptr;
}

std::vector<std::string> ResponderNames() {
  std::vector<std::string> names;
  for (const ResponderEntry& entry : kResponders) names.emplace_back(entry.name);
  return names;
}

}  // namespace zentrova::platform::sim
