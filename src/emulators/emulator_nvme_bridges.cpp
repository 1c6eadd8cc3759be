// USB enclosures with an NVMe drive: the vendor pass-through of the JMicron
// JMS58x, ASMedia ASM236x and Realtek RTL9210 bridge families, in front of
// a drive model (nvme_drive_model.h, the same parameters). They take the
// command forms that the bridges' public descriptions and the field's
// reference tools use (platform/nvme_bridge_cdb.h) and refuse, with a
// check condition, every other form of their own opcode; other commands
// are declined.

#include <algorithm>
#include <optional>

#include "emulators/nvme_drive_model.h"
#include "platform/byte_order.h"
#include "platform/nvme_admin.h"
#include "platform/nvme_bridge_cdb.h"
#include "platform/sense_data.h"

namespace zentrova::emulators {
namespace {

namespace cdb = platform::nvme_bridge_cdb;
using Entry = std::array<std::uint8_t, platform::kSubmissionEntryBytes>;

constexpr std::size_t kIdentifyBytes = 4096;
// The longest log page the Realtek bridge returns whole.
constexpr std::uint32_t kRealtekMaxLogBytes = 512;

Answer Refused(std::uint8_t asc = platform::sense::kAscInvalidField) {
  return Answer{.kind = Answer::Kind::kCheckCondition,
                .sense = std::pair{platform::sense::kKeyIllegalRequest, asc}};
}

// The namespace a bridge that takes no NSID puts into the command: the
// drive's only namespace for Identify Namespace, every namespace for the
// log pages, none for Identify Controller.
std::uint32_t BridgeNamespace(std::uint8_t opcode, std::uint32_t cdw10) {
  if (opcode == platform::kNvmeOpGetLogPage) return platform::kNsidAll;
  const bool namespaceCns = (cdw10 & 0xFF) == platform::kCnsNamespace;
  return opcode == platform::kNvmeOpIdentify && namespaceCns ? 1 : 0;
}

// The entry of a bridge that passes only some command dwords.
Entry EntryOf(std::uint8_t opcode, std::uint32_t cdw10, std::uint32_t cdw12 = 0,
              std::uint32_t cdw13 = 0) {
  platform::NvmeAdminCommand command;
  command.opcode = opcode;
  command.cdw[0] = cdw10;
  command.cdw[2] = cdw12;
  command.cdw[3] = cdw13;
  return platform::SubmissionEntry(command, BridgeNamespace(opcode, cdw10));
}

// The bytes the command moves: Identify always 4096, a log page what its
// dwords ask for; 0 for any other command.
std::uint64_t CommandBytes(const Entry& entry) {
  const std::uint8_t opcode = entry[platform::sqe::kOpcode];
  if (opcode == platform::kNvmeOpIdentify) return kIdentifyBytes;
  if (opcode != platform::kNvmeOpGetLogPage) return 0;
  return platform::LogPageBytes(platform::ReadLe32(entry, platform::sqe::kCdw10),
                                platform::ReadLe32(entry, platform::sqe::kCdw10 + 4));
}

// The drive's answer to a single-command bridge: the data when the
// transfer is the command's own length; a check condition otherwise and
// for a status error, as these bridges report it.
Answer Deliver(const NvmeDriveModel& drive, const Entry& entry, std::uint32_t transfer) {
  if (CommandBytes(entry) != transfer) return Refused();
  NvmeDriveModel::Outcome outcome = drive.Execute(entry);
  if (outcome.completion.status != 0) return Refused(platform::sense::kAscInvalidOpcode);
  outcome.data.resize(transfer, 0);
  return Data(std::move(outcome.data));
}

bool AllZero(std::span<const std::uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

std::uint32_t ReadBe32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
         (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
}

// The JMicron bridge: the command block, one data phase (or the non-data
// phase) that runs the command, then any number of reads of the response
// block. A phase out of turn, a length that disagrees with the transfer or
// the direction, and a data phase that disagrees with the opcode's data
// transfer are refused.
class JmicronBridge final : public Responder {
 public:
  explicit JmicronBridge(Params& p) : drive_(p) {}

  std::optional<Answer> Respond(const Request& r) override {
    if (r.kind != CommandKind::kScsi || r.command.empty() || r.command[0] != cdb::kJmicronOpcode) {
      return std::nullopt;
    }
    if (r.command.size() != cdb::kJmicronCdbLength) {
      return Refused(platform::sense::kAscInvalidOpcode);
    }
    const auto fields = cdb::ReadJmicronCdb(r.command);
    if (!fields || fields->length != r.transfer) return Refused();
    switch (static_cast<cdb::JmicronProtocol>(fields->protocol)) {
      case cdb::JmicronProtocol::kCommand:
        return TakeCommand(r);
      case cdb::JmicronProtocol::kNonData:
        return Run(r, Direction::kNone, platform::NvmeDataTransfer::kNone);
      case cdb::JmicronProtocol::kDataIn:
        return Run(r, Direction::kIn, platform::NvmeDataTransfer::kFromDrive);
      case cdb::JmicronProtocol::kDataOut:
        return Run(r, Direction::kOut, platform::NvmeDataTransfer::kToDrive);
      case cdb::JmicronProtocol::kResponse:
        return Response(r);
    }
    return Refused();
  }

 private:
  Answer TakeCommand(const Request& r) {
    if (r.direction != Direction::kOut || r.transfer != cdb::kJmicronBlockBytes ||
        r.payload.size() < cdb::kJmicronBlockBytes ||
        platform::ReadLe32(r.payload, cdb::kJmicronSignatureAt) != cdb::kJmicronSignature) {
      return Refused();
    }
    Entry entry{};
    std::copy_n(r.payload.begin() + cdb::kJmicronEntryAt, entry.size(), entry.begin());
    pending_ = entry;
    completion_.reset();
    return Ok();
  }

  // The data phase: the drive runs the command. Data-in carries the
  // drive's data, or zeros when it failed the command (its status comes
  // with the response block). No data-out command of the drive keeps what
  // it is sent.
  Answer Run(const Request& r, Direction direction, platform::NvmeDataTransfer transfer) {
    const bool hasData = direction != Direction::kNone;
    if (!pending_ || r.direction != direction || (r.transfer != 0) != hasData ||
        platform::DataTransferOf((*pending_)[platform::sqe::kOpcode]) != transfer) {
      return Refused();
    }
    NvmeDriveModel::Outcome outcome = drive_.Execute(*pending_);
    pending_.reset();
    completion_ = outcome.completion;
    if (direction != Direction::kIn) return Ok();
    if (outcome.completion.status != 0) outcome.data.clear();
    outcome.data.resize(r.transfer, 0);
    return Data(std::move(outcome.data));
  }

  Answer Response(const Request& r) const {
    if (!completion_ || r.direction != Direction::kIn || r.transfer != cdb::kJmicronBlockBytes) {
      return Refused();
    }
    Bytes block(cdb::kJmicronBlockBytes, 0);
    platform::WriteLe32(block, cdb::kJmicronSignatureAt, cdb::kJmicronSignature);
    Put(block, cdb::kJmicronCompletionAt, platform::CompletionEntry(*completion_));
    return Data(std::move(block));
  }

  NvmeDriveModel drive_;
  std::optional<Entry> pending_;
  std::optional<platform::NvmeCompletion> completion_;
};

// The ASMedia bridge: one data-in command; the bytes the reference tools
// leave clear (2, 4 and 5) must be clear.
class AsmediaBridge final : public Responder {
 public:
  explicit AsmediaBridge(Params& p) : drive_(p) {}

  std::optional<Answer> Respond(const Request& r) override {
    if (r.kind != CommandKind::kScsi || r.command.size() != cdb::kLongCdbLength ||
        r.command[0] != cdb::kAsmediaOpcode || r.direction != Direction::kIn) {
      return std::nullopt;
    }
    if (r.command[2] != 0 || r.command[4] != 0 || r.command[5] != 0) return Refused();
    const std::uint32_t cdw10 = r.command[cdb::kAsmediaCdw10Low] |
                                (std::uint32_t{r.command[cdb::kAsmediaCdw10Upper]} << 16) |
                                (std::uint32_t{r.command[cdb::kAsmediaCdw10Top]} << 24);
    return Deliver(
        drive_,
        EntryOf(r.command[cdb::kAsmediaNvmeOpcode], cdw10, ReadBe32(r.command, cdb::kAsmediaCdw12),
                ReadBe32(r.command, cdb::kAsmediaCdw13)),
        r.transfer);
  }

 private:
  NvmeDriveModel drive_;
};

// The Realtek bridge: one data-in command whose length field is the
// transfer; it asks a log page for that many bytes, at most 512 (it returns
// stale data beyond).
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
    const std::uint8_t opcode = r.command[cdb::kRealtekNvmeOpcode];
    const bool log = opcode == platform::kNvmeOpGetLogPage;
    if (length != r.transfer || (log && (length == 0 || length > kRealtekMaxLogBytes)) ||
        !AllZero(r.command.subspan(cdb::kRealtekCdw10Low + 1))) {
      return Refused();
    }
    const std::uint32_t selector = r.command[cdb::kRealtekCdw10Low];
    const std::uint32_t cdw10 = log ? platform::LogPageCdw10(selector, length) : selector;
    return Deliver(drive_, EntryOf(opcode, cdw10), r.transfer);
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
