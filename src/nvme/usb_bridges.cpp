/*
 * Carries NVMe admin commands through the vendor SCSI commands of three USB bridge families,
 * chosen by USB vendor and product ID. BridgeSender returns an AdminSender that dispatches on the
 * bridge to SendJmicron, SendAsmedia or SendRealtek. Each of these builds its command bytes and
 * sends them through SendVendor, which sets up the transport's single SCSI request and buffer. The
 * kJmicron path takes three vendor commands per admin command and checks a response block; the
 * other two send one data-in command and accept only Identify and Get Log Page. The transport is
 * held by reference and must outlive the sender.
 */
#include "nvme/usb_bridges.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "core/text.h"
#include "platform/byte_order.h"
#include "platform/request_codec.h"

namespace zentrova::nvme {

namespace cdb = bridge_cdb;

namespace {

using Cdb = std::vector<std::uint8_t>;

// Sends one vendor command with the bridge time-out; true when the request
// succeeded with a good status. Data-in lands in `data`.
bool SendVendor(core::Transport& transport, const Cdb& bytes, core::Direction direction,
                std::span<const std::uint8_t> out, std::span<std::uint8_t> in) {
  // A transfer without data passes empty spans, so the kNone direction gets length 0 through
  // out.size().
  const std::size_t length = direction == core::Direction::kIn ? in.size() : out.size();
  // Data moves through the transport's own buffer, so a longer transfer is refused before anything
  // is sent.
  if (length > transport.buffer().size()) return false;
  core::ScsiRequest& request = transport.scsi();
  // Every call reuses the transport's one request, so it is set up afresh before the fields below
  // are written.
  request.SetUp();
  platform::WriteLe32(request.bytes(), platform::scsi_block::kTimeOutValue, kBridgeTimeoutSeconds);
  request.SetCdbLength(static_cast<std::uint8_t>(bytes.size()));
  request.SetDirection(direction);
  request.SetTransferLength(static_cast<std::uint32_t>(length));
  request.SetCdb(bytes);
  // Zeroing the buffer first keeps bytes of an earlier transfer out of this command's data-out and
  // out of a short data-in.
  transport.Fill(0);
  if (direction == core::Direction::kOut)
    std::copy(out.begin(), out.end(), transport.buffer().begin());
  if (!transport.SendScsi()) return false;
  // The transfer can go through while the SCSI status reports a check condition or another
  // failure. Only a good status lets data be copied out.
  if (platform::ReadScsiOutcome(request.bytes()).scsiStatus != platform::scsi_block::kStatusGood) {
    return false;
  }
  if (direction == core::Direction::kIn) {
    std::copy_n(transport.buffer().begin(), in.size(), in.begin());
  }
  return true;
}

Cdb JmicronPhase(cdb::JmicronProtocol protocol, std::size_t length) {
  const auto bytes = cdb::JmicronCdb(protocol, static_cast<std::uint32_t>(length));
  return Cdb(bytes.begin(), bytes.end());
}

// Reads the response block of a JMicron pass-through: true when it carries
// the signature and the drive's completion reports success.
bool JmicronSucceeded(core::Transport& transport) {
  std::vector<std::uint8_t> block(cdb::kJmicronBlockBytes, 0);
  if (!SendVendor(transport, JmicronPhase(cdb::JmicronProtocol::kResponse, block.size()),
                  core::Direction::kIn, {}, block)) {
    return false;
  }
  // The signature is checked before the completion, so a block of zeros or garbage fails even when
  // its status bytes read 0.
  if (platform::ReadLe32(block, cdb::kJmicronSignatureAt) != cdb::kJmicronSignature) return false;
  return platform::ReadCompletionEntry(std::span(block).subspan(cdb::kJmicronCompletionAt))
             .status == 0;
}

std::vector<std::uint8_t> JmicronCommandBlock(const platform::NvmeAdminCommand& command) {
  std::vector<std::uint8_t> block(cdb::kJmicronBlockBytes, 0);
  platform::WriteLe32(block, cdb::kJmicronSignatureAt, cdb::kJmicronSignature);
  // The bridge addresses the drive's only namespace.
  const auto entry = platform::SubmissionEntry(command, command.handleNamespace ? 1 : command.nsid);
  std::copy(entry.begin(), entry.end(), block.begin() + cdb::kJmicronEntryAt);
  return block;
}

// The command block out, the data in (or no data phase), then the response
// block in: the command passed only when the drive completed it with
// success. The data of a failed command is cleared, never handed on.
bool SendJmicron(core::Transport& transport, const platform::NvmeAdminCommand& command,
                 std::span<std::uint8_t> data) {
  using Protocol = cdb::JmicronProtocol;
  // Data larger than one pass-through transfer can carry is refused before any phase is sent.
  if (data.size() > cdb::kJmicronMaxLength) return false;
  const auto block = JmicronCommandBlock(command);
  if (!SendVendor(transport, JmicronPhase(Protocol::kCommand, block.size()), core::Direction::kOut,
                  block, {})) {
    return false;
  }
  // Empty data selects the non-data protocol with length 0, instead of a data-in of zero bytes.
  const bool sent = data.empty()
                        ? SendVendor(transport, JmicronPhase(Protocol::kNonData, 0),
                                     core::Direction::kNone, {}, {})
                        : SendVendor(transport, JmicronPhase(Protocol::kDataIn, data.size()),
                                     core::Direction::kIn, {}, data);
  if (!sent) return false;
  if (JmicronSucceeded(transport)) return true;
  std::fill(data.begin(), data.end(), std::uint8_t{0});
  return false;
}

bool PassesAsIs(const platform::NvmeAdminCommand& command) {
  return command.opcode == platform::kNvmeOpIdentify ||
         command.opcode == platform::kNvmeOpGetLogPage;
}

bool SendAsmedia(core::Transport& transport, const platform::NvmeAdminCommand& command,
                 std::span<std::uint8_t> data) {
  if (!PassesAsIs(command)) return false;
  Cdb bytes(cdb::kLongCdbLength, 0);
  bytes[0] = cdb::kAsmediaOpcode;
  bytes[cdb::kAsmediaNvmeOpcode] = command.opcode;
  bytes[cdb::kAsmediaCdw10Low] = static_cast<std::uint8_t>(command.cdw[0]);
  // Example: CDW10 0x12345678 puts 0x78 at the low byte, 0x12 at the top byte and 0x34 at the
  // upper byte; bits 15:8 (0x56) are not carried.
  bytes[cdb::kAsmediaCdw10Top] = static_cast<std::uint8_t>(command.cdw[0] >> 24);
  bytes[cdb::kAsmediaCdw10Upper] = static_cast<std::uint8_t>(command.cdw[0] >> 16);
  return SendVendor(transport, bytes, core::Direction::kIn, {}, data);
}

bool SendRealtek(core::Transport& transport, const platform::NvmeAdminCommand& command,
                 std::span<std::uint8_t> data) {
  if (!PassesAsIs(command)) return false;
  Cdb bytes(cdb::kLongCdbLength, 0);
  bytes[0] = cdb::kRealtekOpcode;
  // The data length goes little-endian into two bytes: 512 gives 0x00 and 0x02, and 4096 gives
  // 0x00 and 0x10.
  bytes[cdb::kRealtekLengthLow] = static_cast<std::uint8_t>(data.size());
  bytes[cdb::kRealtekLengthHigh] = static_cast<std::uint8_t>(data.size() >> 8);
  bytes[cdb::kRealtekNvmeOpcode] = command.opcode;
  // Only bits 7:0 of CDW10 are carried, so the amount read comes from the length bytes above.
  bytes[cdb::kRealtekCdw10Low] = static_cast<std::uint8_t>(command.cdw[0]);
  return SendVendor(transport, bytes, core::Direction::kIn, {}, data);
}

}  // namespace

std::optional<Bridge> BridgeOf(std::string_view vidText, std::string_view pidText) {
  struct Product {
    std::string_view vid;
    std::string_view pid;
    Bridge bridge;
  };
  constexpr std::array<Product, 8> kProducts{{{"152D", "0583", Bridge::kJmicron},
                                              {"152D", "0586", Bridge::kJmicron},
                                              {"152D", "0581", Bridge::kJmicron},
                                              {"174C", "2362", Bridge::kAsmedia},
                                              {"174C", "2364", Bridge::kAsmedia},
                                              {"0BDA", "9210", Bridge::kRealtek},
                                              {"0BDA", "9220", Bridge::kRealtek},
                                              {"0BDA", "9201", Bridge::kRealtek}}};
  const auto upper = [](std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
  };
  // Both IDs are upper-cased and then compared exactly: "152d" matches "152D", but a prefix,
  // blanks or a different length never match.
  const std::string vid = upper(vidText), pid = upper(pidText);
  for (const Product& p : kProducts) {
    if (vid == p.vid && pid == p.pid) return p.bridge;
  }
  return std::nullopt;
}

std::string BridgeName(Bridge bridge) {
  switch (bridge) {
    case Bridge::kJmicron:
      return "JMicron JMS58x";
    case Bridge::kAsmedia:
      return "ASMedia ASM236x";
    case Bridge::kRealtek:
      return "Realtek RTL9210";
  }
  // Reached only for a value outside the three enumerators.
  return {};
}

AdminSender BridgeSender(core::Transport& transport, Bridge bridge) {
  return [&transport, bridge](const platform::NvmeAdminCommand& command,
                              std::span<std::uint8_t> data) {
    switch (bridge) {
      case Bridge::kJmicron:
        return SendJmicron(transport, command, data);
      case Bridge::kAsmedia:
        return SendAsmedia(transport, command, data);
      case Bridge::kRealtek:
        return SendRealtek(transport, command, data);
    }
    // Reached only for a Bridge value outside the three enumerators, and then the command is not
    // sent.
    return false;
  };
}

}  // namespace zentrova::nvme
