#include "platform/capture/command_rules.h"

#include <algorithm>

#include "platform/hex_text.h"
#include "platform/request_blocks.h"

namespace zentrova::platform::capture {

namespace {

using Json = nlohmann::ordered_json;

// A data-in ATA answer fills at most one sector of the buffer.
constexpr std::size_t kAtaAnswerBytes = 512;
// Runs of at least this many zero bytes are left out of a written block.
constexpr std::size_t kZeroRunWorthSkipping = 16;
// The SCSI status of a device that refused a command.
constexpr std::uint8_t kCheckCondition = 0x02;

RuleAnswer ScsiAnswer(const CapturedCommand& c) {
  RuleAnswer a;
  const bool refused = c.scsiStatus == kCheckCondition && c.transferred == 0;
  if (refused) {
    a.kind = RuleAnswer::Kind::kCheckCondition;
    return a;
  }
  switch (c.direction) {
    case sim::Direction::kIn:
      if (!c.buffer.empty()) {
        a.kind = RuleAnswer::Kind::kData;
        a.data = c.buffer;
      }
      if (c.transferred != a.data.size()) a.transferred = c.transferred;
      break;
    case sim::Direction::kOut:
      if (c.transferred != c.transfer) a.transferred = c.transferred;
      break;
    case sim::Direction::kNone:
      if (c.transferred != 0) a.transferred = c.transferred;
      break;
  }
  return a;
}

RuleAnswer AtaAnswer(const CapturedCommand& c) {
  RuleAnswer a;
  if (c.direction == sim::Direction::kIn && c.bufferChanged) {
    a.kind = RuleAnswer::Kind::kData;
    const std::size_t n = std::min({c.buffer.size(), kAtaAnswerBytes, std::size_t{c.transfer}});
    a.data.assign(c.buffer.begin(), c.buffer.begin() + static_cast<std::ptrdiff_t>(n));
  }
  return a;
}

void PutAnswer(const RuleAnswer& a, Json& rule) {
  switch (a.kind) {
    case RuleAnswer::Kind::kFail:
      rule["fail"] = true;
      if (a.reason) rule["reason"] = ReasonText(*a.reason);
      return;
    case RuleAnswer::Kind::kCheckCondition:
      rule["status"] = "check-condition";
      return;
    case RuleAnswer::Kind::kOk:
      rule["ok"] = true;
      break;
    case RuleAnswer::Kind::kData:
      rule["data"] = BlockJson(a.data);
      break;
  }
  if (a.transferred) rule["transferred"] = *a.transferred;
}

// The requests that a rule tells apart, and what each of them got, in order.
struct RequestGroup {
  const CapturedCommand* first = nullptr;
  std::vector<RuleAnswer> answers;
  bool Matches(const CapturedCommand& c) const {
    return first->kind == c.kind && first->command == c.command &&
           first->direction == c.direction &&
           (c.kind == sim::CommandKind::kAta || first->transfer == c.transfer);
  }
};

Json RuleHead(const CapturedCommand& c) {
  Json rule = Json::object();
  const std::string bytes = SpacedHex(c.command);
  if (c.kind == sim::CommandKind::kScsi) {
    rule["cdb"] = bytes;
    rule["direction"] = DirectionText(c.direction);
    rule["transfer"] = c.transfer;
  } else {
    rule["taskFile"] = bytes;
    if (c.direction != sim::Direction::kNone) rule["flags"] = DirectionText(c.direction);
  }
  return rule;
}

// One rule per run of equal answers; every run but the last is limited to
// its length, and the last answers every later request too.
void AppendRules(const RequestGroup& group, Json& rules) {
  const auto& answers = group.answers;
  for (std::size_t at = 0; at < answers.size();) {
    std::size_t end = at + 1;
    while (end < answers.size() && answers[end] == answers[at]) ++end;
    Json rule = RuleHead(*group.first);
    if (end < answers.size()) rule["times"] = end - at;
    PutAnswer(answers[at], rule);
    rules.push_back(std::move(rule));
    at = end;
  }
}

bool Writable(const CapturedCommand& c) {
  if (c.kind == sim::CommandKind::kScsi) return scsi_block::IsValidCdbLength(c.command.size());
  return c.command.size() == ata_block::kTaskFileBytes;
}

}  // namespace

RuleAnswer AnswerOf(const CapturedCommand& command) {
  if (!command.ok) return {RuleAnswer::Kind::kFail, {}, std::nullopt, command.reason};
  return command.kind == sim::CommandKind::kScsi ? ScsiAnswer(command) : AtaAnswer(command);
}

Json DeviceRules(std::span<const CapturedCommand* const> commands) {
  std::vector<RequestGroup> groups;
  for (const CapturedCommand* c : commands) {
    if (!Writable(*c)) continue;
    auto it = std::find_if(groups.begin(), groups.end(),
                           [c](const RequestGroup& g) { return g.Matches(*c); });
    if (it == groups.end()) it = groups.insert(groups.end(), RequestGroup{c, {}});
    it->answers.push_back(AnswerOf(*c));
  }
  Json scsi = Json::array(), ata = Json::array(), ataWithoutData = Json::array();
  for (const RequestGroup& g : groups) {
    const bool noData = g.first->direction == sim::Direction::kNone;
    // An ATA rule without flags matches every direction: those go last.
    Json& into = g.first->kind == sim::CommandKind::kScsi ? scsi : noData ? ataWithoutData : ata;
    AppendRules(g, into);
  }
  for (Json& rule : ataWithoutData) ata.push_back(std::move(rule));
  Json device = Json::object();
  if (!scsi.empty()) device["scsi"] = std::move(scsi);
  if (!ata.empty()) device["ata"] = std::move(ata);
  return device;
}

Json BlockJson(std::span<const std::uint8_t> bytes) {
  // Stretches of data between runs of zeros long enough to leave out.
  Json at = Json::object();
  std::size_t zeros = 0, start = 0, zeroRunsLeftOut = 0;
  const auto flush = [&](std::size_t end) {
    if (end > start) at[std::to_string(start)] = SpacedHex(bytes.subspan(start, end - start));
  };
  for (std::size_t i = 0; i <= bytes.size(); ++i) {
    if (i < bytes.size() && bytes[i] == 0) {
      ++zeros;
      continue;
    }
    if (zeros >= kZeroRunWorthSkipping) {
      flush(i - zeros);
      start = i;
      ++zeroRunsLeftOut;
    }
    zeros = 0;
  }
  if (zeroRunsLeftOut == 0) return SpacedHex(bytes);
  flush(bytes.size());
  Json block = Json::object();
  block["size"] = bytes.size();
  if (!at.empty()) block["at"] = std::move(at);
  return block;
}

}  // namespace zentrova::platform::capture
