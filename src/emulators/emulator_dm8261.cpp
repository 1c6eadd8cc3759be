// DM8261 controller emulator: a vendor inquiry naming the chip, a block
// holding the device's VID and PID side by side (low bytes first), and the
// flash ID.

#include "emulators/emulator_support.h"

namespace zentrova::emulators {
namespace {

// Builds a 16-byte CDB that is zero except bytes 0, 1, 3 and 4, so the three requests below differ
// only in those places; for example, Cdb16(0xA1, 0x01, 0x02, 0x00) gives A1 01 00 02 00 followed
// by eleven zeros.
Bytes Cdb16(std::uint8_t op, std::uint8_t b1, std::uint8_t b3, std::uint8_t b4) {
  Bytes cdb(16, 0x00);
  cdb[0] = op;
  cdb[1] = b1;
  cdb[3] = b3;
  cdb[4] = b4;
  return cdb;
}

class Dm8261Emulator final : public Responder {
 public:
  explicit Dm8261Emulator(Params& p)
      : shows_(p.Choice("shows", "both", {"both", "name", "ids"})),
        vid_(p.Number("vid", 0x1E3D, 0xFFFF)),
        pid_(p.Number("pid", 0x8261, 0xFFFF)),
        flashId_(p.Hex("flashId", "98 DE 94 93", 4)) {}

  std::optional<Answer> Respond(const Request& r) override {
    if (IsCdb(r, Cdb16(0xA1, 0x00, 0x00, 0x24))) {
      // Only "ids" drops the chip name, leaving "USB Disk"; "both" and "name" keep "DM8261 USB
      // Disk".
      const bool named = shows_ != "ids";
      return Data(StandardInquiry("DM", named ? "DM8261 USB Disk" : "USB Disk", "1.00"));
    }
    if (IsCdb(r, Cdb16(0xA1, 0x01, 0x02, 0x00))) {
      Bytes data(512, 0x00);
      // With "name" the block stays all zeros. Otherwise the defaults put 3D 1E at 0x20 and 61 82
      // at 0x22.
      if (shows_ != "name") {
        Put(data, 0x20, LittleEndian16(vid_));
        Put(data, 0x22, LittleEndian16(pid_));
      }
      return Data(data);
    }
    if (IsCdb(r, Cdb16(0xA5, 0x00, 0x00, 0x00))) {
      Bytes data = flashId_;
      // The answer is always eight bytes, zero-filled after the ID.
      data.resize(8, 0x00);
      return Data(data);
    }
    // Any other CDB gets no answer from this emulator.
    return std::nullopt;
  }

 private:
  std::string shows_;
  std::uint32_t vid_;
  std::uint32_t pid_;
  Bytes flashId_;
};

}  // namespace

std::unique_ptr<Responder> MakeDm8261Emulator(const nlohmann::ordered_json& params) {
  Params p(params);
  auto responder = std::make_unique<Dm8261Emulator>(p);
  // Finish runs only after the constructor has taken all its parameters from p.
  p.Finish();
  return responder;
}

}  // namespace zentrova::emulators
