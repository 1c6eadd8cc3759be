// ITE controller emulator: INQUIRY data with vendor "ITE" and the model,
// the flash ID block of four chip positions, and the mass-production text
// read from the address that the information-address command gives.

#include <algorithm>

#include "emulators/emulator_support.h"

namespace zentrova::emulators {
namespace {

// The flash block always has four slots, whether or not IDs are configured for them.
constexpr std::size_t kChips = 4;
// Slots start eight bytes apart, at bytes 0, 8, 16 and 24 of the 64-byte block.
constexpr std::size_t kSlotStride = 8;
constexpr std::size_t kInfoText = 0x1000;

class IteEmulator final : public Responder {
 public:
  explicit IteEmulator(Params& p)
      : inquiry_(StandardInquiry(p.Text("vendor", "ITE", 8),
                                 p.Text("product", "USB Flash Disk", 16),
                                 p.Text("revision", "1.00", 4))),
        model_(p.Text("model", "1167BB", 8)),
        flashIds_(p.FlashIds("flashIds", {"98 DE 94 93"}, kChips)),
        address_(p.Hex("infoAddress", "00 00 10 00", 4)),
        mpVersion_(p.Text("mpVersion", "1.21.0.0", 64)),
        mpDate_(p.Text("mpDate", "2011-05-06 10:20:00", 64)) {}

  std::optional<Answer> Respond(const Request& r) override {
    if (Starts(r, 6, Direction::kIn, {0x12, 0x00})) {
      Bytes data = inquiry_;
      // The inquiry is grown to 0x40 bytes before the model text goes in at 0x2C.
      data.resize(0x40, 0x00);
      PutText(data, 0x2C, model_);
      // The answer is then cut to CDB byte 4 and never lengthened: 0x24 gives 36 bytes and drops
      // the model, while 0xFF returns all 0x40.
      data.resize(std::min<std::size_t>(data.size(), r.command[4]));
      return Data(data);
    }
    if (IsCdb(r, {0xFD, 0x80, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x05})) return Data(FlashBlock());
    if (IsCdb(r, {0xFD, 0x01, 0x00, 0x00, 0x00, 0x00, 0x88, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                  0x00, 0x00, 0x00})) {
      // The information-address answer carries address_ at 0x30. The info-text read below matches
      // its CDB against the same address_.
      Bytes data(64, 0x00);
      Put(data, 0x30, address_);
      return Data(data);
    }
    // The read is accepted only when the CDB bytes from byte 2 equal address_ (default 00 00 10
    // 00) and bytes 6 onward match the fixed tail, so changing infoAddress changes both commands
    // together.
    if (Starts(r, 16, Direction::kIn, {0xFD, 0x01}) &&
        std::equal(address_.begin(), address_.end(), r.command.begin() + 2) &&
        IsTail(r, {0x28, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00})) {
      Bytes data(kInfoText, 0x00);
      PutText(data, kInfoText,
              "MPTool Version : " + mpVersion_ + "  FlashDB : 2011.05  Date : " + mpDate_ +
                  "  FW Ver : 1.0");
      return Data(data);
    }
    // Any other request is declined.
    return std::nullopt;
  }

 private:
  // CDB bytes 6 to 15.
  static bool IsTail(const Request& r, std::initializer_list<std::uint8_t> tail) {
    // Compares only as many bytes as tail holds. The one caller passes ten, ending at byte 15 of a
    // CDB that Starts has already checked to be 16 bytes long.
    return std::equal(tail.begin(), tail.end(), r.command.begin() + 6);
  }

  // A position without a configured ID gets FF FF FF FF. With one default ID, the block holds 98
  // DE 94 93 at 0, FF bytes at 8, 16 and 24, and zeros elsewhere.
  Bytes FlashBlock() const {
    Bytes block(64, 0x00);
    for (std::size_t i = 0; i < kChips; ++i) {
      Put(block, kSlotStride * i,
          i < flashIds_.size() ? flashIds_[i] : Bytes{0xFF, 0xFF, 0xFF, 0xFF});
    }
    return block;
  }

  Bytes inquiry_;
  std::string model_;
  std::vector<Bytes> flashIds_;
  Bytes address_;
  std::string mpVersion_;
  std::string mpDate_;
};

}  // namespace

std::unique_ptr<Responder> MakeIteEmulator(const nlohmann::ordered_json& params) {
  Params p(params);
  auto responder = std::make_unique<IteEmulator>(p);
  // Finish is called only after every parameter has been read.
  p.Finish();
  return responder;
}

}  // namespace zentrova::emulators
