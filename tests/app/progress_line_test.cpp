// The command line's progress line: shown only on a terminal (and not with
// --verbose), each update written over the last, wiped at the end.

#include "app/progress_line.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zentrova::app {
namespace {

TEST(ProgressLineTest, ShownOnlyOnATerminalWithoutVerbose) {
  EXPECT_TRUE(ShowsProgressLine(true, false));
  EXPECT_FALSE(ShowsProgressLine(true, true));
  EXPECT_FALSE(ShowsProgressLine(false, false));
  EXPECT_FALSE(ShowsProgressLine(false, true));
}

TEST(ProgressLineTest, EachUpdateWritesOverTheLastAndTheEndWipesIt) {
  std::ostringstream err;
  ProgressLine line(err);
  line.Show("");  // nothing shown yet: nothing written
  EXPECT_EQ(err.str(), "");
  line.Show("Inspecting E: for 2 s...");
  line.Show("Inspecting E: for 2 s...");  // unchanged: nothing written
  line.Show("Inspecting F:...");
  line.Show("");
  EXPECT_EQ(err.str(),
            "\rInspecting E: for 2 s..."
            "\rInspecting F:...        "
            "\r                \r");
}

}  // namespace
}  // namespace zentrova::app
