// Skymedi USB 3.0 controller emulator: the condition-code block holding the
// device's VID and PID (low byte first), the two model codes, and the flash
// ID block: an optional marker, then the flash ID of each chip position.

#include "emulators/emulator_support.h"

namespace zentrova::emulators {
namespace {

constexpr std::size_t kChips = 8;

Bytes Cdb10(std::uint8_t op) { return {op, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}; }

class SkymediUsb3Emulator final : public Responder {
 public:
  explicit SkymediUsb3Emulator(Params& p)
      : vid_(p.Number("vid", 0x1E3D, 0xFFFF)),
        pid_(p.Number("pid", 0x6221, 0xFFFF)),
        codeA_(p.Hex("codeA", "12 21", 2)),
        codeB_(p.Hex("codeB", "42 53", 2)),
        marker_(p.Hex("marker", "FF FF")),
        flashIds_(p.FlashIds("flashIds", {"98 DE 94 93", "98 DE 94 93"}, kChips)) {}

  std::optional<Answer> Respond(const Request& r) override {
    if (IsCdb(r, {0xD4, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00})) {
      Bytes data(512, 0x00);
      Put(data, 0x10, LittleEndian16(vid_));
      Put(data, 0x12, LittleEndian16(pid_));
      return Data(data);
    }
    if (IsCdb(r, Cdb10(0xCA))) return Data(Block(0, codeA_));
    if (IsCdb(r, Cdb10(0xCB))) return Data(Block(2, codeB_));
    if (IsCdb(r, Cdb10(0xC8))) {
      Bytes data = marker_;
      for (const Bytes& id : flashIds_) Put(data, data.size(), id);
      data.resize(512, 0x00);
      return Data(data);
    }
    return std::nullopt;
  }

 private:
  static Bytes Block(std::size_t at, const Bytes& code) {
    Bytes data(512, 0x00);
    Put(data, at, code);
    return data;
  }

  std::uint32_t vid_;
  std::uint32_t pid_;
  Bytes codeA_;
  Bytes codeB_;
  Bytes marker_;
  std::vector<Bytes> flashIds_;
};

}  // namespace

std::unique_ptr<Responder> MakeSkymediUsb3Emulator(const nlohmann::ordered_json& params) {
  Params p(params);
  auto responder = std::make_unique<SkymediUsb3Emulator>(p);
  p.Finish();
  return responder;
}

}  // namespace zentrova::emulators
