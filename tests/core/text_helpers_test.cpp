/*
 * Checks ReplaceAll's single left-to-right pass and PadRight and FormatLabel's padding without
 * truncation.
 */
#include <gtest/gtest.h>

#include "core/text.h"

namespace zentrova::core {
namespace {

TEST(ReplaceAll, OnePassLeftToRightWithoutRescanningWhatItInserted) {
  EXPECT_EQ(ReplaceAll("a++b++", "++", "&"), "a&b&");
  // After the match at 0, scanning resumes past it at index 2, so the last "+" is kept.
  EXPECT_EQ(ReplaceAll("+++", "++", "&"), "&+");
  EXPECT_EQ(ReplaceAll("wwww.x", "www", "zentrova"), "zentrovaw.x");
  EXPECT_EQ(ReplaceAll("Tools and Tools", "Tools", "x\r\nTools"), "x\r\nTools and x\r\nTools");
  // An empty pattern leaves the input unchanged.
  EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
  EXPECT_EQ(ReplaceAll("", "a", "b"), "");
}

TEST(PadRight, PadsToTheWidthAndNeverCuts) {
  EXPECT_EQ(PadRight("Intel", 14), "Intel         ");
  EXPECT_EQ(PadRight("", 3), "   ");
  EXPECT_EQ(PadRight("a longer text here", 5), "a longer text here");
  // FormatLabel pads to 16 characters and then adds ": ", so "Device SN" (9 characters) gets 7
  // spaces.
  EXPECT_EQ(FormatLabel("Device SN"), "Device SN       : ");
  EXPECT_EQ(FormatLabel("More than sixteen"), "More than sixteen: ");
}

}  // namespace
}  // namespace zentrova::core
