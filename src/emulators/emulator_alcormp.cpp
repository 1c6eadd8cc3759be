// AlcorMP controller emulator: the two condition codes (either or both),
// the flash ID block of five chip positions and the firmware code.

#include "emulators/emulator_support.h"

namespace zentrova::emulators {
namespace {

// Where the flash ID of each chip position stands.
constexpr std::size_t kChipOffsets[] = {0, 8, 16, 32, 48};
constexpr std::size_t kChips = std::size(kChipOffsets);

class AlcorMpEmulator final : public Responder {
 public:
  explicit AlcorMpEmulator(Params& p)
      : codes_(p.Choice("codes", "both", {"both", "code1", "code2"})),
        firmware_(p.Hex("firmware", "12 34", 2)),
        flashIds_(p.FlashIds("flashIds", {"98 DE 94 93", "98 DE 94 93"}, kChips)) {}

  std::optional<Answer> Respond(const Request& r) override {
    if (IsCdb(r, {0x9A})) {
      Bytes data(512, 0x00);
      if (codes_ != "code2") {
        data[6] = 0xA1;
        data[11] = 0xA2;
      }
      return Data(data);
    }
    if (IsCdb(r, {0xFA, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00})) {
      Bytes data(512, 0x00);
      Put(data, 6, firmware_);
      if (codes_ != "code1") {
        data[16] = 0x4A;
        data[32] = 0x4F;
        data[48] = 0x48;
        data[64] = 0x4E;
      }
      return Data(data);
    }
    if (IsCdb(r, {0xFA, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00})) {
      Bytes data(512, 0xFF);
      for (std::size_t i = 0; i < flashIds_.size(); ++i) Put(data, kChipOffsets[i], flashIds_[i]);
      return Data(data);
    }
    return std::nullopt;
  }

 private:
  std::string codes_;
  Bytes firmware_;
  std::vector<Bytes> flashIds_;
};

}  // namespace

std::unique_ptr<Responder> MakeAlcorMpEmulator(const nlohmann::ordered_json& params) {
  Params p(params);
  auto responder = std::make_unique<AlcorMpEmulator>(p);
  p.Finish();
  return responder;
}

}  // namespace zentrova::emulators
