// A web service that answers with binary bytes or far too much: the
// reports are still composed, nothing is lost from the table.

#include <gtest/gtest.h>

#include "dialog_harness.h"

namespace zentrova::ui {
namespace {

std::string EveryByte() {
  std::string bytes;
  for (int round = 0; round < 4; ++round) {
    for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  }
  return bytes;
}

TEST(HostileServicesTest, BinaryAnswersAreTextsLikeAnyOther) {
  DialogHarness h(TwoPartitionFlashMachine());
  h.Serve({.identity = EveryByte(), .flash = EveryByte(), .version = EveryByte(), .ssd = EveryByte()});
  h.Start();
  h.Select('F');
  h.Select('E');
  EXPECT_FALSE(h.Pane().empty());
  EXPECT_EQ(h.Row('E')[core::VidText], "0951");
  EXPECT_EQ(h.Row('F')[core::VidText], "0951");
  EXPECT_TRUE(h.state.net.networkEnabled);  // an odd answer is still an answer
}

TEST(HostileServicesTest, AnswerOfFiveMebibytesIsAFailedRequest) {
  DialogHarness h(TwoPartitionFlashMachine());
  h.Serve({.identity = std::string(5 << 20, '#'), .version = std::string(5 << 20, 'x')});
  h.Start();
  EXPECT_FALSE(h.state.net.networkEnabled);  // the latch: no more requests this run
  EXPECT_NE(h.Pane().find("Network error, the request for chipmodel failed!"), std::string::npos)
      << h.Pane();
  EXPECT_EQ(h.Row('E')[core::SerialNumber], "001CC0EC3490");
}

}  // namespace
}  // namespace zentrova::ui
