#pragma once
// The scan core's part of the process-wide state: the drive information
// table with its current row, the found flag of
// the probe cascade, the switches, the command log, the log file, the
// status log, the diagnostic sink, the scan's progress and the flag of a
// dialog the user has closed. The application owns one; each test makes
// its own.

#include <atomic>
#include <cstdint>
#include <string_view>

#include "core/command_log.h"
#include "core/diagnostics.h"
#include "core/drive_table.h"
#include "core/log_file.h"
#include "core/scan_progress.h"
#include "core/status_log.h"
#include "core/switches.h"

namespace zentrova::core {

struct CoreState {
  DriveTable table;
  // Set by a probe that recognised its controller; cleared after each drive.
  bool found = false;
  Switches switches;
  CommandLog commandLog;
  LogFile logFile;
  StatusLog statusLog;
  Diagnostics diagnostics;
  // Read by the front end's thread while the refresh worker scans.
  ScanProgress progress;
  // Set on the view's thread when the user closed the dialog while a
  // request still ran: from then on no device command is sent (the
  // transport refuses), the scan inspects no further drive and the log
  // file is not written.
  std::atomic<bool> abandoned = false;

  // Writes a line to the log file when the debug switch is on.
  void DebugLog(std::string_view text) const {
    if (switches.debug) logFile.Append(text, LogMode::kAppend);
  }
  // Replaces the command log with `text` and writes it (debug switch only).
  void DebugCommandLog(std::string text) {
    if (!switches.debug) return;
    commandLog.Set(std::move(text));
    commandLog.Write(logFile);
  }
};

}  // namespace zentrova::core
