// Skymedi (USB 2.0) controller emulator: the condition-code block holding
// the device's VID and PID (high byte first), the model code and the flash
// ID block.

#include "emulators/emulator_support.h"

namespace zentrova::emulators {
namespace {

// Byte offsets of the four chip positions in the flash block. They are unevenly spaced, at 6, 10
// and 8 bytes apart.
constexpr std::size_t kChipOffsets[] = {0, 6, 16, 24};
// The chip count follows this table, so adding an offset raises the limit given to FlashIds.
constexpr std::size_t kChips = std::size(kChipOffsets);

class SkymediEmulator final : public Responder {
 public:
  explicit SkymediEmulator(Params& p)
      : vid_(p.Number("vid", 0x1E3D, 0xFFFF)),
        pid_(p.Number("pid", 0x6025, 0xFFFF)),
        modelCode_(p.Hex("modelCode", "28 06 02 00", 4)),
        flashIds_(p.FlashIds("flashIds", {"98 DE 94 93"}, kChips)) {}

  std::optional<Answer> Respond(const Request& r) override {
    if (IsCdb(r, {0xC0, 0x00, 0x00, 0x86, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00})) {
      Bytes data(512, 0x00);
      // The VID and PID go high byte first, unlike the low-first blocks of other emulators:
      // defaults 0x1E3D and 0x6025 give 1E 3D at 0x10 and 60 25 at 0x12.
      Put(data, 0x10, BigEndian16(vid_));
      Put(data, 0x12, BigEndian16(pid_));
      return Data(data);
    }
    if (IsCdb(r, {0xCA, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00})) {
      Bytes data(512, 0x00);
      // The model code goes at the start of an otherwise zero 512-byte block.
      Put(data, 0, modelCode_);
      return Data(data);
    }
    if (IsCdb(r, {0xC8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00})) {
      Bytes data(512, 0x00);
      // Position i lands at kChipOffsets[i]. With IDs for positions 0 and 1 they sit at bytes 0
      // and 6, and the other slots stay zero.
      for (std::size_t i = 0; i < flashIds_.size(); ++i) Put(data, kChipOffsets[i], flashIds_[i]);
      return Data(data);
    }
    // Any other CDB is declined.
    return std::nullopt;
  }

 private:
  std::uint32_t vid_;
  std::uint32_t pid_;
  Bytes modelCode_;
  std::vector<Bytes> flashIds_;
};

}  // namespace

std::unique_ptr<Responder> MakeSkymediEmulator(const nlohmann::ordered_json& params) {
  Params p(params);
  auto responder = std::make_unique<SkymediEmulator>(p);
  // Finish runs after the constructor has read the parameters.
  p.Finish();
  return responder;
}

}  // namespace zentrova::emulators
