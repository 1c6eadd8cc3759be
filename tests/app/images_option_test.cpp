// The controller program images on the command line: --images DIR or the
// ZENTROVA_IMAGES environment variable. Without an image nothing is
// downloaded; a wrong file is refused with a warning and counts as absent.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/run.h"
#include "probes/program_images.h"
#include "support/scratch_dir.h"

namespace zentrova::app {
namespace {

struct Result {
  int code;
  nlohmann::json out;
  std::string err;
};

// Runs without a DiskFiles argument and parses standard output only when it is not empty, so a run
// that prints nothing yields a null json instead of throwing.
Result RunJson(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int code = RunZentrova(args, out, err);
  return {code, out.str().empty() ? nlohmann::json() : nlohmann::json::parse(out.str()), err.str()};
}

// An SSS flash disk on drive E.
constexpr char kMachine[] = R"({
  "format": "zentrova-machine/1",
  "clock": "2012-09-20 15:56:02",
  "drives": [ { "root": "E:\\", "descriptor": { "busType": 7 }, "device": "sss" } ],
  "devices": { "sss": { "responder": "sss", "params": { "flashId": "98 DE 95 32" } } }
})";

// A made-up SSS image: the right size and known bytes.
std::vector<char> SssImage() {
  // Fills profile.size bytes with 0x11, then overwrites the start with the profile's head bytes
  // and the end with its tail bytes.
  const probes::ImageProfile& profile = probes::ProfileOf(probes::ImageKind::kSss);
  std::vector<char> image(profile.size, 0x11);
  std::copy(profile.head.begin(), profile.head.end(), image.begin());
  std::copy(profile.tail.begin(), profile.tail.end(),
            image.end() - static_cast<long>(profile.tail.size()));
  return image;
}

class ImagesOptionTest : public ::testing::Test {
 protected:
  // ZENTROVA_IMAGES is unset here and in the destructor, so neither the caller's environment nor a
  // test that sets it affects another test. The images folder starts empty.
  ImagesOptionTest() {
    unsetenv("ZENTROVA_IMAGES");
    std::ofstream(dir_.File("machine.json")) << kMachine;
    std::filesystem::create_directory(dir_.File("images"));
  }
  ~ImagesOptionTest() override { unsetenv("ZENTROVA_IMAGES"); }

  void WriteImage(const std::vector<char>& bytes) {
    std::ofstream(dir_.File("images/sss.bin"), std::ios::binary)
        .write(bytes.data(), static_cast<long>(bytes.size()));
  }
  Result Run(std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"--machine", dir_.File("machine.json"), "--json"};
    args.insert(args.end(), more.begin(), more.end());
    return RunJson(args);
  }
  // Counts recorded commands whose direction is "out"; each comparison adds 1 when it is true.
  static int Downloads(const Result& r) {
    int n = 0;
    for (const auto& c : r.out["commands"]) n += c["direction"] == "out";
    return n;
  }
  // The flash ID is read from element 13 of table row "69", which stays empty when no image was
  // downloaded.
  static std::string FlashId(const Result& r) { return r.out["table"]["69"][13]; }

  zentrova::testing::ScratchDir dir_;
};

TEST_F(ImagesOptionTest, WithoutImagesNothingIsDownloaded) {
  const Result r = Run();
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(Downloads(r), 0);
  EXPECT_EQ(FlashId(r), "");
  EXPECT_EQ(r.err, "");
}

// The same valid image is downloaded exactly once, whether its folder comes from --images or from
// ZENTROVA_IMAGES, and the flash ID then appears without spaces.
TEST_F(ImagesOptionTest, ValidImageFromTheOptionOrTheEnvironmentIsDownloaded) {
  WriteImage(SssImage());
  const Result fromOption = Run({"--images", dir_.File("images")});
  EXPECT_EQ(Downloads(fromOption), 1);
  EXPECT_EQ(FlashId(fromOption), "98DE9532");
  EXPECT_EQ(fromOption.err, "");

  setenv("ZENTROVA_IMAGES", dir_.File("images").c_str(), 1);
  const Result fromEnvironment = Run();
  EXPECT_EQ(Downloads(fromEnvironment), 1);
  EXPECT_EQ(FlashId(fromEnvironment), "98DE9532");
}

// Changing only the first byte is enough for the image to be refused: nothing is downloaded, the
// run still exits 0, and standard error holds exactly one warning naming the file.
TEST_F(ImagesOptionTest, WrongImageIsRefusedWithOneWarning) {
  std::vector<char> image = SssImage();
  image[0] = 0x00;
  WriteImage(image);
  const Result r = Run({"--images", dir_.File("images")});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(Downloads(r), 0);
  EXPECT_EQ(r.err, "zentrova: warning: " + dir_.File("images/sss.bin") +
                       ": refused: its first 21 bytes are not those of the SSS code image\n");
}

// A missing folder given by --images is a usage error with exit 2, while the same folder given by
// ZENTROVA_IMAGES only warns that it is not a directory.
TEST_F(ImagesOptionTest, MissingFolderIsABadOptionButABadEnvironmentOnlyWarns) {
  EXPECT_EQ(Run({"--images", dir_.File("nowhere")}).code, 2);
  setenv("ZENTROVA_IMAGES", dir_.File("nowhere").c_str(), 1);
  const Result r = Run();
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.err.find("nowhere: not a directory"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace zentrova::app
