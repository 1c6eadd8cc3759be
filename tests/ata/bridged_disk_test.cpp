// What a SATA disk behind a USB bridge must answer to be taken for one,
// and the names of the common bridges.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ata/identify_data.h"

namespace zentrova::ata {
namespace {

// An IDENTIFY answer with a model, serial number and firmware, and the
// integrity word when `signed_`.
std::vector<std::uint8_t> Identify(const std::string& model, bool signed_ = true) {
  std::vector<std::uint8_t> bytes(512, 0);
  const auto put = [&bytes](std::size_t first, std::size_t last, std::string text) {
    text.resize(2 * (last - first + 1), ' ');
    for (std::size_t w = first; w <= last; ++w) {
      bytes[2 * w + 1] = static_cast<std::uint8_t>(text[2 * (w - first)]);
      bytes[2 * w] = static_cast<std::uint8_t>(text[2 * (w - first) + 1]);
    }
  };
  put(identify::kSerialFirst, identify::kSerialLast, "S3Z9NB0K512345A");
  put(identify::kFirmwareFirst, identify::kFirmwareLast, "RVT04B6Q");
  put(identify::kModelFirst, identify::kModelLast, model);
  if (signed_) {
    bytes[510] = identify::kIntegritySignature;
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < 511; ++i) sum += bytes[i];
    bytes[511] = static_cast<std::uint8_t>(-sum);
  }
  return bytes;
}

TEST(BridgedDisk, OnlyAnIdentifyBlockIsTakenForADisk) {
  std::vector<std::uint8_t> badSum = Identify("SATA SSD");
  badSum[511] ^= 1;
  std::vector<std::uint8_t> packet = Identify("SATA SSD", false);
  packet[1] = 0x85;  // general configuration of an ATAPI device
  std::vector<std::uint8_t> controlInSerial = Identify("SATA SSD", false);
  controlInSerial[2 * identify::kSerialFirst] = 0x07;
  std::vector<std::uint8_t> shortAnswer = Identify("SATA SSD", false);
  shortAnswer.pop_back();
  std::vector<std::uint8_t> highInFirmware = Identify("SATA SSD", false);
  highInFirmware[2 * identify::kFirmwareFirst] = 0xC8;
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool taken;
  } cases[] = {
      {"signed", Identify("SATA SSD 250GB"), true},
      {"unsigned", Identify("SATA SSD 250GB", false), true},
      {"checksum wrong", badSum, false},
      {"packet device", packet, false},
      {"blank model", Identify("", false), false},
      {"control byte", controlInSerial, false},
      {"byte above ASCII", highInFirmware, false},
      {"all zero", std::vector<std::uint8_t>(512, 0), false},
      {"short", shortAnswer, false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsIdentifyAnswer(c.bytes), c.taken) << c.what;
}

}  // namespace
}  // namespace zentrova::ata
