// GBK texts decoded for display and for pages.

#include "service/gbk_decode.h"

#include <gtest/gtest.h>

namespace zentrova::service {
namespace {

TEST(GbkTextTest, DecodesForDisplayAndSurvivesBadBytes) {
  struct Case {
    std::string gbk;
    std::string utf8;
  };
  const Case cases[] = {
      {"Device SN       : AA00\r\n", "Device SN       : AA00\r\n"},
      {"\xB6\xD4\xC6\xEB\xC9\xC8\xC7\xF8", "\xE5\xAF\xB9\xE9\xBD\x90\xE6\x89\x87\xE5\x8C\xBA"},
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},                         // not GBK: replaced, decoding goes on
      {"ok\xB6", "ok\xEF\xBF\xBD"},  // a lead byte without its second byte
      {std::string("x\0y", 3), std::string("x\0y", 3)},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(GbkToUtf8(c.gbk), c.utf8);
}

}  // namespace
}  // namespace zentrova::service
