// Chipsbank controller emulator: the 128-byte information block in one of
// its four forms (the "ChipsBan" maker text, "ChipsBnk" with the block
// behind a second command, the device's VID and PID, or an echo of the
// device's product and revision strings), and the flash ID.

#include "emulators/emulator_support.h"

namespace zentrova::emulators {
namespace {

constexpr std::size_t kChips = 25;  // position 0 at byte 0, the others from 0x20
constexpr std::size_t kIdentityAt = 0x40;

class ChipsbankEmulator final : public Responder {
 public:
  explicit ChipsbankEmulator(Params& p)
      : form_(p.Choice("form", "ChipsBan", {"ChipsBan", "ChipsBnk", "ids", "echo"})),
        vid_(p.Number("vid", 0x1E3D, 0xFFFF)),
        pid_(p.Number("pid", 0x2093, 0xFFFF)),
        product_(p.Text("product", "USB DISK", 32)),
        revision_(p.Text("revision", "PMAP", 16)),
        model_(p.Text("model", "2090", 7)),
        date_(p.TextOfLength("date", "20120517", 8)),
        flashIds_(p.FlashIds("flashIds", {"98 DE 94 93"}, kChips)) {}

  std::optional<Answer> Respond(const Request& r) override {
    if (IsCdb(r, {0xE3, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00})) {
      return Data(ConditionBlock());
    }
    if (IsCdb(r, {0xEA, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                  0x00, 0x00, 0xE3}) &&
        form_ == "ChipsBnk") {
      return Data(InformationBlock("ChipsBank"));
    }
    if (IsCdb(r, {0xE6, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00})) {
      return Data(FlashBlock());
    }
    return std::nullopt;
  }

 private:
  // Maker text, model characters from byte 9, and the date digits.
  Bytes InformationBlock(std::string_view maker) const {
    Bytes block(128, 0x00);
    PutText(block, 0, maker);
    PutText(block, 9, model_);
    PutText(block, 0x10, date_.substr(0, 4));
    PutText(block, 0x16, date_.substr(4, 2));
    PutText(block, 0x1A, date_.substr(6, 2));
    return block;
  }

  Bytes ConditionBlock() const {
    if (form_ == "ChipsBan") return InformationBlock("ChipsBank");
    if (form_ == "ChipsBnk") {
      Bytes block(128, 0x00);
      PutText(block, 0, "CBM USB ");
      PutText(block, 8, "ChipsBnk");
      return block;
    }
    Bytes block = InformationBlock("");
    if (form_ == "ids") {
      Put(block, kIdentityAt, LittleEndian16(vid_));
      Put(block, kIdentityAt + 4, LittleEndian16(pid_));
    } else {
      PutText(block, kIdentityAt, product_ + " " + revision_);
      block.resize(128);
    }
    return block;
  }

  Bytes FlashBlock() const {
    Bytes block(128, 0xFF);
    for (std::size_t i = 0; i < flashIds_.size(); ++i) {
      Put(block, i == 0 ? 0 : 0x20 + 4 * (i - 1), flashIds_[i]);
    }
    return block;
  }

  std::string form_;
  std::uint32_t vid_;
  std::uint32_t pid_;
  std::string product_;
  std::string revision_;
  std::string model_;
  std::string date_;
  std::vector<Bytes> flashIds_;
};

}  // namespace

std::unique_ptr<Responder> MakeChipsbankEmulator(const nlohmann::ordered_json& params) {
  Params p(params);
  auto responder = std::make_unique<ChipsbankEmulator>(p);
  p.Finish();
  return responder;
}

}  // namespace zentrova::emulators
