// Micov controller emulator: the condition-code block holding the device's
// VID and PID (low bytes first) and an ID, and one flash command per chip
// position whose answer spreads the flash ID over the even bytes. A chip
// position without flash does not answer.

#include "emulators/emulator_support.h"

namespace zentrova::emulators {
namespace {

constexpr std::size_t kChips = 4;

class MicovEmulator final : public Responder {
 public:
  explicit MicovEmulator(Params& p)
      : vid_(p.Number("vid", 0x1E3D, 0xFFFF)),
        pid_(p.Number("pid", 0x6025, 0xFFFF)),
        conditionId_(p.Hex("conditionId", "4D 49 43 56", 4)),
        flashIds_(p.FlashIds("flashIds", {"98 DE 94 93"}, kChips)) {}

  std::optional<Answer> Respond(const Request& r) override {
    if (Starts(r, 16, Direction::kIn, {0xD3}) && AllZeroFrom(r, 1)) {
      Bytes data(512, 0x00);
      Put(data, 4, conditionId_);
      Put(data, 0x10, LittleEndian16(vid_));
      Put(data, 0x20, LittleEndian16(pid_));
      return Data(data);
    }
    if (Starts(r, 16, Direction::kIn, {0xD6}) && r.command[1] < kChips &&
        IsFrom(r, 2, {0x90, 0x08, 0x00, 0x00, 0x01}) && AllZeroFrom(r, 7)) {
      const std::size_t chip = r.command[1];
      if (chip >= flashIds_.size()) return std::nullopt;
      Bytes data(8, 0x00);
      for (std::size_t i = 0; i < 4; ++i) data[2 * i] = flashIds_[chip][i];
      return Data(data);
    }
    if (Starts(r, 16, Direction::kIn, {0x00}) &&
        IsFrom(r, 1, {0x00, 0x00, 0x00, 0x00, 0x00, 0x01}) && AllZeroFrom(r, 7)) {
      return Ok();
    }
    return std::nullopt;
  }

 private:
  static bool IsFrom(const Request& r, std::size_t at, std::initializer_list<std::uint8_t> bytes) {
    return std::equal(bytes.begin(), bytes.end(), r.command.begin() + static_cast<long>(at));
  }
  static bool AllZeroFrom(const Request& r, std::size_t at) {
    for (std::size_t i = at; i < r.command.size(); ++i) {
      if (r.command[i] != 0) return false;
    }
    return true;
  }

  std::uint32_t vid_;
  std::uint32_t pid_;
  Bytes conditionId_;
  std::vector<Bytes> flashIds_;
};

}  // namespace

std::unique_ptr<Responder> MakeMicovEmulator(const nlohmann::ordered_json& params) {
  Params p(params);
  auto responder = std::make_unique<MicovEmulator>(p);
  p.Finish();
  return responder;
}

}  // namespace zentrova::emulators
