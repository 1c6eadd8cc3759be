// SMI controller emulator: the vendor inquiry with the signature, the
// information block with the firmware and model texts, and the flash ID
// block of eight chip positions, through the ISP and the ENAA commands.

#include "emulators/emulator_support.h"

namespace zentrova::emulators {
namespace {

constexpr std::size_t kChips = 8;
constexpr std::size_t kSlotStride = 16;

class SmiEmulator final : public Responder {
 public:
  explicit SmiEmulator(Params& p)
      : firmware_(p.Text("firmware", "ISP 1234", 16)),
        model_(p.Text("model", "3257AA", 16)),
        flashIds_(p.FlashIds("flashIds", {"98 DE 95 32", "98 DE 95 32"}, kChips)) {}

  std::optional<Answer> Respond(const Request& r) override {
    if (IsCdb(r, {0x12, 0x56, 0x00, 0x00, 0x24, 0x00})) {
      Bytes inquiry(36, 0x00);
      Put(inquiry, 4, Bytes{0x1F, 0x73, 0x6D, 0x69});
      return Data(inquiry);
    }
    if (IsCdb(r, Vendor(0x04)) || IsCdb(r, Vendor(0x2A))) return Data(InformationBlock());
    if (IsCdb(r, {0xF0, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x07,
                  0x00, 0x00, 0x00})) {
      // The 3255 keeps its flash ID block 16 bytes further on.
      const bool is3255 = model_.find("3255") != std::string::npos;
      return Data(FlashBlock(is3255 ? 0x30 : 0x20));
    }
    if (IsCdb(r, Vendor(0x06))) return Data(FlashBlock(0x30));
    return std::nullopt;
  }

 private:
  static Bytes Vendor(std::uint8_t op) {
    return {0xF0, op, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01};
  }

  Bytes InformationBlock() const {
    Bytes block(512, 0x00);
    PutText(block, 0x190, firmware_);
    PutText(block, 0x1B0, model_);
    return block;
  }

  Bytes FlashBlock(std::size_t base) const {
    Bytes block(512, 0xFF);
    for (std::size_t i = 0; i < kChips; ++i) {
      const Bytes id = i < flashIds_.size() ? flashIds_[i] : Bytes{0xFF, 0xFF, 0xFF, 0xFF};
      Put(block, base + kSlotStride * i, id);
    }
    return block;
  }

  std::string firmware_;
  std::string model_;
  std::vector<Bytes> flashIds_;
};

}  // namespace

std::unique_ptr<Responder> MakeSmiEmulator(const nlohmann::ordered_json& params) {
  Params p(params);
  auto responder = std::make_unique<SmiEmulator>(p);
  p.Finish();
  return responder;
}

}  // namespace zentrova::emulators
