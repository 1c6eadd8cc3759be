#pragma once
// The controller program images: code that the SSS and Innostor probes
// download into the controller before they ask for the flash ID. They are
// the controller makers' code, so the program does not carry them: the user
// supplies them as files, and a file is accepted only when its size is
// exact and the bytes known of the image match. A program that is not the
// controller's is never sent to its processor; without an image the probe
// leaves out the download and the commands that depend on it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace zentrova::probes {

enum class ImageKind : std::size_t {
  kSss,     // the SSS code image
  kIs902c,  // Innostor IS902C
  kIs916,   // Innostor IS916
  kIs902e,  // Innostor IS902E
};
inline constexpr std::size_t kImageKindCount = 4;

// What is known of one image: its file name, its exact size and the bytes
// it must begin and end with.
struct ImageProfile {
  ImageKind kind;
  std::string_view fileName;
  std::string_view description;
  std::size_t size;
  std::span<const std::uint8_t> head;
  std::span<const std::uint8_t> tail;
};

const ImageProfile& ProfileOf(ImageKind kind);

class ImageSet {
 public:
  // The accepted image, or nothing when it is absent.
  std::optional<std::span<const std::uint8_t>> Get(ImageKind kind) const;

  // Keeps `bytes` as the image of `kind` when they fit its profile; otherwise
  // the image stays as it was and the reason is returned.
  std::optional<std::string> Accept(ImageKind kind, std::vector<std::uint8_t> bytes);

 private:
  std::array<std::optional<std::vector<std::uint8_t>>, kImageKindCount> images_;
};

// Loads every image file present in the folder `dir` of `files` (sss.bin,
// is902c.bin, is916.bin, is902e.bin). An absent file leaves its image
// absent without a word; a file that is present but cannot be used is
// refused, and the result holds one message per refused file naming the
// file and the reason. A `dir` that is not a directory, or that holds none
// of the files, gives one message and loads nothing.
std::vector<std::string> LoadImages(platform::Files& files, const std::string& dir,
                                    ImageSet& images);

}  // namespace zentrova::probes
