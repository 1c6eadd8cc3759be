// The files of the file system, rooted at a directory: what a name finds,
// what is read, and what a write may and may not do.

#include "platform/disk_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "support/scratch_dir.h"

namespace zentrova::platform {
namespace {

using zentrova::testing::ScratchDir;

// Each name is looked up under the root given to DiskFiles. A dangling link and a named pipe both
// report kOther with size 0, not kAbsent, and a directory also reports size 0. The last case names
// the file by the path dir.File returns rather than by its bare name, and must find the same file.
TEST(DiskFiles, StatusTellsWhatANameFinds) {
  ScratchDir dir;
  std::ofstream(dir.File("five.bin"), std::ios::binary) << "12345";
  std::filesystem::create_directory(dir.File("folder"));
  // The link points at "gone", which is never created, so it dangles.
  std::filesystem::create_symlink(dir.File("gone"), dir.File("dangling"));
  // The pipe case depends on this node, so the test stops here if mkfifo fails.
  ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0600), 0);
  DiskFiles files(dir.path());
  struct Case {
    std::string name;
    FileKind kind;
    std::uint64_t size;
  };
  const Case cases[] = {
      {"five.bin", FileKind::kRegular, 5}, {"folder", FileKind::kDirectory, 0},
      {"absent", FileKind::kAbsent, 0},    {"dangling", FileKind::kOther, 0},
      {"pipe", FileKind::kOther, 0},       {dir.File("five.bin"), FileKind::kRegular, 5},
  };
  for (const Case& c : cases) {
    const FileStatus status = files.Status(c.name);
    EXPECT_EQ(status.kind, c.kind) << c.name;
    EXPECT_EQ(status.size, c.size) << c.name;
  }
}

TEST(DiskFiles, WritesAppendOrReplaceUnderTheRootAndReadBack) {
  ScratchDir dir;
  DiskFiles files(dir.path());
  // The explicit length keeps the NUL byte, which a plain literal would cut off.
  EXPECT_TRUE(files.Write("log", std::string("a\0b", 3), WriteMode::kAppend));
  EXPECT_TRUE(files.Write("log", "\r\n", WriteMode::kAppend));
  // dir.Read goes to the disk directly, so the bytes, including the untranslated "\r\n", are
  // checked apart from DiskFiles itself.
  EXPECT_EQ(dir.Read("log"), std::string("a\0b\r\n", 5));
  EXPECT_EQ(files.Read("log"), std::string("a\0b\r\n", 5));
  EXPECT_TRUE(files.Write("log", "new", WriteMode::kReplace));
  EXPECT_EQ(files.Read(dir.File("log")), "new");
}

TEST(DiskFiles, WhatCannotBeReachedFailsAndCreatesNothing) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.File("folder"));
  DiskFiles files(dir.path());
  // A write into a missing directory fails rather than creating that directory.
  EXPECT_FALSE(files.Write("no-such-dir/log", "lost", WriteMode::kAppend));
  EXPECT_FALSE(dir.Exists("no-such-dir"));
  EXPECT_FALSE(files.Write("folder", "lost", WriteMode::kReplace));
  EXPECT_FALSE(files.Read("absent"));
  EXPECT_FALSE(files.Read("folder"));

  // A default-constructed Files sees nothing, even by a full path, and writes nothing.
  Files none;
  EXPECT_EQ(none.Status(dir.File("folder")).kind, FileKind::kAbsent);
  EXPECT_FALSE(none.Write(dir.File("log"), "lost", WriteMode::kAppend));
  EXPECT_FALSE(dir.Exists("log"));
}

}  // namespace
}  // namespace zentrova::platform
