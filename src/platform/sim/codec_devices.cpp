// The codec's command responders: devices, their SCSI and ATA rules, the
// answers and the response blocks.

#include <algorithm>
#include <stdexcept>

#include "platform/hex_text.h"
#include "platform/request_blocks.h"
#include "platform/sim/block.h"
#include "platform/sim/hex.h"
#include "platform/sim/section_codec.h"

namespace zentrova::platform::sim {
namespace {

// The value of an NVMe rule's "windowsProperty".
constexpr const char* kAdapterPropertyName = "adapter";

// Upper bounds given to Number when reading a device's delay, latency and PCIe link fields.
constexpr std::uint32_t kMaxDelayMs = 60'000;
constexpr std::uint32_t kMaxLatencyMs = 600'000;
constexpr std::uint64_t kMaxPcieGeneration = 16;
constexpr std::uint64_t kMaxPcieWidth = 32;
// Runs of at least this many zero bytes are left out of a written block.
constexpr std::size_t kZeroRunWorthSkipping = 16;

// Both "in" and "out" are always accepted; "none" only when allowNone is set, which SCSI rules do
// and ATA flags do not.
Direction ReadDirection(const JsonReader& reader, const Json& value, const std::string& path,
                        bool allowNone) {
  const std::string text = reader.Utf8(value, path);
  if (text == "in") return Direction::kIn;
  if (text == "out") return Direction::kOut;
  if (text == "none" && allowNone) return Direction::kNone;
  reader.Fail(path, "unknown direction \"" + text +
                        (allowNone ? "\" (expected \"in\", \"out\" or \"none\")"
                                   : "\" (expected \"in\" or \"out\")"));
}

// Writes the one answer key of a rule and its optional extras, the inverse of ReadAnswer. Both
// check-condition and aborted come out as "check-condition" here; the ATA and NVMe writers catch
// aborted before calling this.
void WriteAnswer(const Answer& a, Json& rule) {
  switch (a.kind) {
    case Answer::Kind::kData:
      rule["data"] = WriteBlock(a.data);
      break;
    case Answer::Kind::kOk:
      rule["ok"] = true;
      break;
    case Answer::Kind::kFail:
      rule["fail"] = true;
      break;
    case Answer::Kind::kHang:
      rule["hang"] = true;
      break;
    case Answer::Kind::kCheckCondition:
    case Answer::Kind::kAborted:
      rule["status"] = "check-condition";
      break;
  }
  // Each extra is written only when set, and ReadAnswer accepts "transferred" only with data or ok
  // and "reason" only with fail.
  if (a.transferred) rule["transferred"] = *a.transferred;
  if (a.reason) rule["reason"] = std::string(ReasonText(*a.reason));
}

// Optional fields are written only when present, so reading the rule back leaves the same ones
// unset.
Json WriteScsiRule(const ScsiRule& r) {
  Json rule = Json::object();
  rule["cdb"] = SpacedHex(r.cdb);
  if (r.direction) rule["direction"] = std::string(DirectionText(*r.direction));
  if (r.transfer) rule["transfer"] = *r.transfer;
  if (r.times) rule["times"] = *r.times;
  WriteAnswer(r.answer, rule);
  return rule;
}

Json WriteAtaRule(const AtaRule& r) {
  Json rule = Json::object();
  rule["taskFile"] = SpacedHex(r.taskFile);
  if (r.flags) rule["flags"] = std::string(DirectionText(*r.flags));
  if (r.times) rule["times"] = *r.times;
  // An aborted ATA answer is written as "status": "aborted", the word ReadAnswer expects for ATA
  // rules.
  if (r.answer.kind == Answer::Kind::kAborted) {
    rule["status"] = "aborted";
  } else {
    WriteAnswer(r.answer, rule);
  }
  return rule;
}

Json WriteNvmeRule(const NvmeRule& r) {
  Json rule = Json::object();
  rule["opcode"] = r.opcode;
  if (r.cdw10) rule["cdw10"] = *r.cdw10;
  if (r.nsid) rule["nsid"] = *r.nsid;
  if (r.times) rule["times"] = *r.times;
  // The property flag is written as the one name ReadNvmeRule accepts.
  if (r.adapterProperty) rule["windowsProperty"] = kAdapterPropertyName;
  // NVMe spells an aborted answer as "status": "error".
  if (r.answer.kind == Answer::Kind::kAborted) {
    rule["status"] = "error";
  } else {
    WriteAnswer(r.answer, rule);
  }
  return rule;
}

}  // namespace

// The value is an object keyed by device name; each member is read as a device under a path
// extended by its key.
std::map<std::string, Device> MachineReader::ReadDevices(const Json& value,
                                                         const std::string& path) const {
  reader_.AnyObject(value, path);
  std::map<std::string, Device> devices;
  for (const auto& [key, x] : value.items()) {
    devices.emplace(key, ReadDevice(x, PathKey(path, key)));
  }
  return devices;
}

Device MachineReader::ReadDevice(const Json& value, const std::string& path) const {
  // Only these keys may appear in a device; any that is absent leaves the Device default.
  reader_.Object(value, path,
                 {"scsi", "scsiDefault", "ata", "ataDefault", "nvme", "pcieLink", "delayMs",
                  "latencyMs", "hangAfter", "vanishAfter", "responder", "params", "failReason"});
  Device device;
  if (const Json* rules = JsonReader::Member(value, "scsi")) {
    const std::string rp = PathKey(path, "scsi");
    reader_.Array(*rules, rp);
    // Rules keep the order the array gives them.
    for (std::size_t i = 0; i < rules->size(); ++i) {
      device.scsi.push_back(ReadScsiRule((*rules)[i], PathIndex(rp, i)));
    }
  }
  if (const Json* rules = JsonReader::Member(value, "ata")) {
    const std::string rp = PathKey(path, "ata");
    reader_.Array(*rules, rp);
    for (std::size_t i = 0; i < rules->size(); ++i) {
      device.ata.push_back(ReadAtaRule((*rules)[i], PathIndex(rp, i)));
    }
  }
  if (const Json* rules = JsonReader::Member(value, "nvme")) {
    const std::string rp = PathKey(path, "nvme");
    reader_.Array(*rules, rp);
    for (std::size_t i = 0; i < rules->size(); ++i) {
      device.nvme.push_back(ReadNvmeRule((*rules)[i], PathIndex(rp, i)));
    }
  }
  if (const Json* link = JsonReader::Member(value, "pcieLink")) {
    device.pcieLink = ReadPcieLink(*link, PathKey(path, "pcieLink"));
  }
  // The SCSI default accepts only these three words, and the ATA default below a different three,
  // with "aborted" in place of "check-condition".
  if (const Json* d = JsonReader::Member(value, "scsiDefault")) {
    const std::string dp = PathKey(path, "scsiDefault");
    const std::string text = reader_.Utf8(*d, dp);
    if (text == "check-condition") {
      device.scsiDefault = Answer::Kind::kCheckCondition;
    } else if (text == "fail") {
      device.scsiDefault = Answer::Kind::kFail;
    } else if (text == "hang") {
      device.scsiDefault = Answer::Kind::kHang;
    } else {
      reader_.Fail(dp, "unknown default \"" + text +
                           "\" (expected \"check-condition\", \"fail\" or \"hang\")");
    }
  }
  if (const Json* d = JsonReader::Member(value, "ataDefault")) {
    const std::string dp = PathKey(path, "ataDefault");
    const std::string text = reader_.Utf8(*d, dp);
    if (text == "fail") {
      device.ataDefault = Answer::Kind::kFail;
    } else if (text == "aborted") {
      device.ataDefault = Answer::Kind::kAborted;
    } else if (text == "hang") {
      device.ataDefault = Answer::Kind::kHang;
    } else {
      reader_.Fail(dp,
                   "unknown default \"" + text + "\" (expected \"fail\", \"aborted\" or \"hang\")");
    }
  }
  if (const Json* r = JsonReader::Member(value, "failReason")) {
    device.failReason = ReadReason(*r, PathKey(path, "failReason"));
  }
  if (const Json* d = JsonReader::Member(value, "delayMs")) {
    device.delayMs =
        static_cast<std::uint32_t>(reader_.Number(*d, PathKey(path, "delayMs"), kMaxDelayMs));
  }
  if (const Json* d = JsonReader::Member(value, "latencyMs")) {
    device.latencyMs =
        static_cast<std::uint32_t>(reader_.Number(*d, PathKey(path, "latencyMs"), kMaxLatencyMs));
  }
  if (const Json* n = JsonReader::Member(value, "hangAfter")) {
    device.hangAfter = reader_.U32(*n, PathKey(path, "hangAfter"));
  }
  if (const Json* n = JsonReader::Member(value, "vanishAfter")) {
    device.vanishAfter = reader_.U32(*n, PathKey(path, "vanishAfter"));
  }
  // The responder is read last; it checks "params" against "responder" itself.
  ReadResponder(value, path, device);
  return device;
}

// Params without a responder are rejected. When a responder registry is present, the name must be
// one it knows and the params must pass its CheckParams. Without a registry the name and params
// are kept unchecked.
void MachineReader::ReadResponder(const Json& value, const std::string& path,
                                  Device& device) const {
  const Json* params = JsonReader::Member(value, "params");
  const Json* r = JsonReader::Member(value, "responder");
  const std::string pp = PathKey(path, "params");
  if (!r) {
    if (params) reader_.Fail(pp, "parameters without a \"responder\"");
    return;
  }
  const std::string rp = PathKey(path, "responder");
  const std::string name = reader_.Utf8(*r, rp);
  if (responders_ && !responders_->Knows(name)) {
    std::string known;
    // Known names are joined with ", " for the error message, or shown as "none" when the registry
    // has none.
    for (const std::string& n : responders_->Names()) known += (known.empty() ? "" : ", ") + n;
    reader_.Fail(rp, "unknown responder \"" + name +
                         "\" (known: " + (known.empty() ? std::string("none") : known) + ")");
  }
  if (params) reader_.AnyObject(*params, pp);
  device.responder = name;
  if (params) device.params = *params;
  if (!responders_) return;
  // A parameter error from the responder is reported at the params path like any other file error.
  try {
    responders_->CheckParams(name, device.params);
  } catch (const std::invalid_argument& e) {
    reader_.Fail(pp, e.what());
  }
}

// Walks every key of the rule and counts the keys that give an answer; other keys are skipped by
// the continue and not counted. The meaning of "status" depends on the command kind: "error" for
// NVMe, "aborted" for ATA, "check-condition" for SCSI. Exactly one answer is required, so {"ok":
// true, "fail": true} is rejected as having two.
Answer MachineReader::ReadAnswer(const Json& rule, const std::string& path,
                                 CommandKind kind) const {
  Answer answer;
  int answers = 0;
  for (const auto& [key, x] : rule.items()) {
    const std::string at = PathKey(path, key);
    if (key == "data") {
      answer.kind = Answer::Kind::kData;
      answer.data = ReadBlock(reader_, x, at);
    } else if (key == "ok") {
      reader_.True(x, at);
      answer.kind = Answer::Kind::kOk;
    } else if (key == "fail") {
      reader_.True(x, at);
      answer.kind = Answer::Kind::kFail;
    } else if (key == "hang") {
      reader_.True(x, at);
      answer.kind = Answer::Kind::kHang;
    } else if (key == "status" && kind == CommandKind::kNvme) {
      if (reader_.Utf8(x, at) != "error") {
        reader_.Fail(at, "unknown status " + x.dump() + " (expected \"error\")");
      }
      answer.kind = Answer::Kind::kAborted;
    } else if (key == "status" && kind == CommandKind::kAta) {
      if (reader_.Utf8(x, at) != "aborted") {
        reader_.Fail(at, "unknown status " + x.dump() + " (expected \"aborted\")");
      }
      answer.kind = Answer::Kind::kAborted;
    } else if (key == "status" && kind == CommandKind::kScsi) {
      if (reader_.Utf8(x, at) != "check-condition") {
        reader_.Fail(at, "unknown status " + x.dump() + " (expected \"check-condition\")");
      }
      answer.kind = Answer::Kind::kCheckCondition;
    } else {
      continue;
    }
    ++answers;
  }
  if (answers == 0) {
    reader_.Fail(path,
                 "a rule needs an answer: \"data\", \"ok\", \"fail\", \"hang\" or \"status\"");
  }
  if (answers > 1)
    reader_.Fail(path, "a rule has one answer, this one has " + std::to_string(answers));
  if (const Json* t = JsonReader::Member(rule, "transferred")) {
    const std::string tp = PathKey(path, "transferred");
    // A byte count is only meaningful when the command completed with data or ok.
    if (answer.kind != Answer::Kind::kData && answer.kind != Answer::Kind::kOk) {
      reader_.Fail(tp, "\"transferred\" goes with a \"data\" or \"ok\" answer");
    }
    answer.transferred = reader_.U32(*t, tp);
  }
  if (const Json* r = JsonReader::Member(rule, "reason")) {
    const std::string rp = PathKey(path, "reason");
    // A reason only goes with a fail answer.
    if (answer.kind != Answer::Kind::kFail)
      reader_.Fail(rp, "\"reason\" goes with a \"fail\" answer");
    answer.reason = ReadReason(*r, rp);
  }
  return answer;
}

// Maps the reason word through ReasonFromText; any other word is rejected with the list of
// accepted ones.
FailureReason MachineReader::ReadReason(const Json& value, const std::string& path) const {
  const std::string text = reader_.Utf8(value, path);
  if (const auto reason = ReasonFromText(text)) return *reason;
  reader_.Fail(path, "unknown reason \"" + text +
                         "\" (expected \"needs-privilege\", \"not-supported\", \"no-medium\", "
                         "\"device-gone\", \"io-error\" or \"timed-out\")");
}

ScsiRule MachineReader::ReadScsiRule(const Json& value, const std::string& path) const {
  reader_.Object(value, path,
                 {"cdb", "direction", "transfer", "times", "data", "ok", "fail", "hang", "status",
                  "transferred", "reason"});
  ScsiRule rule;
  const Json* cdb = JsonReader::Member(value, "cdb");
  // A SCSI rule is matched by its CDB, so the CDB is required and its length must be one a CDB can
  // have.
  if (!cdb) reader_.Fail(path, "a SCSI rule needs \"cdb\"");
  const std::string cp = PathKey(path, "cdb");
  rule.cdb = reader_.Bytes(*cdb, cp);
  if (!scsi_block::IsValidCdbLength(rule.cdb.size())) {
    reader_.Fail(cp, std::to_string(rule.cdb.size()) +
                         " bytes is not a valid CDB length (1, 6, 8, 9, 10, 12 or 16)");
  }
  if (const Json* d = JsonReader::Member(value, "direction")) {
    rule.direction = ReadDirection(reader_, *d, PathKey(path, "direction"), true);
  }
  if (const Json* t = JsonReader::Member(value, "transfer")) {
    rule.transfer = reader_.U32(*t, PathKey(path, "transfer"));
  }
  if (const Json* t = JsonReader::Member(value, "times")) {
    rule.times = reader_.U32(*t, PathKey(path, "times"));
  }
  rule.answer = ReadAnswer(value, path, CommandKind::kScsi);
  return rule;
}

AtaRule MachineReader::ReadAtaRule(const Json& value, const std::string& path) const {
  reader_.Object(value, path,
                 {"taskFile", "flags", "times", "data", "ok", "fail", "hang", "reason", "status"});
  AtaRule rule;
  const Json* taskFile = JsonReader::Member(value, "taskFile");
  if (!taskFile) reader_.Fail(path, "an ATA rule needs \"taskFile\"");
  const std::string tp = PathKey(path, "taskFile");
  const auto bytes = reader_.Bytes(*taskFile, tp);
  // The task file must be exactly as long as the rule's fixed array before it is copied in.
  if (bytes.size() != rule.taskFile.size()) {
    reader_.Fail(tp, std::to_string(bytes.size()) +
                         " bytes; a task file has 7 (features, sector count, LBA low, LBA mid, "
                         "LBA high, device, command)");
  }
  std::copy(bytes.begin(), bytes.end(), rule.taskFile.begin());
  if (const Json* f = JsonReader::Member(value, "flags")) {
    // ATA flags take a direction without "none".
    rule.flags = ReadDirection(reader_, *f, PathKey(path, "flags"), false);
  }
  if (const Json* t = JsonReader::Member(value, "times")) {
    rule.times = reader_.U32(*t, PathKey(path, "times"));
  }
  rule.answer = ReadAnswer(value, path, CommandKind::kAta);
  return rule;
}

NvmeRule MachineReader::ReadNvmeRule(const Json& value, const std::string& path) const {
  reader_.Object(value, path,
                 {"opcode", "cdw10", "nsid", "times", "data", "ok", "fail", "hang", "status",
                  "reason", "windowsProperty"});
  NvmeRule rule;
  const Json* opcode = JsonReader::Member(value, "opcode");
  if (!opcode) reader_.Fail(path, "an NVMe rule needs \"opcode\"");
  // The bound of 0xFF keeps the narrowing cast from losing bits.
  rule.opcode = static_cast<std::uint8_t>(reader_.Number(*opcode, PathKey(path, "opcode"), 0xFF));
  if (const Json* c = JsonReader::Member(value, "cdw10")) {
    rule.cdw10 = reader_.U32(*c, PathKey(path, "cdw10"));
  }
  if (const Json* n = JsonReader::Member(value, "nsid")) {
    rule.nsid = reader_.U32(*n, PathKey(path, "nsid"));
  }
  if (const Json* t = JsonReader::Member(value, "times")) {
    rule.times = reader_.U32(*t, PathKey(path, "times"));
  }
  if (const Json* w = JsonReader::Member(value, "windowsProperty")) {
    const std::string at = PathKey(path, "windowsProperty");
    // Only the adapter property can be named; the rule then stores a flag, not the text.
    if (reader_.Utf8(*w, at) != kAdapterPropertyName) {
      reader_.Fail(at, "the only property recorded is \"adapter\"");
    }
    rule.adapterProperty = true;
  }
  rule.answer = ReadAnswer(value, path, CommandKind::kNvme);
  return rule;
}

// Both fields are optional and are bounded by the PCIe limits above.
PcieLink MachineReader::ReadPcieLink(const Json& value, const std::string& path) const {
  reader_.Object(value, path, {"generation", "width"});
  PcieLink link;
  if (const Json* g = JsonReader::Member(value, "generation")) {
    link.generation = static_cast<std::uint32_t>(
        reader_.Number(*g, PathKey(path, "generation"), kMaxPcieGeneration));
  }
  if (const Json* w = JsonReader::Member(value, "width")) {
    link.width =
        static_cast<std::uint32_t>(reader_.Number(*w, PathKey(path, "width"), kMaxPcieWidth));
  }
  return link;
}

// Writes only values that differ from a device's defaults, so a plain device comes out as an empty
// object.
Json WriteDevice(const Device& device) {
  Json out = Json::object();
  if (!device.scsi.empty()) {
    Json rules = Json::array();
    for (const ScsiRule& r : device.scsi) rules.push_back(WriteScsiRule(r));
    out["scsi"] = std::move(rules);
  }
  if (device.scsiDefault != Answer::Kind::kCheckCondition) {
    // A non-default SCSI default is written as "hang" for hang and as "fail" otherwise.
    out["scsiDefault"] = device.scsiDefault == Answer::Kind::kHang ? "hang" : "fail";
  }
  if (!device.ata.empty()) {
    Json rules = Json::array();
    for (const AtaRule& r : device.ata) rules.push_back(WriteAtaRule(r));
    out["ata"] = std::move(rules);
  }
  if (device.ataDefault != Answer::Kind::kFail) {
    // A non-default ATA default is written as "hang" for hang and as "aborted" otherwise.
    out["ataDefault"] = device.ataDefault == Answer::Kind::kHang ? "hang" : "aborted";
  }
  if (!device.nvme.empty()) {
    Json rules = Json::array();
    for (const NvmeRule& r : device.nvme) rules.push_back(WriteNvmeRule(r));
    out["nvme"] = std::move(rules);
  }
  if (device.pcieLink) {
    out["pcieLink"] = {{"generation", device.pcieLink->generation},
                       {"width", device.pcieLink->width}};
  }
  if (device.failReason) out["failReason"] = std::string(ReasonText(*device.failReason));
  if (device.delayMs != 0) out["delayMs"] = device.delayMs;
  if (device.latencyMs != 0) out["latencyMs"] = device.latencyMs;
  if (device.hangAfter) out["hangAfter"] = *device.hangAfter;
  if (device.vanishAfter) out["vanishAfter"] = *device.vanishAfter;
  if (device.responder) {
    out["responder"] = *device.responder;
    // Params are written only together with a responder and only when non-empty.
    if (!device.params.empty()) out["params"] = device.params;
  }
  return out;
}

// Writes bytes as a hex string, or as a {"size", "at"} object whose zero runs of 16 or more bytes
// are left out; ReadBlock's default fill of 0 restores them.
Json WriteBlock(std::span<const std::uint8_t> bytes) {
  // Stretches of data between runs of zeros long enough to leave out.
  Json at = Json::object();
  std::size_t zeros = 0, start = 0, zeroRunsLeftOut = 0;
  const auto flush = [&](std::size_t end) {
    if (end > start) at[std::to_string(start)] = SpacedHex(bytes.subspan(start, end - start));
  };
  // The pass runs one step past the end, and that step acts as a non-zero byte so a trailing zero
  // run is closed too. Example: 4 data bytes, 20 zeros, 3 data bytes (27 in all) give at {"0": 4
  // bytes, "24": 3 bytes} and size 27.
  for (std::size_t i = 0; i <= bytes.size(); ++i) {
    if (i < bytes.size() && bytes[i] == 0) {
      ++zeros;
      continue;
    }
    // Only a long run splits the data; shorter zero runs stay inside a stretch.
    if (zeros >= kZeroRunWorthSkipping) {
      flush(i - zeros);
      start = i;
      ++zeroRunsLeftOut;
    }
    zeros = 0;
  }
  // With no long run, the plain hex string is shorter than the object.
  if (zeroRunsLeftOut == 0) return SpacedHex(bytes);
  flush(bytes.size());
  Json block = Json::object();
  block["size"] = bytes.size();
  // An all-zero buffer of 32 bytes becomes just {"size": 32}, since nothing is flushed.
  if (!at.empty()) block["at"] = std::move(at);
  return block;
}

}  // namespace zentrova::platform::sim
