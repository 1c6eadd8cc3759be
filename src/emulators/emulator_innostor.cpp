// Innostor controller emulator: the tagged vendor inquiry naming the chip,
// the program download (EXEC) that makes the controller answer the NAND
// command with the flash IDs, the housekeeping commands, the standard
// READ CAPACITY, READ and START STOP UNIT, and the firmware version.
//
// Families differ in the EXEC form they take (IS902C: 0x20 with 8192
// bytes; IS916: 0x40 with 16384; IS902E: 0x20 with 16384), the NAND form
// that answers (IS902C: 08, the others: 04) and where the flash IDs stand
// in that answer (IS902C 19, IS916 7, IS902E 11). The NAND answer gives
// the chip count in byte 0 and each chip position's ID twice in a row.

#include <algorithm>
#include <string_view>

#include "emulators/emulator_support.h"

namespace zentrova::emulators {
namespace {

constexpr std::size_t kChips = 8;

struct Family {
  std::string_view name;
  std::uint8_t execSize;       // CDB byte 8 of its EXEC
  std::uint32_t execTransfer;  // bytes of its EXEC
  std::uint8_t nandMode;       // CDB byte 10 of its NAND command
  std::size_t idOffset;        // first flash ID in the NAND answer
  std::string_view model;      // default model text after "Innostor "
};
constexpr Family kFamilies[] = {
    {"IS902C", 0x20, 8192, 0x08, 19, "IS902\x1A"},
    {"IS916", 0x40, 16384, 0x04, 7, "IS916A"},
    {"IS902E", 0x20, 16384, 0x04, 11, "IS902E"},
};

const Family& FamilyNamed(const std::string& name) {
  for (const Family& f : kFamilies) {
    if (f.name == name) return f;
  }
  return kFamilies[0];
}

// A 16-byte vendor CDB: FC, `op`, and the four-letter tag in bytes 12-15.
bool IsTagged(const Request& r, std::uint8_t op, std::string_view tag) {
  return r.kind == CommandKind::kScsi && r.command.size() == 16 && r.command[0] == 0xFC &&
         r.command[1] == op && std::equal(tag.begin(), tag.end(), r.command.begin() + 12);
}

class InnostorEmulator final : public Responder {
 public:
  explicit InnostorEmulator(Params& p)
      : family_(FamilyNamed(p.Choice("family", "IS916", {"IS902C", "IS916", "IS902E"}))),
        chipByte_(static_cast<std::uint8_t>(p.Number("chipByte", 0x05, 0xFF))),
        model_(p.Text("model", family_.model, 16)),
        flashIds_(p.FlashIds("flashIds", {"AD DE 14 A7"}, kChips)),
        firmware_(p.Hex("firmware", "01 02 03 04", 4)) {}

  std::optional<Answer> Respond(const Request& r) override {
    if (IsTagged(r, 0x00, "INQU")) return Data(Inquiry());
    if (IsTagged(r, 0x03, "TEPF") || IsTagged(r, 0x06, "LEDC")) return Ok();
    if (IsTagged(r, 0x02, "EXEC") && r.direction == Direction::kOut) {
      programLoaded_ = r.command[8] == family_.execSize && r.transfer == family_.execTransfer;
      return Ok();
    }
    if (IsTagged(r, 0x04, "NAND") && r.command[10] == family_.nandMode && programLoaded_) {
      return Data(NandAnswer());
    }
    if (IsTagged(r, 0x04, "NFTL")) {
      Bytes data = firmware_;
      data.resize(16, 0x00);
      return Data(data);
    }
    if (IsCdb(r, {0x25, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00})) {
      return Data({0x00, 0xEF, 0xFF, 0xFF, 0x00, 0x00, 0x02, 0x00});  // last block, 512 bytes
    }
    if (IsCdb(r, {0x28, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00})) {
      return Data(Bytes(512, 0x00));
    }
    if (IsCdb(r, {0x1B, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                  0x00, 0x00, 0x00})) {
      return Ok();
    }
    return std::nullopt;
  }

 private:
  Bytes Inquiry() const {
    Bytes data(128, 0x00);
    data[0] = chipByte_;
    PutText(data, 8, "Innostor " + model_);
    data.resize(128);
    return data;
  }

  Bytes NandAnswer() const {
    Bytes data(512, 0x00);
    data[0] = static_cast<std::uint8_t>(flashIds_.size());
    for (std::size_t i = 0; i < flashIds_.size(); ++i) {
      Put(data, family_.idOffset + 8 * i, flashIds_[i]);
      Put(data, family_.idOffset + 8 * i + 4, flashIds_[i]);
    }
    return data;
  }

  const Family& family_;
  std::uint8_t chipByte_;
  std::string model_;
  std::vector<Bytes> flashIds_;
  Bytes firmware_;
  bool programLoaded_ = false;
};

}  // namespace

std::unique_ptr<Responder> MakeInnostorEmulator(const nlohmann::ordered_json& params) {
  Params p(params);
  auto responder = std::make_unique<InnostorEmulator>(p);
  p.Finish();
  return responder;
}

}  // namespace zentrova::emulators
