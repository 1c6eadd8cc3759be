// The status log: entry form, time stamps and posting from two threads.

#include <gtest/gtest.h>

#include <thread>

#include "core/status_log.h"

namespace zentrova::core {
namespace {

// std::tm counts years from 1900 and months from 0, so At(2012, 9, 20, ...) sets tm_year 112 and
// tm_mon 8.
std::tm At(int year, int month, int day, int h, int m, int s) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = h;
  t.tm_min = m;
  t.tm_sec = s;
  return t;
}

// Each entry is an optional "[YYYY-MM-DD hh:mm:ss] " stamp, the text and ";\r\n\r\n". After each
// post, the display callback gets the whole log.
TEST(StatusLogTest, EntriesCarryStampAndSeparator) {
  StatusLog log;
  std::string shown;
  log.SetDisplay([&](const std::string& whole) { shown = whole; });
  log.Post("On E:\\ found the controller -> Phison", At(2012, 9, 20, 15, 56, 2));
  log.Post("second", std::nullopt);  // no local time: no stamp
  const std::string expected =
      "[2012-09-20 15:56:02] On E:\\ found the controller -> Phison;\r\n\r\nsecond;\r\n\r\n";
  EXPECT_EQ(log.text(), expected);
  EXPECT_EQ(shown, expected);
  log.Empty();
  EXPECT_EQ(log.text(), "");
}

// Each thread posts 2000 entries of 25 bytes (20 tag characters plus ";\r\n\r\n"), so 100000 bytes
// must result. Reading back in 25-byte slices, every slice must be one whole entry, which shows no
// entry was interleaved.
TEST(StatusLogTest, TwoThreadsLoseAndTearNothing) {
  StatusLog log;
  constexpr int kPerThread = 2000;
  auto poster = [&](char tag) {
    for (int i = 0; i < kPerThread; ++i) log.Post(std::string(20, tag), std::nullopt);
  };
  std::thread a(poster, 'a');
  std::thread b(poster, 'b');
  a.join();
  b.join();
  const std::string text = log.text();
  const std::string entryA = std::string(20, 'a') + ";\r\n\r\n";
  const std::string entryB = std::string(20, 'b') + ";\r\n\r\n";
  ASSERT_EQ(text.size(), 2 * kPerThread * entryA.size());
  int countA = 0, countB = 0;
  for (std::size_t at = 0; at < text.size(); at += entryA.size()) {
    const std::string entry = text.substr(at, entryA.size());
    if (entry == entryA) ++countA;
    else if (entry == entryB) ++countB;
    else FAIL() << "torn entry at " << at << ": " << entry;
  }
  EXPECT_EQ(countA, kPerThread);
  EXPECT_EQ(countB, kPerThread);
}

}  // namespace
}  // namespace zentrova::core
