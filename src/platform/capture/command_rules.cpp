/*
 * Turns the pass-through commands captured for one device into simulated-device rules. Each
 * writable command joins the first earlier group with the same kind, command bytes, direction and,
 * for SCSI, transfer length. AnswerOf reduces each result to an answer. AppendRules then emits one
 * rule per run of equal answers, capping every run but the last with times. ATA rules without a
 * data direction are appended after all the others, because a rule without flags matches every
 * direction.
 */
#include "platform/capture/command_rules.h"

#include <algorithm>

#include "platform/hex_text.h"
#include "platform/request_blocks.h"

namespace zentrova::platform::capture {

namespace {

// A data-in ATA answer fills at most one sector of the buffer.
constexpr std::size_t kAtaAnswerBytes = 512;
// The SCSI status of a device that refused a command.
constexpr std::uint8_t kCheckCondition = 0x02;

sim::Answer ScsiAnswer(const CapturedCommand& c) {
  sim::Answer a;
  // A check condition counts as a refusal only when nothing was transferred; with bytes moved, it
  // falls through and is kept as an ordinary answer.
  const bool refused = c.scsiStatus == kCheckCondition && c.transferred == 0;
  if (refused) {
    a.kind = sim::Answer::Kind::kCheckCondition;
    return a;
  }
  switch (c.direction) {
    case sim::Direction::kIn:
      if (!c.buffer.empty()) {
        a.kind = sim::Answer::Kind::kData;
        a.data = c.buffer;
      }
      // The count is written only when it differs from the data length: 36 bytes back with 36
      // reported leaves it out. With an empty buffer the data stays empty, so any nonzero count is
      // kept.
      if (c.transferred != a.data.size()) a.transferred = c.transferred;
      break;
    case sim::Direction::kOut:
      // Left out when the device took the whole requested transfer.
      if (c.transferred != c.transfer) a.transferred = c.transferred;
      break;
    case sim::Direction::kNone:
      if (c.transferred != 0) a.transferred = c.transferred;
      break;
  }
  return a;
}

sim::Answer AtaAnswer(const CapturedCommand& c) {
  sim::Answer a;
  if (c.ataFailed) {
    a.kind = sim::Answer::Kind::kAborted;
    return a;
  }
  if (c.direction == sim::Direction::kIn && c.bufferChanged) {
    a.kind = sim::Answer::Kind::kData;
    // The smallest of buffer size, one sector and requested transfer: a 4096-byte buffer with
    // transfer 512 keeps 512 bytes.
    const std::size_t n = std::min({c.buffer.size(), kAtaAnswerBytes, std::size_t{c.transfer}});
    a.data.assign(c.buffer.begin(), c.buffer.begin() + static_cast<std::ptrdiff_t>(n));
  }
  return a;
}

// The requests that a rule tells apart, and what each of them got, in order.
struct RequestGroup {
  const CapturedCommand* first = nullptr;
  std::vector<sim::Answer> answers;
  bool Matches(const CapturedCommand& c) const {
    return first->kind == c.kind && first->command == c.command &&
           first->direction == c.direction &&
           (c.kind == sim::CommandKind::kAta || first->transfer == c.transfer);
  }
};

// One rule per run of equal answers; every run but the last is limited to
// its length, and the last answers every later request too.
template <typename Rule>
void AppendRules(const RequestGroup& group, const Rule& head, std::vector<Rule>& rules) {
  const auto& answers = group.answers;
  // Answers A, A, B, A give three rules: A times 2, B times 1, then A with no times, which keeps
  // answering later requests.
  for (std::size_t at = 0; at < answers.size();) {
    std::size_t end = at + 1;
    while (end < answers.size() && answers[end] == answers[at]) ++end;
    Rule rule = head;
    if (end < answers.size()) rule.times = static_cast<std::uint32_t>(end - at);
    rule.answer = answers[at];
    rules.push_back(std::move(rule));
    at = end;
  }
}

sim::ScsiRule ScsiHead(const CapturedCommand& c) {
  sim::ScsiRule rule;
  rule.cdb = c.command;
  rule.direction = c.direction;
  rule.transfer = c.transfer;
  return rule;
}

sim::AtaRule AtaHead(const CapturedCommand& c) {
  sim::AtaRule rule;
  // Writable has already checked that the command holds exactly kTaskFileBytes bytes, so the copy
  // fills the task file without overrunning it.
  std::copy(c.command.begin(), c.command.end(), rule.taskFile.begin());
  if (c.direction != sim::Direction::kNone) rule.flags = c.direction;
  return rule;
}

bool Writable(const CapturedCommand& c) {
  if (c.kind == sim::CommandKind::kScsi) return scsi_block::IsValidCdbLength(c.command.size());
  return c.command.size() == ata_block::kTaskFileBytes;
}

}  // namespace

sim::Answer AnswerOf(const CapturedCommand& command) {
  if (!command.ok) return {sim::Answer::Kind::kFail, {}, std::nullopt, command.reason};
  return command.kind == sim::CommandKind::kScsi ? ScsiAnswer(command) : AtaAnswer(command);
}

sim::Device DeviceRules(std::span<const CapturedCommand* const> commands) {
  std::vector<RequestGroup> groups;
  for (const CapturedCommand* c : commands) {
    // Commands whose CDB length or task-file size cannot be written as a rule are dropped before
    // grouping.
    if (!Writable(*c)) continue;
    auto it = std::find_if(groups.begin(), groups.end(),
                           [c](const RequestGroup& g) { return g.Matches(*c); });
    // Groups stay in first-seen order, so the rules follow the order in which distinct requests
    // were first sent.
    if (it == groups.end()) it = groups.insert(groups.end(), RequestGroup{c, {}});
    it->answers.push_back(AnswerOf(*c));
  }
  sim::Device device;
  std::vector<sim::AtaRule> ataWithoutData;
  for (const RequestGroup& g : groups) {
    if (g.first->kind == sim::CommandKind::kScsi) {
      AppendRules(g, ScsiHead(*g.first), device.scsi);
    } else {
      // An ATA rule without flags matches every direction: those go last.
      const bool noData = g.first->direction == sim::Direction::kNone;
      AppendRules(g, AtaHead(*g.first), noData ? ataWithoutData : device.ata);
    }
  }
  for (sim::AtaRule& rule : ataWithoutData) device.ata.push_back(std::move(rule));
  return device;
}

}  // namespace zentrova::platform::capture
