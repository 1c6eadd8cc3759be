// "Inspect as administrator" end to end, with a stand-in for pkexec on
// PATH: the command line runs as this user, captures the machine that a
// privileged run would see and writes it to standard output; the dialog
// replays it. The dialog starts on the same machine as seen without the
// privilege (every command refused with "needs privilege").

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/dialog_host.h"
#include "app/startup.h"
#include "platform/linux/process_runner.h"
#include "support/memory_files.h"
#include "support/scratch_dir.h"
#include "ui/elevation.h"
#include "ui/screen_record.h"

namespace zentrova::app {
namespace {

const std::string kMachine =
    std::string(ZENTROVA_SOURCE_DIR) + "/tests/vm/machines/phison-flash.json";

// The machine file with every device refusing every command for want of
// the privilege, as the dialog's own run sees it.
std::string Unprivileged(const testing::ScratchDir& dir) {
  std::ifstream in(kMachine);
  nlohmann::ordered_json machine = nlohmann::ordered_json::parse(in);
  for (auto& [name, device] : machine["devices"].items()) {
    device = {{"scsiDefault", "fail"}, {"ataDefault", "fail"}, {"failReason", "needs-privilege"}};
  }
  const std::string path = dir.File("unprivileged.json");
  std::ofstream(path) << machine.dump(2);
  return path;
}

// Puts an executable `pkexec` with `body` first on PATH while it lives.
class StandInPkexec {
 public:
  StandInPkexec(const testing::ScratchDir& dir, const std::string& body)
      : path_(std::getenv("PATH") ? std::getenv("PATH") : "") {
    const std::string script = dir.File("pkexec");
    std::ofstream(script) << "#!/bin/sh\n" << body << '\n';
    ::chmod(script.c_str(), 0755);
    ::setenv("PATH", (dir.path().string() + ":" + path_).c_str(), 1);
  }
  ~StandInPkexec() { ::setenv("PATH", path_.c_str(), 1); }

 private:
  std::string path_;
};

struct ShownReport {
  std::vector<std::string> list;
  std::string pane;
};

ShownReport Shown(const ui::ScreenRecord& screen) {
  const ui::Screen s = screen.screen();
  return {s.list, s.pane};
}

class ElevatedReplay : public ::testing::Test {
 protected:
  ElevatedReplay() {
    SharedOptions options;
    options.machine = Unprivileged(dir_);
    options.offline = true;
    startup_ = std::make_unique<Startup>(options, files_);
    startup_->PrepareState("zentrova-gui", err_);
    host_ = std::make_unique<DialogHost>(*startup_, screen_, "zentrova-gui", err_);
    host_->Start();
    host_->logic().WaitIdle();
  }

  // Presses the button, as the dialog does, on this thread.
  void Inspect() {
    platform::linux_backend::ProcessRunner runner;
    const std::vector<std::string> command = elevation_.Start();
    host_->TakeAdministratorRun(elevation_, runner.Run(command));
    host_->logic().WaitIdle();
  }

  testing::ScratchDir dir_;
  testing::MemoryFiles files_;
  std::ostringstream err_;
  ui::ScreenRecord screen_;
  std::unique_ptr<Startup> startup_;
  std::unique_ptr<DialogHost> host_;
  ui::Elevation elevation_{ZENTROVA_PROGRAM};
};

TEST_F(ElevatedReplay, ShowsTheControllerThatTheAdministratorCaptureHolds) {
  const ShownReport before = Shown(screen_);
  ASSERT_EQ(before.list.size(), 1u);
  EXPECT_EQ(before.pane.find("Phison"), std::string::npos) << before.pane;

  StandInPkexec pkexec(dir_, "exec \"$@\" --machine '" + kMachine + "'");
  Inspect();
  EXPECT_TRUE(elevation_.replaying()) << elevation_.bar().text;
  const ShownReport after = Shown(screen_);
  EXPECT_EQ(after.list, before.list);
  EXPECT_NE(after.pane.find("Controller      : Phison"), std::string::npos) << after.pane;
  EXPECT_NE(after.pane.find("Flash ID        : 98DE9532"), std::string::npos) << after.pane;
}

TEST_F(ElevatedReplay, CancelOrAnUnusableCaptureLeavesTheDialogAsItWas) {
  const ShownReport before = Shown(screen_);
  const struct {
    const char* pkexec;
    const char* says;
  } cases[] = {
      {"exit 126", "cancelled"},
      {"echo 'not a machine file'", "no usable result"},
  };
  for (const auto& c : cases) {
    StandInPkexec pkexec(dir_, c.pkexec);
    elevation_.Offer();
    Inspect();
    EXPECT_NE(elevation_.bar().text.find(c.says), std::string::npos) << elevation_.bar().text;
    EXPECT_TRUE(elevation_.bar().button);
    EXPECT_FALSE(elevation_.replaying());
    EXPECT_EQ(Shown(screen_).list, before.list);
    EXPECT_EQ(Shown(screen_).pane, before.pane);
  }
}

}  // namespace
}  // namespace zentrova::app
