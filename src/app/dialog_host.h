#pragma once
// The dialog's logic over the machine the start-up opened, and its restart
// over the machine file that the command line, run as administrator,
// captured of this computer (the dialog's "Inspect as administrator").

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "app/history_file.h"
#include "app/machine_disks.h"
#include "app/startup.h"
#include "platform/program_runner.h"
#include "ui/dialog.h"
#include "ui/elevation.h"
#include "ui/view.h"

namespace zentrova::app {

class DialogHost {
 public:
  // `program` and `err`: where PrepareState tells about the program images
  // again after a replay; `dataDir`: the folder of the capacity
  // verification's journals (--data-dir; nothing for the default);
  // `historyFolder`: where the disks' health history is kept (nothing: no
  // history; history_file.h). The logic is made here and started by Start.
  DialogHost(Startup& startup, ui::View& view, std::string program, std::ostream& err,
             std::optional<std::string> dataDir = std::nullopt,
             std::optional<std::filesystem::path> historyFolder = std::nullopt);

  ui::Dialog& logic() { return *logic_; }
  void Start() { logic_->Start(); }

  // Shows the machine that `capture` (a machine file's text) holds, in a
  // fresh state, and starts its start-up refresh. A capture that cannot be
  // used throws platform::sim::MachineError and leaves the dialog as it
  // was; otherwise the running request ends first.
  void Replay(const std::string& capture);

  // The outcome of the administrator run that `elevation` started: replays
  // its capture, or leaves the dialog as it was; the bar says which.
  void TakeAdministratorRun(ui::Elevation& elevation, const platform::ProgramOutcome& outcome);

 private:
  Startup& startup_;
  ui::View& view_;
  std::string program_;
  std::ostream& err_;
  MachineDisks disks_;
  HistoryFile history_;
  std::unique_ptr<ui::Dialog> logic_;
};

}  // namespace zentrova::app
