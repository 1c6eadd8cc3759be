/*
 * Creates a uniquely named directory under the system temporary directory for one test and deletes
 * it with everything inside when destroyed. File, Read and Exists resolve names relative to it. On
 * Windows, the directory name comes from random numbers; elsewhere it comes from mkdtemp.
 */
#include "support/scratch_dir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>

namespace zentrova::testing {

#ifdef _WIN32
// No mkdtemp: a random name, taken only if no one has it (creating a
// directory that exists fails).
ScratchDir::ScratchDir() {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("zentrova-test-" + std::to_string(random()));
    std::error_code error;
    // create_directory returns false for a name that already exists, and the error overload never
    // throws, so a collision just moves on to the next attempt.
    if (std::filesystem::create_directory(path, error)) {
      path_ = std::move(path);
      return;
    }
  }
  // Reached after 100 names have all failed.
  throw std::runtime_error("cannot create a scratch directory");
}
#else
ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zentrova-test-XXXXXX").string();
  // mkdtemp fills the XXXXXX in the string's own buffer, which then becomes the path.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a scratch directory");
  path_ = pattern;
}
#endif

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // Errors are ignored, so a failed removal cannot throw from the destructor.
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDir::Read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  // A missing file leaves the stream failed, so the iterator range is empty and the result is "".
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool ScratchDir::Exists(const std::string& name) const {
  return std::filesystem::exists(path_ / name);
}

}  // namespace zentrova::testing
