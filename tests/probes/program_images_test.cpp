// Loading the controller program images the user supplies: only a file of
// the exact size with the known bytes is taken; every other file present
// is refused with one message that names it and the reason.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/text.h"
#include "probe_harness.h"
#include "support/scratch_dir.h"

namespace zentrova::probes {
namespace {

using testing::MadeUpImage;

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

constexpr ImageKind kKinds[] = {ImageKind::kSss, ImageKind::kIs902c, ImageKind::kIs916,
                                ImageKind::kIs902e};

TEST(ProgramImagesTest, ValidFilesAreLoaded) {
  zentrova::testing::ScratchDir dir;
  for (ImageKind kind : kKinds) {
    WriteFile(dir.File(std::string(ProfileOf(kind).fileName)), MadeUpImage(kind));
  }
  ImageSet images;
  EXPECT_TRUE(LoadImages(dir.path(), images).empty());
  for (ImageKind kind : kKinds) {
    ASSERT_TRUE(images.Get(kind)) << ProfileOf(kind).fileName;
    EXPECT_TRUE(std::ranges::equal(*images.Get(kind), MadeUpImage(kind)));
  }
}

TEST(ProgramImagesTest, AbsentFilesAreSilentlyAbsent) {
  zentrova::testing::ScratchDir dir;
  WriteFile(dir.File("is916.bin"), MadeUpImage(ImageKind::kIs916));
  ImageSet images;
  EXPECT_TRUE(LoadImages(dir.path(), images).empty());
  EXPECT_TRUE(images.Get(ImageKind::kIs916));
  EXPECT_FALSE(images.Get(ImageKind::kSss));
  EXPECT_FALSE(images.Get(ImageKind::kIs902c));
}

TEST(ProgramImagesTest, WrongFilesAreRefusedOneMessageEach) {
  zentrova::testing::ScratchDir dir;
  auto shortSss = MadeUpImage(ImageKind::kSss);
  shortSss.pop_back();
  WriteFile(dir.File("sss.bin"), shortSss);
  auto badHead = MadeUpImage(ImageKind::kIs902c);
  badHead[7] ^= 0xFF;
  WriteFile(dir.File("is902c.bin"), badHead);
  std::filesystem::create_directory(dir.File("is916.bin"));
  // The IS902E image in the IS916 file's place is the wrong size for it.
  WriteFile(dir.File("is902e.bin"), MadeUpImage(ImageKind::kIs916));

  ImageSet images;
  const auto messages = LoadImages(dir.path(), images);
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[0],
            dir.File("sss.bin") + ": refused: 4095 bytes, but the SSS code image has exactly 4096");
  EXPECT_EQ(messages[1], dir.File("is902c.bin") +
                             ": refused: its first 8 bytes are not those of the Innostor IS902C "
                             "program image");
  EXPECT_EQ(messages[2], dir.File("is916.bin") + ": refused: not a regular file");
  EXPECT_EQ(messages[3], dir.File("is902e.bin") +
                             ": refused: 11360 bytes, but the Innostor IS902E program image has "
                             "exactly 8160");
  for (ImageKind kind : kKinds) EXPECT_FALSE(images.Get(kind));
}

TEST(ProgramImagesTest, SssTailIsChecked) {
  auto image = MadeUpImage(ImageKind::kSss);
  image.back() = 0x01;
  ImageSet images;
  EXPECT_EQ(images.Accept(ImageKind::kSss, image),
            "its last 8 bytes are not those of the SSS code image");
  EXPECT_FALSE(images.Get(ImageKind::kSss));
}

TEST(ProgramImagesTest, AFolderThatIsNotThereLoadsNothing) {
  zentrova::testing::ScratchDir dir;
  ImageSet images;
  const auto messages = LoadImages(dir.File("missing"), images);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0],
            dir.File("missing") + ": not a directory; no controller program image was loaded");
}

}  // namespace
}  // namespace zentrova::probes
