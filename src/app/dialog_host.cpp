/*
 * Owns the dialog's logic together with the disks and history services handed to it, and rebuilds
 * that logic when an administrator run's capture is replayed. The logic refers to the start-up's
 * state and machine. So a replay closes and destroys the old logic before the start-up swaps them,
 * then makes and starts a new one over the same view, disks and history.
 */
#include "app/dialog_host.h"

#include "app/machine_file.h"

namespace zentrova::app {

namespace {

constexpr const char* kCaptureName = "the administrator run's capture";

}  // namespace

DialogHost::DialogHost(Startup& startup, ui::View& view, std::string program, std::ostream& err,
                       std::optional<std::string> dataDir,
                       std::optional<std::filesystem::path> historyFolder)
    : startup_(startup),
      view_(view),
      program_(std::move(program)),
      err_(err),
      disks_(startup, std::move(dataDir)),
      history_(std::move(historyFolder),
               [this](const std::string& problem) {
                 // History warnings go to `err_` prefixed with the program name; program_ and err_
                 // are declared before history_, so they are initialised before this sink is
                 // built.
                 err_ << program_ << ": warning: " << problem << '\n';
               }),
      logic_(std::make_unique<ui::Dialog>(startup.state(), startup.machine(), startup.web(), view,
                                          &disks_, &history_)) {}

void DialogHost::Replay(const std::string& capture) {
  // The capture is parsed before anything changes, so a MachineError thrown here leaves the old
  // dialog running.
  std::unique_ptr<platform::sim::SimMachine> machine = LoadMachineText(capture, kCaptureName);
  // The old dialog sends its running request no further command, then ends
  // it: that request uses the old state and machine.
  logic_->Close();
  logic_.reset();
  // Destroying the old logic first keeps it from outliving the state and machine that this call
  // replaces.
  startup_.Replay(std::move(machine), program_, err_);
  logic_ = std::make_unique<ui::Dialog>(startup_.state(), startup_.machine(), startup_.web(), view_,
                                        &disks_, &history_);
  logic_->Start();
}

void DialogHost::TakeAdministratorRun(ui::Elevation& elevation,
                                      const platform::ProgramOutcome& outcome) {
  // Take gives nothing when the run left no capture, and the dialog then stays as it was.
  const std::optional<std::string> capture = elevation.Take(outcome);
  if (!capture) return;
  try {
    Replay(*capture);
    elevation.Replayed();
  } catch (const platform::sim::MachineError& e) {
    // A capture that fails to load is reported through the elevation instead of propagating.
    elevation.CaptureUnusable(e.what());
  }
}

}  // namespace zentrova::app
