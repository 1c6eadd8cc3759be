// Loading the controller program images the user supplies: only a file of
// the exact size with the known bytes is taken; every other file present
// is refused with one message that names it and the reason.

#include <gtest/gtest.h>

#include "core/text.h"
#include "probe_harness.h"
#include "support/memory_files.h"

namespace zentrova::probes {
namespace {

using testing::MadeUpImage;

// The image folder "images" with the files given.
class ImageFolder {
 public:
  // Creates the folder, so the absence of a file is not taken as the absence of the folder.
  ImageFolder() { files.AddFolder("images"); }
  void Put(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    // The bytes are stored as a string of the same length and values.
    files.Put("images/" + name, std::string(bytes.begin(), bytes.end()));
  }
  // Returns the refusal messages; an empty vector means no file was refused.
  std::vector<std::string> Load(ImageSet& images) { return LoadImages(files, "images", images); }

  // Public, so a test can add entries directly, such as a folder standing where a file should be.
  zentrova::testing::MemoryFiles files;
};

constexpr ImageKind kKinds[] = {ImageKind::kSss, ImageKind::kIs902c, ImageKind::kIs916,
                                ImageKind::kIs902e};

TEST(ProgramImagesTest, ValidFilesAreLoaded) {
  ImageFolder dir;
  // Each file is named after its kind's profile and holds the exact image the harness makes.
  for (ImageKind kind : kKinds) dir.Put(std::string(ProfileOf(kind).fileName), MadeUpImage(kind));
  ImageSet images;
  EXPECT_TRUE(dir.Load(images).empty());
  for (ImageKind kind : kKinds) {
    ASSERT_TRUE(images.Get(kind)) << ProfileOf(kind).fileName;
    EXPECT_TRUE(std::ranges::equal(*images.Get(kind), MadeUpImage(kind)));
  }
}

// A missing image file produces no message; only that kind stays empty.
TEST(ProgramImagesTest, AbsentFilesAreSilentlyAbsent) {
  ImageFolder dir;
  dir.Put("is916.bin", MadeUpImage(ImageKind::kIs916));
  ImageSet images;
  EXPECT_TRUE(dir.Load(images).empty());
  EXPECT_TRUE(images.Get(ImageKind::kIs916));
  EXPECT_FALSE(images.Get(ImageKind::kSss));
  EXPECT_FALSE(images.Get(ImageKind::kIs902c));
}

TEST(ProgramImagesTest, WrongFilesAreRefusedOneMessageEach) {
  ImageFolder dir;
  auto shortSss = MadeUpImage(ImageKind::kSss);
  // One byte short: 4095 where the message requires exactly 4096.
  shortSss.pop_back();
  dir.Put("sss.bin", shortSss);
  auto badHead = MadeUpImage(ImageKind::kIs902c);
  // Byte 7 is the last of the first 8 bytes that are compared.
  badHead[7] ^= 0xFF;
  dir.Put("is902c.bin", badHead);
  // A folder with an image's file name is refused as not a regular file.
  dir.files.AddFolder("images/is916.bin");
  // The IS902E image in the IS916 file's place is the wrong size for it.
  dir.Put("is902e.bin", MadeUpImage(ImageKind::kIs916));

  ImageSet images;
  const auto messages = dir.Load(images);
  // The messages follow the order of the kinds, and each refused file gives exactly one.
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[0],
            "images/sss.bin: refused: 4095 bytes, but the SSS code image has exactly 4096");
  EXPECT_EQ(messages[1],
            "images/is902c.bin: refused: its first 8 bytes are not those of the Innostor IS902C "
            "program image");
  EXPECT_EQ(messages[2], "images/is916.bin: refused: not a regular file");
  EXPECT_EQ(messages[3],
            "images/is902e.bin"
            ": refused: 11360 bytes, but the Innostor IS902E program image has "
            "exactly 8160");
  // A refused file leaves its kind unloaded; no partial image is kept.
  for (ImageKind kind : kKinds) EXPECT_FALSE(images.Get(kind));
}

TEST(ProgramImagesTest, SssTailIsChecked) {
  auto image = MadeUpImage(ImageKind::kSss);
  image.back() = 0x01;
  ImageSet images;
  // Accept returns only the reason. LoadImages prefixes the file path, as the messages above show.
  EXPECT_EQ(images.Accept(ImageKind::kSss, image),
            "its last 8 bytes are not those of the SSS code image");
  EXPECT_FALSE(images.Get(ImageKind::kSss));
}

TEST(ProgramImagesTest, AFolderWithoutImagesIsToldOnce) {
  zentrova::testing::MemoryFiles files;
  files.Put("file", "not a folder");
  files.AddFolder("empty");
  files.Put("empty/readme.txt", "no image here");
  // A missing path and a plain file both give "not a directory". A folder holding none of the four
  // file names gives one message listing them. Each case yields one message.
  const std::pair<std::string, std::string> cases[] = {
      {"missing", "missing: not a directory; no controller program image was loaded"},
      {"file", "file: not a directory; no controller program image was loaded"},
      {"empty",
       "empty: holds none of the controller program images (sss.bin, is902c.bin, is916.bin, "
       "is902e.bin); none was loaded"},
  };
  for (const auto& [dir, message] : cases) {
    ImageSet images;
    EXPECT_EQ(LoadImages(files, dir, images), std::vector<std::string>{message});
  }
}

}  // namespace
}  // namespace zentrova::probes
