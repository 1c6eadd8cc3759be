// iCreate controller emulator: INQUIRY data with vendor "iCreate" and the
// flash ID block (position 0 at byte 0, the other chip positions from
// byte 8).

#include <algorithm>

#include "emulators/emulator_support.h"

namespace zentrova::emulators {
namespace {

// Chip positions the flash ID block holds; it is passed to FlashIds as the limit.
constexpr std::size_t kChips = 8;

class ICreateEmulator final : public Responder {
 public:
  explicit ICreateEmulator(Params& p)
      : inquiry_(StandardInquiry(p.Text("vendor", "iCreate", 8),
                                 p.Text("product", "USB Flash Disk", 16),
                                 p.Text("revision", "1.00", 4))),
        flashIds_(p.FlashIds("flashIds", {"98 DE 94 93"}, kChips)) {}

  std::optional<Answer> Respond(const Request& r) override {
    if (Starts(r, 6, Direction::kIn, {0x12, 0x00})) {
      Bytes data = inquiry_;
      // Byte 4 of the CDB sets the answer length, capped at 0x4F, so the stored inquiry is
      // truncated or zero-padded: 0x24 gives 36 bytes, and 0xFF gives 79.
      data.resize(std::min<std::size_t>(0x4F, r.command[4]), 0x00);
      return Data(data);
    }
    // Only this exact twelve-byte CDB reads the flash ID block.
    if (IsCdb(r, {0xC2, 0x01, 0x90, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x69, 0xBA})) {
      Bytes data(128, 0x00);
      for (std::size_t i = 0; i < flashIds_.size(); ++i) {
        // Position 0 sits at byte 0 and position i at 8 + 4(i-1), so position 1 is at 8, position
        // 2 at 12 and position 7 at 32. Bytes 4 to 7 stay zero.
        Put(data, i == 0 ? 0 : 8 + 4 * (i - 1), flashIds_[i]);
      }
      return Data(data);
    }
    // Other requests are declined.
    return std::nullopt;
  }

 private:
  Bytes inquiry_;
  std::vector<Bytes> flashIds_;
};

}  // namespace

std::unique_ptr<Responder> MakeICreateEmulator(const nlohmann::ordered_json& params) {
  Params p(params);
  auto responder = std::make_unique<ICreateEmulator>(p);
  // Finish comes only after the constructor has read every parameter through p.
  p.Finish();
  return responder;
}

}  // namespace zentrova::emulators
