#pragma once
// What the checks of the real-kernel test read: the guest's `zentrova
// --json` (ZENTROVA_VM_RESULT), the peers' answers in the guest
// (ZENTROVA_VM_PEERS, NAME.out and its exit status NAME.status each), the machine files served as
// gadgets (ZENTROVA_VM_MACHINES, one a line) and the simulated run of a
// machine file. scripts/test-vm sets the variables.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/drive_table.h"

namespace zentrova::vm {

using nlohmann::json;

std::string Env(const char* name);

// The guest's result, or an empty object when there is none.
json GuestResult();

// A peer's answer, or null when the guest gave none or it is not JSON.
json Peer(const std::string& name);

// A peer's answer as the text it printed (empty when there is none).
std::string PeerText(const std::string& name);

// A peer's exit status, or nothing when the guest gave none.
std::optional<int> PeerStatus(const std::string& name);

// The peers' answers whose names start with `prefix`, by name.
std::vector<std::string> PeerNames(const std::string& prefix);

// The machine files the guest served, else those of tests/vm/machines.
std::vector<std::string> MachineFiles();

// A count a peer printed as a JSON number or as a decimal string (nvme-cli
// prints 128-bit counters as strings); a test failure for anything else.
std::uint64_t Count(const json& value);

// `zentrova --machine FILE --json` in this process.
json SimulatedRun(const std::string& machine);

// The first row whose fields have those texts, or null.
json RowWith(const json& result, std::initializer_list<std::pair<core::Field, std::string>> texts);

// The records of a command list ("commands" or "nvmeCommands") sent to
// one drive, without the drive letter (the guest gives letters of its
// own).
json CommandsOf(const json& result, const char* list, const std::string& letter);

// A text without the blanks fixed-width fields are padded with.
std::string Trimmed(const std::string& text);

}  // namespace zentrova::vm
