// SSS controller emulator: INQUIRY data naming "SDS", the chip code, and a
// flash ID that the controller gives only after a 4096-byte program has
// been downloaded into it.

#include <algorithm>

#include "emulators/emulator_support.h"

namespace zentrova::emulators {
namespace {

// A 12-byte vendor CDB: 0xFF, the operation, one argument byte, then zeros; IsCdb needs every byte
// and the length to match.
Bytes Vendor12(std::uint8_t op, std::uint8_t arg) {
  return {0xFF, op, arg, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
}

constexpr std::uint32_t kProgramSize = 4096;

class SssEmulator final : public Responder {
 public:
  explicit SssEmulator(Params& p)
      : inquiry_(StandardInquiry(p.Text("vendor", "SDS", 8),
                                 p.Text("product", "USB Flash Disk", 16),
                                 p.Text("revision", "1.00", 4))),
        chipCode_(static_cast<std::uint8_t>(p.Number("chipCode", 0xB2, 0xFF))),
        flashId_(p.Hex("flashId", "98 DE 94 93", 4)) {}

  std::optional<Answer> Respond(const Request& r) override {
    // INQUIRY is matched by hand so that any allocation length and any later bytes are accepted,
    // as long as the CDB has at least 6 bytes, EVPD is 0 and data flows in.
    if (r.kind == CommandKind::kScsi && r.command.size() >= 6 && r.command[0] == 0x12 &&
        r.command[1] == 0x00 && r.direction == Direction::kIn) {
      Bytes data = inquiry_;
      // The 36-byte data is cut or zero-padded to the allocation length, capped at 0x38: a length
      // of 0xFF gives 56 bytes, the last 20 of them zero.
      data.resize(std::min<std::size_t>(0x38, r.command[4]), 0x00);
      return Data(data);
    }
    if (IsCdb(r, Vendor12(0x02, 0x00))) {
      Bytes data(16, 0x00);
      data[0] = chipCode_;
      return Data(data);
    }
    if (IsCdb(r, Vendor12(0x50, 0x00)) && r.direction == Direction::kOut &&
        r.transfer == kProgramSize) {
      // Nothing shown clears this flag, so after one 4096-byte download the flash ID stays
      // readable; a download of any other length is declined.
      programLoaded_ = true;
      return Ok();
    }
    // Before the download this request matches nothing below and is declined.
    if (IsCdb(r, Vendor12(0x03, 0x68)) && programLoaded_) {
      Bytes data(512, 0x00);
      Put(data, 1, flashId_);
      return Data(data);
    }
    if (IsCdb(r, Vendor12(0x2B, 0x00)) || IsCdb(r, Vendor12(0x1D, 0x00))) return Ok();
    return std::nullopt;
  }

 private:
  Bytes inquiry_;
  std::uint8_t chipCode_;
  Bytes flashId_;
  bool programLoaded_ = false;
};

}  // namespace

std::unique_ptr<Responder> MakeSssEmulator(const nlohmann::ordered_json& params) {
  Params p(params);
  auto responder = std::make_unique<SssEmulator>(p);
  p.Finish();
  return responder;
}

}  // namespace zentrova::emulators
