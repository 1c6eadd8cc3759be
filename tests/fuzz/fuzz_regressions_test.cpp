// Replays every committed fuzz input (the seed corpora and the inputs of
// fixed faults) through its target in the ordinary sanitizer build.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "targets.h"

namespace zentrova::fuzz {
namespace {

namespace fs = std::filesystem;

TEST(FuzzRegressionTest, EveryKeptInputRunsCleanly) {
  std::size_t inputs = 0;
  for (const char* kind : {"corpus", "regressions"}) {
    const fs::path root = fs::path(ZENTROVA_SOURCE_DIR) / "fuzz" / kind;
    if (!fs::exists(root)) continue;
    for (const auto& dir : fs::directory_iterator(root)) {
      if (!dir.is_directory()) continue;
      const Target target = FindTarget(dir.path().filename().string());
      ASSERT_NE(target, nullptr) << "no fuzz target for " << dir.path();
      for (const auto& file : fs::directory_iterator(dir.path())) {
        std::ifstream in(file.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        SCOPED_TRACE(file.path().string());
        target(bytes.data(), bytes.size());
        ++inputs;
      }
    }
  }
  EXPECT_GT(inputs, 0u) << "the fuzz corpora are missing";
}

// A target of fuzz/targets.list without seeds starts each run from nothing
// and has nothing for this test to replay.
TEST(FuzzRegressionTest, EveryTargetHasSeeds) {
  const std::vector<std::string_view> names = TargetNames();
  ASSERT_FALSE(names.empty()) << "fuzz/targets.list names no target";
  for (const std::string_view name : names) {
    const fs::path seeds = fs::path(ZENTROVA_SOURCE_DIR) / "fuzz" / "corpus" / name;
    EXPECT_TRUE(fs::is_directory(seeds) && !fs::is_empty(seeds)) << "no seeds in " << seeds;
    EXPECT_NE(FindTarget(name), nullptr) << name;
  }
}

}  // namespace
}  // namespace zentrova::fuzz
