// The command log's dump form and the log file's byte-level semantics.

#include <gtest/gtest.h>

#include "core/command_log.h"
#include "core/log_file.h"
#include "platform/disk_files.h"
#include "support/scratch_dir.h"

namespace zentrova::core {
namespace {

using testing::ScratchDir;

// Each byte becomes two uppercase hex digits and a space, and a "\r\n" comes before bytes 0, 16,
// 32 and so on. So 17 bytes give one full line and then "\r\n10 ", and 0 bytes give nothing.
TEST(CommandLogTest, DumpBreaksLinesEverySixteenBytes) {
  struct Case {
    std::size_t count;
    std::string expected;
  };
  const std::string line16 = "\r\n00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F ";
  const Case cases[] = {
      {0, ""},
      {2, "\r\n00 01 "},
      {16, line16},
      {17, line16 + "\r\n10 "},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes(c.count);
    for (std::size_t i = 0; i < c.count; ++i) bytes[i] = static_cast<std::uint8_t>(i);
    CommandLog log;
    log.Dump(bytes);
    EXPECT_EQ(log.text(), c.expected) << c.count << " bytes";
  }
}

// The first Heading replaces "old text". The second format opens with %s, which takes the log's
// current text, so the new heading is appended; the only argument, 'F', fills %c.
TEST(CommandLogTest, HeadingReplacesButSelfFormatAppends) {
  CommandLog log;
  log.Set("old text");
  log.Heading("\r\n\r\nExec Phison CMD for %c:(GET FC)\r\n", 'E');
  EXPECT_EQ(log.text(), "\r\n\r\nExec Phison CMD for E:(GET FC)\r\n");
  log.Heading("%s\r\n\r\nExec CMD for %c:(GET ChipModel)\r\n", 'F');
  EXPECT_EQ(log.text(),
            "\r\n\r\nExec Phison CMD for E:(GET FC)\r\n\r\n\r\nExec CMD for F:(GET ChipModel)\r\n");
}

// The log file over the files of a scratch directory, as the program
// writes it in its current directory.
TEST(LogFileTest, TextModeStoresEveryLineFeedAsCrLfAndStopsAtZero) {
  // "A\r\nB" is stored as "A\r\r\nB\r\n": each LF gains a CR, the existing CR is kept, and one
  // line break ends the write. "X\0Y" stops at the zero, leaving "X\r\n".
  ScratchDir dir;
  platform::DiskFiles files(dir.path());
  LogFile file(files);
  file.Append("A\r\nB", LogMode::kAppend);
  EXPECT_EQ(dir.Read("Zentrova.dat"), std::string("A\r\r\nB\r\n"));
  file.Append(std::string("X\0Y", 3), LogMode::kAppend);
  EXPECT_EQ(dir.Read("Zentrova.dat"), std::string("A\r\r\nB\r\nX\r\n"));
}

// kStartAfresh empties the file before writing, so an empty text leaves just the added "\r\n".
TEST(LogFileTest, StartingAfreshEmptiesTheFileFirst) {
  ScratchDir dir;
  platform::DiskFiles files(dir.path());
  LogFile file(files);
  file.Append("earlier run", LogMode::kAppend);
  file.Append("", LogMode::kStartAfresh);
  EXPECT_EQ(dir.Read("Zentrova.dat"), "\r\n");
  EXPECT_EQ(file.Read(), "\r\n");
}

// A path in a missing directory makes Append do nothing and Read yield no content. A LogFile built
// without files behaves the same way.
TEST(LogFileTest, UnopenableFileIsSilent) {
  ScratchDir dir;
  platform::DiskFiles files(dir.path());
  LogFile file(files, "no-such-dir/Zentrova.dat");
  file.Append("lost", LogMode::kAppend);  // must neither throw nor create anything
  EXPECT_FALSE(dir.Exists("no-such-dir"));
  EXPECT_FALSE(file.Read());
  LogFile nowhere;
  nowhere.Append("lost", LogMode::kAppend);
  EXPECT_FALSE(nowhere.Read());
}

}  // namespace
}  // namespace zentrova::core
