#include "nvme/usb_bridges.h"

#include <gtest/gtest.h>

#include "core/text.h"
#include "support/machine.h"

namespace zentrova::nvme {
namespace {

// Only the NVMe bridges' own products get the vendor pass-through: the same
// makers' card readers and SATA bridges get no vendor NVMe command.
TEST(UsbBridges, KnownByVendorAndProduct) {
  const struct {
    const char* vid;
    const char* pid;
    std::optional<Bridge> bridge;
  } cases[] = {
      {"152D", "0583", Bridge::kJmicron},
      {"152d", "0586", Bridge::kJmicron},
      {"174C", "2362", Bridge::kAsmedia},
      {"0BDA", "9210", Bridge::kRealtek},
      {"0bda", "9220", Bridge::kRealtek},
      {"0BDA", "0158", std::nullopt},  // card reader
      {"152D", "0578", std::nullopt},  // SATA bridge
      {"", "", std::nullopt},
      {"174C", "", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(BridgeOf(c.vid, c.pid), c.bridge) << c.vid << ":" << c.pid;
}

// The JMicron pass-through against a bridge that answers the reference
// layout (12-byte CDBs, 24-bit lengths, a response block after the data):
// the command passes only when the response block carries the signature and
// a success status; otherwise the data, whatever it held, is not handed on.
TEST(UsbBridges, JmicronReadsTheResponseBlockAfterTheData) {
  const struct {
    const char* what;
    const char* response;  // the response block, or a refused response phase
    bool passes;
  } cases[] = {
      {"success", R"("data": { "size": 512, "at": { "0": "4E 56 4D 45", "20": "00 00 01 00" } })",
       true},
      {"Internal Error",
       R"("data": { "size": 512, "at": { "0": "4E 56 4D 45", "20": "00 00 0D 00" } })", false},
      {"no signature", R"("data": { "size": 512, "at": { "20": "00 00 01 00" } })", false},
      {"refused", R"("status": "check-condition")", false},
  };
  for (const auto& c : cases) {
    auto machine = testing::MachineFromText(std::string(R"({
      "drives": [ { "root": "W:\\", "device": "bridge" } ],
      "devices": { "bridge": { "scsi": [
        { "cdb": "A1 80 00 00 02 00 00 00 00 00 00 00", "direction": "out", "transfer": 512, "ok": true },
        { "cdb": "A1 82 00 00 10 00 00 00 00 00 00 00", "direction": "in", "transfer": 4096,
          "data": { "size": 4096, "at": { "24": "41 42 43" } } },
        { "cdb": "A1 8F 00 00 02 00 00 00 00 00 00 00", "direction": "in", "transfer": 512, )") +
                                            c.response + " } ] } } }");
    core::Transport transport(*machine);
    const platform::Handle h = machine->Open("\\\\.\\W:", platform::Access::kReadWrite);
    transport.SetHandle(h, 'W');
    platform::NvmeAdminCommand identify;
    identify.opcode = platform::kNvmeOpIdentify;
    identify.cdw[0] = platform::kCnsController;
    std::vector<std::uint8_t> data(4096, 0xEE);
    EXPECT_EQ(BridgeSender(transport, Bridge::kJmicron)(identify, data), c.passes) << c.what;
    EXPECT_EQ(data[24], c.passes ? 0x41 : 0x00) << c.what;

    std::vector<std::string> sent;
    for (const auto& record : machine->Commands()) sent.push_back(core::SpacedHex(record.cdb));
    EXPECT_EQ(sent, (std::vector<std::string>{"A1 80 00 00 02 00 00 00 00 00 00 00",
                                              "A1 82 00 00 10 00 00 00 00 00 00 00",
                                              "A1 8F 00 00 02 00 00 00 00 00 00 00"}))
        << c.what;
    machine->Close(h);
  }
}

}  // namespace
}  // namespace zentrova::nvme
