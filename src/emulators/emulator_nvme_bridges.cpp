// USB enclosures with an NVMe drive: the vendor pass-through of the JMicron
// JMS58x, ASMedia ASM236x and Realtek RTL9210 bridge families, in front of
// a drive model (nvme_drive_model.h, the same parameters). Any other
// command is declined. The bridges' command layouts are the program's own
// (platform/nvme_bridge_cdb.h).

#include "emulators/nvme_drive_model.h"
#include "platform/byte_order.h"
#include "platform/nvme_admin.h"
#include "platform/nvme_bridge_cdb.h"

namespace zentrova::emulators {
namespace {

namespace cdb = platform::nvme_bridge_cdb;
using Entry = std::array<std::uint8_t, platform::kSubmissionEntryBytes>;

// The submission queue entry of a bridge that passes only the opcode and
// CDW10.
Entry EntryOf(std::uint8_t opcode, std::uint32_t cdw10) {
  platform::NvmeAdminCommand command;
  command.opcode = opcode;
  command.cdw[0] = cdw10;
  return platform::SubmissionEntry(command, 0);
}

// The drive's answer cut to the transfer length; a status error reads as a
// check condition, as the bridges report it.
Answer Deliver(const NvmeDriveModel& drive, std::span<const std::uint8_t> entry,
               std::uint32_t transfer) {
  Answer answer = drive.Admin(entry);
  if (answer.kind != Answer::Kind::kData) return Answer{.kind = Answer::Kind::kCheckCondition};
  if (answer.data.size() > transfer) answer.data.resize(transfer);
  return answer;
}

class JmicronBridge final : public Responder {
 public:
  explicit JmicronBridge(Params& p) : drive_(p) {}

  std::optional<Answer> Respond(const Request& r) override {
    if (r.kind != CommandKind::kScsi || r.command.size() != cdb::kJmicronCdbLength ||
        r.command[0] != cdb::kJmicronOpcode) {
      return std::nullopt;
    }
    if (r.command[1] == cdb::kJmicronSendCommand && r.direction == Direction::kOut) {
      if (r.payload.size() < cdb::kJmicronBlockBytes ||
          platform::ReadLe32(r.payload, 0) != cdb::kJmicronSignature) {
        return Answer{.kind = Answer::Kind::kCheckCondition};
      }
      std::copy_n(r.payload.begin() + cdb::kJmicronEntryAt, pending_.size(), pending_.begin());
      hasPending_ = true;
      return Ok();
    }
    if (r.command[1] == cdb::kJmicronDataIn && r.direction == Direction::kIn && hasPending_) {
      hasPending_ = false;
      return Deliver(drive_, pending_, r.transfer);
    }
    return Answer{.kind = Answer::Kind::kCheckCondition};
  }

 private:
  NvmeDriveModel drive_;
  Entry pending_{};
  bool hasPending_ = false;
};

class AsmediaBridge final : public Responder {
 public:
  explicit AsmediaBridge(Params& p) : drive_(p) {}

  std::optional<Answer> Respond(const Request& r) override {
    if (r.kind != CommandKind::kScsi || r.command.size() != cdb::kLongCdbLength ||
        r.command[0] != cdb::kAsmediaOpcode || r.direction != Direction::kIn) {
      return std::nullopt;
    }
    const std::uint32_t cdw10 = r.command[cdb::kAsmediaCdw10Low] |
                                (std::uint32_t{r.command[cdb::kAsmediaCdw10Upper]} << 16) |
                                (std::uint32_t{r.command[cdb::kAsmediaCdw10Top]} << 24);
    return Deliver(drive_, EntryOf(r.command[cdb::kAsmediaNvmeOpcode], cdw10), r.transfer);
  }

 private:
  NvmeDriveModel drive_;
};

class RealtekBridge final : public Responder {
 public:
  explicit RealtekBridge(Params& p) : drive_(p) {}

  std::optional<Answer> Respond(const Request& r) override {
    if (r.kind != CommandKind::kScsi || r.command.size() != cdb::kLongCdbLength ||
        r.command[0] != cdb::kRealtekOpcode || r.direction != Direction::kIn) {
      return std::nullopt;
    }
    const std::uint32_t length = r.command[cdb::kRealtekLengthLow] |
                                 (std::uint32_t{r.command[cdb::kRealtekLengthHigh]} << 8);
    return Deliver(drive_,
                   EntryOf(r.command[cdb::kRealtekNvmeOpcode], r.command[cdb::kRealtekCdw10Low]),
                   std::min(length, r.transfer));
  }

 private:
  NvmeDriveModel drive_;
};

template <typename Bridge>
std::unique_ptr<Responder> Make(const nlohmann::ordered_json& params) {
  Params p(params);
  auto responder = std::make_unique<Bridge>(p);
  p.Finish();
  return responder;
}

}  // namespace

std::unique_ptr<Responder> MakeJmicronBridgeEmulator(const nlohmann::ordered_json& params) {
  return Make<JmicronBridge>(params);
}
std::unique_ptr<Responder> MakeAsmediaBridgeEmulator(const nlohmann::ordered_json& params) {
  return Make<AsmediaBridge>(params);
}
std::unique_ptr<Responder> MakeRealtekBridgeEmulator(const nlohmann::ordered_json& params) {
  return Make<RealtekBridge>(params);
}

}  // namespace zentrova::emulators
