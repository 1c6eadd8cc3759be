/*
 * Turns a recorded run into the JSON of --json: each step's screen and effects, the drive table,
 * USB devices, command records, NVMe drives and SATA disks behind bridges. Text that came from
 * drives or the screen passes through ByteText, which reads bytes as Latin-1 and gives UTF-8, so
 * any byte value yields valid JSON. Whether an absent value becomes null or is left out is decided
 * key by key below.
 */
#include "app/json_output.h"

#include <map>

#include "ata/bridged_disk.h"
#include "core/text.h"
#include "platform/sim/machine_text.h"

namespace zentrova::app {

using nlohmann::json;

// Each byte maps to one code point, so the byte 0xE9 becomes "é" as two UTF-8 bytes.
json ByteText(const std::string& text) { return platform::sim::Latin1ToUtf8(text); }

json CommandJson(const platform::sim::CommandRecord& r) {
  json j;
  j["drive"] = std::string(1, r.drive);
  const bool scsi = r.kind == platform::sim::CommandRecord::Kind::kScsi;
  // Only kScsi is told apart; any other kind is written as "ata" with its task file instead of a
  // CDB.
  j["kind"] = scsi ? "scsi" : "ata";
  if (scsi) {
    j["cdb"] = core::SpacedHex(r.cdb);
  } else {
    j["taskFile"] = core::SpacedHex(r.taskFile);
  }
  j["direction"] = platform::DirectionText(r.direction);
  j["transfer"] = r.transfer;
  j["timeout"] = r.timeout;
  j["result"] = r.ok ? "ok" : "fail";
  // "reason" appears only for a failed command that recorded one.
  if (!r.ok && r.reason) j["reason"] = platform::ReasonText(*r.reason);
  // "transferred" is written only for SCSI commands, "payloadSha256" only when recorded, and
  // "elapsedMs" only when non-zero.
  if (scsi) j["transferred"] = r.transferred;
  if (r.payloadSha256) j["payloadSha256"] = *r.payloadSha256;
  if (r.elapsedMs) j["elapsedMs"] = r.elapsedMs;
  return j;
}

namespace {

// This gives both the raw data-unit counts and their GB conversions, plus read figures and the
// error-log count.
json HealthJson(const nvme::HealthLog& h) {
  json j;
  const auto celsius = h.TemperatureCelsius();
  j["temperatureCelsius"] = celsius ? json(*celsius) : json(nullptr);
  j["criticalWarning"] = h.criticalWarning;
  j["availableSparePercent"] = h.availableSpare;
  j["availableSpareThresholdPercent"] = h.spareThreshold;
  j["percentageUsed"] = h.percentageUsed;
  j["dataUnitsRead"] = h.dataUnitsRead;
  j["dataUnitsWritten"] = h.dataUnitsWritten;
  j["hostReadsGB"] = nvme::DataUnitsToGb(h.dataUnitsRead);
  j["hostWritesGB"] = nvme::DataUnitsToGb(h.dataUnitsWritten);
  j["powerCycles"] = h.powerCycles;
  j["powerOnHours"] = h.powerOnHours;
  j["unsafeShutdowns"] = h.unsafeShutdowns;
  j["mediaErrors"] = h.mediaErrors;
  j["errorLogEntries"] = h.errorLogEntries;
  return j;
}

json NvmeDriveJson(const nvme::NvmeDrive& d) {
  json j;
  j["model"] = ByteText(d.identity.model);
  j["serial"] = ByteText(d.identity.serial);
  j["firmware"] = ByteText(d.identity.firmware);
  // Four upper-case hex digits, zero-padded: 0x1A2B gives "1A2B", and 0x0ABC gives "0ABC".
  j["pciVendorId"] = core::Format("%04X", d.identity.vendorId);
  j["vendorName"] = d.vendorName ? ByteText(*d.vendorName) : json(nullptr);
  j["link"] =
      d.link ? json{{"generation", d.link->generation}, {"width", d.link->width}} : json(nullptr);
  // An empty bridge name becomes null, as do a missing vendor name, link, namespace size and
  // health log.
  j["bridge"] = d.bridge.empty() ? json(nullptr) : json(d.bridge);
  j["namespaceBytes"] = d.namespaceSize ? json(d.namespaceSize->Bytes()) : json(nullptr);
  j["health"] = d.health ? HealthJson(*d.health) : json(nullptr);
  return j;
}

json TextList(const std::vector<std::string>& texts) {
  json list = json::array();
  for (const std::string& text : texts) list.push_back(ByteText(text));
  return list;
}

// The verification's and the history's labels came later than the others:
// each is left out until it has been shown, so a machine without a disk to
// verify or a history gives the labels it always gave.
bool LeftOut(int id, const ui::LabelRecord& label) {
  return (id == ui::kVerifyLabel || id == ui::kHistoryLabel) && !label.visible &&
         label.text.empty();
}

// Object keys are the label ids written as decimal strings.
json LabelsJson(const std::map<int, ui::LabelRecord>& labels) {
  json out = json::object();
  for (const auto& [id, label] : labels) {
    if (LeftOut(id, label)) continue;
    // Hideable labels become {"text", "visible"} objects; every other label is just its text.
    const bool hideable = id == ui::kRemoveLabel || id == ui::kReportLabel ||
                          id == ui::kVerifyLabel || id == ui::kHistoryLabel;
    out[std::to_string(id)] = hideable
                                  ? json{{"text", ByteText(label.text)}, {"visible", label.visible}}
                                  : ByteText(label.text);
  }
  return out;
}

json MessageBoxesJson(const std::vector<ui::MessageBoxRecord>& boxes) {
  json out = json::array();
  for (const ui::MessageBoxRecord& box : boxes) {
    // Any icon other than kWarning is written as "information".
    const char* icon = box.icon == ui::MessageIcon::kWarning ? "warning" : "information";
    out.push_back(
        {{"text", ByteText(box.text)}, {"caption", ByteText(box.caption)}, {"icon", icon}});
  }
  return out;
}

json QuestionsJson(const std::vector<ui::QuestionRecord>& questions) {
  json out = json::array();
  for (const ui::QuestionRecord& q : questions) {
    out.push_back({{"text", ByteText(q.text)}, {"caption", ByteText(q.caption)}});
  }
  return out;
}

json EjectedJson(const std::vector<char>& letters) {
  json out = json::array();
  for (char letter : letters) out.push_back(std::string(1, letter));
  return out;
}

// Only rows in use appear, keyed by row index as a string, with every field of the row kept in
// order as an array.
json TableJson(const core::DriveTable& table) {
  json rows = json::object();
  for (std::size_t i = 0; i < core::kRowCount; ++i) {
    const core::Row& row = table.row(i);
    if (!core::DriveTable::InUse(row)) continue;
    json fields = json::array();
    for (const std::string& field : row) fields.push_back(ByteText(field));
    rows[std::to_string(i)] = std::move(fields);
  }
  return rows;
}
}  // namespace

// One step: the screen after it and what it caused. "after" is copied as recorded, and "links"
// come from the step rather than from the screen.
json StepJson(const StepView& step) {
  const ui::Screen& screen = step.screen;
  json j;
  j["after"] = step.after;
  j["list"] = TextList(screen.list);
  // A negative selection means nothing is selected and becomes null.
  j["selected"] = screen.selected < 0 ? json(nullptr) : json(screen.selected);
  j["labels"] = LabelsJson(screen.labels);
  j["pane"] = ByteText(screen.pane);
  j["links"] = TextList(step.links);
  j["report"] = ByteText(step.report);
  j["statusLog"] = ByteText(step.statusLog);
  j["messageBoxes"] = MessageBoxesJson(step.effects.messageBoxes);
  // "questions" is left out when there are none, whereas the other effect lists are always
  // present, even if empty.
  if (!step.effects.questions.empty()) j["questions"] = QuestionsJson(step.effects.questions);
  j["opened"] = TextList(step.effects.opened);
  // The clipboard is null when the step copied nothing.
  j["clipboard"] = step.effects.clipboard ? ByteText(*step.effects.clipboard) : json(nullptr);
  j["ejected"] = EjectedJson(step.effects.ejected);
  return j;
}

json OutputJson(const std::vector<StepView>& steps, const ui::AppState& state,
                const std::vector<std::string>& usbDevices,
                const std::vector<platform::sim::CommandRecord>& commands,
                const std::optional<std::string>& logFile) {
  json out;
  out["steps"] = json::array();
  for (const StepView& step : steps) out["steps"].push_back(StepJson(step));
  // The drive table comes from the final state, not from any single step.
  out["table"] = TableJson(state.core.table);
  out["usbDevices"] = TextList(usbDevices);
  out["commands"] = json::array();
  for (const auto& record : commands) out["commands"].push_back(CommandJson(record));
  out["logFile"] = logFile ? ByteText(*logFile) : json(nullptr);
  // "nvme" and "bridgedSata" are present only when they would be non-empty.
  if (!state.nvme.drives.empty()) out["nvme"] = NvmeDrivesJson(state.nvme);
  const json bridged = BridgedSataJson(state);
  if (!bridged.empty()) out["bridgedSata"] = bridged;
  return out;
}

json BridgedSataJson(const ui::AppState& state) {
  json out = json::object();
  for (const auto& [index, recorded] : state.ata.bridgedDisks) {
    const core::Row& row = state.core.table.row(index);
    // An entry for which FindBridgedDisk finds no disk is skipped.
    const ata::BridgedDisk* disk = ata::FindBridgedDisk(state.ata, row, index);
    if (disk == nullptr) continue;
    // transferMode and features are read from the drive-table row; the other fields come from the
    // bridged disk record.
    out[std::string(1, disk->letter)] = {
        {"bridge", ByteText(disk->bridge)},
        {"model", ByteText(disk->model)},
        {"serial", ByteText(disk->serial)},
        {"firmware", ByteText(disk->firmware)},
        {"transferMode", ByteText(row[core::SataGeneration])},
        {"features", ByteText(row[core::AtaFeatures])},
        {"solidState", disk->solidState},
    };
  }
  return out;
}

json NvmeDrivesJson(const nvme::NvmeState& state) {
  json out = json::object();
  for (const auto& [index, drive] : state.drives) {
    // Drives are keyed by their drive letter, not by their table index.
    out[std::string(1, drive.letter)] = NvmeDriveJson(drive);
  }
  return out;
}

json NvmeCommandJson(const platform::sim::NvmeCommandRecord& r) {
  json j;
  j["drive"] = std::string(1, r.drive);
  j["opcode"] = r.opcode;
  j["nsid"] = r.nsid;
  j["cdw10"] = r.cdw10;
  j["transfer"] = r.transfer;
  j["timeoutMs"] = r.timeoutMs;
  j["result"] = r.ok ? "ok" : "fail";
  if (!r.ok && r.reason) j["reason"] = platform::ReasonText(*r.reason);
  // "status" is written only for commands that succeeded.
  if (r.ok) j["status"] = r.status;
  if (r.elapsedMs) j["elapsedMs"] = r.elapsedMs;
  return j;
}

// Totals the elapsed milliseconds per drive letter over both the ATA/SCSI and the NVMe command
// records.
json DriveElapsedJson(const std::vector<platform::sim::CommandRecord>& commands,
                      const std::vector<platform::sim::NvmeCommandRecord>& nvmeCommands) {
  std::map<char, std::uint64_t> total;
  bool timed = false;
  const auto add = [&](char drive, std::uint32_t ms) {
    // Records whose drive is '?' are not counted.
    if (drive == '?') return;
    // The total is 64-bit, so many 32-bit durations can add up without overflow; drive C at 5 ms
    // and 7 ms gives {"C": 12}.
    total[drive] += ms;
    timed = timed || ms != 0;
  };
  for (const auto& r : commands) add(r.drive, r.elapsedMs);
  for (const auto& r : nvmeCommands) add(r.drive, r.elapsedMs);
  json out = json::object();
  // If every counted command took 0 ms, the result is {} rather than a list of zeros.
  if (!timed) return out;
  for (const auto& [drive, ms] : total) out[std::string(1, drive)] = ms;
  return out;
}

}  // namespace zentrova::app
