#include "app/json_output.h"

#include "core/text.h"

namespace zentrova::app {

using nlohmann::json;

json ByteText(const std::string& text) {
  std::string utf8;
  utf8.reserve(text.size());
  for (unsigned char c : text) {
    if (c < 0x80) {
      utf8.push_back(static_cast<char>(c));
    } else {
      utf8.push_back(static_cast<char>(0xC0 | (c >> 6)));
      utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return utf8;
}

json CommandJson(const platform::sim::CommandRecord& r) {
  json j;
  j["drive"] = std::string(1, r.drive);
  const bool scsi = r.kind == platform::sim::CommandRecord::Kind::kScsi;
  j["kind"] = scsi ? "scsi" : "ata";
  if (scsi) {
    j["cdb"] = core::SpacedHex(r.cdb);
  } else {
    j["taskFile"] = core::SpacedHex(r.taskFile);
  }
  j["direction"] = r.direction;
  j["transfer"] = r.transfer;
  j["timeout"] = r.timeout;
  j["result"] = r.ok ? "ok" : "fail";
  if (scsi) j["transferred"] = r.transferred;
  if (r.payloadSha256) j["payloadSha256"] = *r.payloadSha256;
  return j;
}

namespace {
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

json OutputJson(const std::vector<StepView>& steps, const ui::AppState& state,
                const std::vector<std::string>& usbDevices,
                const std::vector<platform::sim::CommandRecord>& commands,
                const std::optional<std::string>& logFile) {
  json out;
  out["steps"] = json::array();
  for (const StepView& step : steps) {
    out["steps"].push_back({{"after", step.after}, {"statusLog", ByteText(step.statusLog)}});
  }
  out["table"] = TableJson(state.core.table);
  out["usbDevices"] = json::array();
  for (const std::string& record : usbDevices) out["usbDevices"].push_back(ByteText(record));
  out["commands"] = json::array();
  for (const auto& record : commands) out["commands"].push_back(CommandJson(record));
  out["logFile"] = logFile ? ByteText(*logFile) : json(nullptr);
  return out;
}

}  // namespace zentrova::app
