// Phison controller emulator: the 1024-byte condition-code block with the
// signature, firmware version and date and the chip family and model
// bytes, and the flash ID.

#include "emulators/emulator_support.h"

namespace zentrova::emulators {
namespace {

class PhisonEmulator final : public Responder {
 public:
  explicit PhisonEmulator(Params& p)
      : family_(static_cast<std::uint8_t>(p.Number("family", 0x22, 0xFF))),
        model_(static_cast<std::uint8_t>(p.Number("model", 0x03, 0xFF))),
        firmware_(p.Hex("firmware", "01 02 03", 3)),
        date_(p.Hex("date", "0C 05 11", 3)),
        flashId_(p.Hex("flashId", "98 DE 95 32", 4)) {}

  std::optional<Answer> Respond(const Request& r) override {
    // Only this twelve-byte CDB returns the 1024-byte condition-code block.
    if (IsCdb(r, {0x06, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01})) {
      Bytes block(1024, 0x00);
      PutText(block, 0x20, "PhIsOn");
      // The firmware goes at 0x94 and the date directly after it at 0x97, three bytes later, so
      // the default three-byte firmware ends just where the date begins.
      Put(block, 0x94, firmware_);
      Put(block, 0x97, date_);
      // Family and model are single bytes at 0x17E and 0x17F, with defaults 0x22 and 0x03.
      block[0x17E] = family_;
      block[0x17F] = model_;
      return Data(block);
    }
    // This CDB differs from the condition-code one in byte 1 (0x56), byte 4 (0x80) and byte 11
    // (zero). It returns 512 bytes with the flash ID first and zeros after.
    if (IsCdb(r, {0x06, 0x56, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00})) {
      Bytes block(512, 0x00);
      Put(block, 0, flashId_);
      return Data(block);
    }
    // Other CDBs are declined.
    return std::nullopt;
  }

 private:
  std::uint8_t family_;
  std::uint8_t model_;
  Bytes firmware_;
  Bytes date_;
  Bytes flashId_;
};

}  // namespace

std::unique_ptr<Responder> MakePhisonEmulator(const nlohmann::ordered_json& params) {
  Params p(params);
  auto responder = std::make_unique<PhisonEmulator>(p);
  // Finish follows construction, once all parameters are read.
  p.Finish();
  return responder;
}

}  // namespace zentrova::emulators
