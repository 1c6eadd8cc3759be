// USBest controller emulator: INQUIRY data with "Ut" and the model after
// the standard 36 bytes, the flash ID and the mass-production block.

#include "emulators/emulator_support.h"

namespace zentrova::emulators {
namespace {

class UsbestEmulator final : public Responder {
 public:
  explicit UsbestEmulator(Params& p)
      : inquiry_(StandardInquiry(p.Text("vendor", "USBest", 8),
                                 p.Text("product", "USB Flash Disk", 16),
                                 p.Text("revision", "1.00", 4))),
        model_(p.Text("model", "165A1", 6)),
        flashId_(p.Hex("flashId", "98 DE 94 93", 4)),
        mpDate_(p.Hex("mpDate", "0B 0A 1F", 3)),
        mpVersion_(p.Hex("mpVersion", "01 02 03 04", 4)) {}

  std::optional<Answer> Respond(const Request& r) override {
    // Starts accepts any 6-byte data-in CDB beginning 12 00, whatever the allocation length in
    // byte 4.
    if (Starts(r, 6, Direction::kIn, {0x12, 0x00})) {
      Bytes data = inquiry_;
      // The reply grows to 64 bytes with zeros past the 36 standard ones; "Ut" goes at 0x24 and
      // the model, at most 6 characters, at 0x29 to 0x2E.
      data.resize(0x40, 0x00);
      PutText(data, 0x24, "Ut");
      PutText(data, 0x29, model_);
      // Then it is cut to the allocation length: 0x24 returns only the standard 36 bytes, 0xFF all
      // 64.
      data.resize(std::min<std::size_t>(data.size(), r.command[4]));
      return Data(data);
    }
    if (IsCdb(r, {0xFD, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00})) {
      Bytes data = flashId_;
      // The answer is the 4 ID bytes plus one zero byte.
      data.push_back(0x00);
      return Data(data);
    }
    if (IsCdb(r, {0xF8, 0x02, 0x00, 0x00, 0x04, 0x03, 0x00, 0x00, 0x01, 0x00})) {
      Bytes block(4096, 0x00);
      // The date fills 0x0F to 0x11 and the version follows directly at 0x12 to 0x15 in a
      // 4096-byte zero block.
      Put(block, 0x0F, mpDate_);
      Put(block, 0x12, mpVersion_);
      return Data(block);
    }
    return std::nullopt;
  }

 private:
  Bytes inquiry_;
  std::string model_;
  Bytes flashId_;
  Bytes mpDate_;
  Bytes mpVersion_;
};

}  // namespace

std::unique_ptr<Responder> MakeUsbestEmulator(const nlohmann::ordered_json& params) {
  Params p(params);
  auto responder = std::make_unique<UsbestEmulator>(p);
  p.Finish();
  return responder;
}

}  // namespace zentrova::emulators
