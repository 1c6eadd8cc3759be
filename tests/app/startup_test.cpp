// The start-up both programs share, over files in memory: the state it
// prepares from the options, the log file and the images among the
// program's files, and the machine it opens.

#include "app/startup.h"

#include <gtest/gtest.h>

#include <sstream>

#include "probes/dump_categories.h"
#include "probes/program_images.h"
#include "support/memory_files.h"

namespace zentrova::app {
namespace {

const std::string kDemo = std::string(ZENTROVA_SOURCE_DIR) + "/examples/demo-machine.json";

// A made-up image of `kind`: the right size and the known bytes.
std::string MadeUpImage(probes::ImageKind kind) {
  const probes::ImageProfile& profile = probes::ProfileOf(kind);
  std::string image(profile.size, '\x11');
  std::copy(profile.head.begin(), profile.head.end(), image.begin());
  std::copy(profile.tail.begin(), profile.tail.end(),
            image.end() - static_cast<long>(profile.tail.size()));
  return image;
}

TEST(Startup, PreparesTheStateFromTheOptionsThroughTheProgramsFiles) {
  testing::MemoryFiles files;
  files.Put("Zentrova.dat", "an earlier run");
  files.AddFolder("images");
  files.Put("images/sss.bin", MadeUpImage(probes::ImageKind::kSss));
  files.Put("images/is916.bin", "too short");
  SharedOptions options;
  options.machine = kDemo;
  options.debugLog = true;
  options.dump = {"phison"};
  options.site = "http://www.test.localhost:8080/";
  options.offline = true;
  options.images = "images";

  Startup startup(options, files);
  std::ostringstream err;
  startup.PrepareState("zentrova-gui", err);

  ASSERT_NE(startup.sim(), nullptr);
  EXPECT_EQ(&startup.machine(), startup.sim());
  EXPECT_EQ(startup.system(), nullptr);
  const ui::AppState& state = startup.state();
  EXPECT_TRUE(state.core.switches.debug);
  EXPECT_TRUE(state.core.switches.dumpSelection);
  EXPECT_TRUE(state.core.switches.Selected(*probes::CategoryFromName("phison")));
  EXPECT_FALSE(state.net.networkEnabled);
  EXPECT_EQ(state.net.siteAddress, "http://www.test.localhost:8080/en/");
  // A debug run starts the log file afresh, in the program's files.
  EXPECT_EQ(files.Content("Zentrova.dat"), "\r\n");
  state.core.DebugLog("line");
  EXPECT_EQ(files.Content("Zentrova.dat"), "\r\nline\r\n");
  EXPECT_TRUE(state.images.Get(probes::ImageKind::kSss));
  EXPECT_FALSE(state.images.Get(probes::ImageKind::kIs916));
  EXPECT_EQ(err.str(),
            "zentrova-gui: warning: images/is916.bin: refused: 9 bytes, but the Innostor IS916 "
            "program image has exactly 11360\n");
}

TEST(Startup, WithoutSwitchesNothingIsWrittenAndAnUnusableMachineFileThrows) {
  testing::MemoryFiles files;
  SharedOptions options;
  options.machine = kDemo;
  Startup startup(options, files);
  std::ostringstream err;
  startup.PrepareState("zentrova", err);
  startup.state().core.DebugLog("line");
  EXPECT_FALSE(files.Exists("Zentrova.dat"));
  EXPECT_TRUE(startup.state().net.networkEnabled);
  EXPECT_EQ(err.str(), "");

  options.machine = std::string(ZENTROVA_SOURCE_DIR) + "/README.md";
  EXPECT_THROW(Startup unusable(options, files), platform::sim::MachineError);
}

}  // namespace
}  // namespace zentrova::app
