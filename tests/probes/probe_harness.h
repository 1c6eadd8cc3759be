#pragma once
// Runs the probe cascade on drive E of a small simulated machine and keeps
// what a test asserts on: the row, the status log, the diagnostics and the
// commands the device received.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/core_state.h"
#include "core/drive_table.h"
#include "core/transport.h"
#include "platform/sim/sim_machine.h"
#include "probes/program_images.h"

namespace zentrova::probes::testing {

struct ProbeRun {
  core::Row row;
  std::string statusLog;
  std::vector<std::string> messages;  // the status messages, without stamp and separator
  std::string diagnostics;
  std::vector<std::string> cdbs;   // "06 05 00 ..." of every command, in order
  std::vector<std::string> trace;  // "06 05 00 ... in 1024" (and " fail" when it failed)
  std::vector<platform::sim::CommandRecord> commands;
  core::DriveTable table;
  bool found = false;
};

// The drive's row before the cascade runs (fields 1 to 6 and 16).
struct RowSetup {
  std::string vid;
  std::string pid;
  std::string serial;
  std::string product;
  std::string revision;
  std::string vendor;
  std::string deviceClass;
};

// `scsiRules` is the JSON array of the device's rules; `extraDevice` adds
// keys to the device object (for example "\"scsiDefault\": \"fail\"").
ProbeRun RunCascade(const std::string& scsiRules, const std::string& vid = "",
                    const std::string& pid = "", const std::string& extraDevice = "");

// Runs the cascade on a device given as its whole JSON object, for example
// {"responder": "usbest", "params": {...}}. `prepare` may fill other rows
// of the table or set switches first.
ProbeRun RunDevice(const std::string& deviceJson, const RowSetup& setup = {},
                   const ImageSet& images = {},
                   const std::function<void(core::CoreState&)>& prepare = {});

// A device answering with the named emulator and these parameters (a JSON
// object text), after its rules.
std::string Emulator(const std::string& name, const std::string& params = "{}",
                     const std::string& rules = "[]");

// One trace line as RunDevice records it: "<cdb> <direction> <transfer>".
std::string Line(const std::string& cdb, const std::string& direction, std::uint32_t transfer);

// Test images: the exact size and known bytes of the kind, the rest made
// up from `seed`.
std::vector<std::uint8_t> MadeUpImage(ImageKind kind, std::uint8_t seed = 0x5A);
ImageSet AllImages();

}  // namespace zentrova::probes::testing
