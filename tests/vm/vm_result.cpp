/*
 * Reads what the real-kernel checks compare: environment variables name the guest's result file,
 * the directory of peer answers and the list of machine files. JSON is parsed without exceptions,
 * so a missing or malformed file becomes null, or an empty object for the guest result, and a test
 * fails with its own message instead of throwing. RowWith and CommandsOf search the parsed result,
 * and Count turns a peer's number or decimal string into a count.
 */
#include "vm_result.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/run.h"

namespace zentrova::vm {

namespace fs = std::filesystem;

// An unset variable gives an empty string, so callers can build paths and compare without a null
// check.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

namespace {

json ReadJson(const fs::path& path) {
  std::ifstream in(path);
  if (!in) return nullptr;
  // With exceptions off, bad JSON parses to a discarded value, which is returned as null.
  json parsed = json::parse(in, nullptr, false);
  return parsed.is_discarded() ? json(nullptr) : parsed;
}

}  // namespace

json GuestResult() {
  const json result = ReadJson(Env("ZENTROVA_VM_RESULT"));
  return result.is_object() ? result : json::object();
}

namespace {

fs::path PeerFile(const std::string& name, const char* extension) {
  return fs::path(Env("ZENTROVA_VM_PEERS")) / (name + extension);
}

}  // namespace

json Peer(const std::string& name) { return ReadJson(PeerFile(name, ".out")); }

std::string PeerText(const std::string& name) {
  std::ifstream in(PeerFile(name, ".out"));
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::optional<int> PeerStatus(const std::string& name) {
  std::ifstream in(PeerFile(name, ".status"));
  int status = 0;
  // Only a status that reads as an integer is returned; a missing or unreadable file gives
  // nullopt, not 0.
  if (in >> status) return status;
  return std::nullopt;
}

std::vector<std::string> PeerNames(const std::string& prefix) {
  std::vector<std::string> names;
  std::error_code error;
  // The error_code overload makes a missing or unset peers directory yield no names instead of
  // throwing.
  for (const auto& entry : fs::directory_iterator(Env("ZENTROVA_VM_PEERS"), error)) {
    const std::string name = entry.path().stem().string();
    if (entry.path().extension() == ".out" && name.starts_with(prefix)) names.push_back(name);
  }
  // Directory order is unspecified; sorting gives a stable order.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> MachineFiles() {
  std::vector<std::string> files;
  std::istringstream listed(Env("ZENTROVA_VM_MACHINES"));
  for (std::string line; std::getline(listed, line);) {
    if (!line.empty()) files.push_back(line);
  }
  // A list in the environment wins; otherwise the source tree's machines are used, and that
  // iterator, without an error_code, throws if the directory is missing.
  if (!files.empty()) return files;
  for (const auto& entry :
       fs::directory_iterator(fs::path(ZENTROVA_SOURCE_DIR) / "tests/vm/machines")) {
    if (entry.path().extension() == ".json") files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

json SimulatedRun(const std::string& machine) {
  std::ostringstream out, err;
  const int code = app::RunZentrova({"--machine", machine, "--json"}, out, err);
  // A failing exit is recorded with its error text, but the output is still parsed.
  EXPECT_EQ(code, 0) << err.str();
  json parsed = json::parse(out.str(), nullptr, false);
  return parsed.is_discarded() ? json::object() : parsed;
}

json RowWith(const json& result, std::initializer_list<std::pair<core::Field, std::string>> texts) {
  if (!result.contains("table")) return nullptr;
  for (const auto& [index, row] : result["table"].items()) {
    // all_of over an empty list is true, so no texts match the first row.
    if (std::all_of(texts.begin(), texts.end(),
                    [&row](const auto& t) { return row[t.first] == t.second; })) {
      return row;
    }
  }
  return nullptr;
}

json CommandsOf(const json& result, const char* list, const std::string& letter) {
  json out = json::array();
  if (!result.contains(list)) return out;
  // Each record is a copy, so erasing "drive" leaves the result unchanged.
  for (json c : result[list]) {
    if (c["drive"] != letter) continue;
    c.erase("drive");
    out.push_back(c);
  }
  return out;
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  // For "  AB  ", first is 2 and the last non-blank is 3, giving substr(2, 2) = "AB".
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::uint64_t Count(const json& value) {
  if (value.is_number_unsigned() || value.is_number_integer()) return value.get<std::uint64_t>();
  if (value.is_string()) return std::stoull(value.get<std::string>());
  // Anything else fails the test but returns 0 so the caller goes on.
  ADD_FAILURE() << "not a count: " << value.dump();
  return 0;
}

}  // namespace zentrova::vm
