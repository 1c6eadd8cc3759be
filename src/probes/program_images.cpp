#include "probes/program_images.h"

#include <algorithm>
#include <filesystem>

#include "core/text.h"

namespace zentrova::probes {

namespace {

// The SSS code image begins with a table of seven long jumps and ends with
// eight known bytes.
constexpr std::uint8_t kSssHead[] = {0x02, 0xB0, 0x15, 0x02, 0x2D, 0x3A, 0x02,
                                     0x2D, 0xE7, 0x02, 0x1C, 0xAF, 0x02, 0x2E,
                                     0x3E, 0x02, 0x2E, 0x50, 0x02, 0x67, 0x23};
constexpr std::uint8_t kSssTail[] = {0x32, 0x02, 0x00, 0x42, 0x02, 0x02, 0x27, 0x00};
constexpr std::uint8_t kIs902cHead[] = {0x02, 0xFA, 0xDF, 0x75, 0x84, 0x15, 0x75, 0x85};
constexpr std::uint8_t kIs916Head[] = {0x02, 0xEC, 0x0F, 0x8E, 0x42, 0x8F, 0x43, 0xAF};
constexpr std::uint8_t kIs902eHead[] = {0x02, 0xDF, 0xA2, 0x75, 0x84, 0x15, 0x75, 0x85};

const std::array<ImageProfile, kImageKindCount> kProfiles = {{
    {ImageKind::kSss, "sss.bin", "the SSS code image", 4096, kSssHead, kSssTail},
    {ImageKind::kIs902c, "is902c.bin", "the Innostor IS902C program image", 6928, kIs902cHead, {}},
    {ImageKind::kIs916, "is916.bin", "the Innostor IS916 program image", 11360, kIs916Head, {}},
    {ImageKind::kIs902e, "is902e.bin", "the Innostor IS902E program image", 8160, kIs902eHead, {}},
}};

bool StartsWith(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> head) {
  return bytes.size() >= head.size() && std::equal(head.begin(), head.end(), bytes.begin());
}

bool EndsWith(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> tail) {
  return bytes.size() >= tail.size() &&
         std::equal(tail.begin(), tail.end(), bytes.end() - static_cast<long>(tail.size()));
}

// Why `bytes` is not the image of `profile`, or nothing when it is.
std::optional<std::string> Mismatch(const ImageProfile& profile,
                                    std::span<const std::uint8_t> bytes) {
  const std::string what(profile.description);
  if (bytes.size() != profile.size) {
    return core::Format("%zu bytes, but %s has exactly %zu", bytes.size(), what.c_str(),
                        profile.size);
  }
  if (!StartsWith(bytes, profile.head)) {
    return core::Format("its first %zu bytes are not those of %s", profile.head.size(),
                        what.c_str());
  }
  if (!EndsWith(bytes, profile.tail)) {
    return core::Format("its last %zu bytes are not those of %s", profile.tail.size(),
                        what.c_str());
  }
  return std::nullopt;
}

// Reads one image file; the reason on failure. The size is checked before
// anything is read, so a wrong file of any size costs nothing.
std::optional<std::string> ReadImage(platform::Files& files, const std::string& file,
                                     const platform::FileStatus& status,
                                     const ImageProfile& profile,
                                     std::vector<std::uint8_t>& bytes) {
  if (status.kind != platform::FileKind::kRegular) return "not a regular file";
  if (status.size != profile.size) {
    return core::Format("%ju bytes, but %s has exactly %zu", std::uintmax_t{status.size},
                        std::string(profile.description).c_str(), profile.size);
  }
  const std::optional<std::string> content = files.Read(file);
  if (!content) return "cannot be opened for reading";
  bytes.assign(content->begin(), content->end());
  return std::nullopt;
}

// A folder that holds none of the images is told, with the names looked for.
std::string NoImageText() {
  std::string names;
  for (const ImageProfile& profile : kProfiles) {
    if (!names.empty()) names += ", ";
    names += profile.fileName;
  }
  return "holds none of the controller program images (" + names + "); none was loaded";
}

}  // namespace

const ImageProfile& ProfileOf(ImageKind kind) { return kProfiles[static_cast<std::size_t>(kind)]; }

std::optional<std::span<const std::uint8_t>> ImageSet::Get(ImageKind kind) const {
  const auto& image = images_[static_cast<std::size_t>(kind)];
  if (!image) return std::nullopt;
  return std::span<const std::uint8_t>(*image);
}

std::optional<std::string> ImageSet::Accept(ImageKind kind, std::vector<std::uint8_t> bytes) {
  if (auto reason = Mismatch(ProfileOf(kind), bytes)) return reason;
  images_[static_cast<std::size_t>(kind)] = std::move(bytes);
  return std::nullopt;
}

std::vector<std::string> LoadImages(platform::Files& files, const std::string& dir,
                                    ImageSet& images) {
  if (files.Status(dir).kind != platform::FileKind::kDirectory) {
    return {dir + ": not a directory; no controller program image was loaded"};
  }
  std::vector<std::string> refused;
  bool anyPresent = false;
  for (const ImageProfile& profile : kProfiles) {
    // Only the name is composed here; the file itself is reached through `files`.
    // "/" on every system; the folder's name is kept byte for byte (a
    // path would read it in the ANSI code page on Windows).
    std::string folder = dir;
#ifdef _WIN32
    std::replace(folder.begin(), folder.end(), '\\', '/');
#endif
    const std::string name(profile.fileName);
    const std::string file =
        folder.empty() ? name : folder + (folder.back() == '/' ? "" : "/") + name;
    const platform::FileStatus status = files.Status(file);
    if (status.kind == platform::FileKind::kAbsent) continue;
    anyPresent = true;
    std::vector<std::uint8_t> bytes;
    std::optional<std::string> reason = ReadImage(files, file, status, profile, bytes);
    if (!reason) reason = images.Accept(profile.kind, std::move(bytes));
    if (reason) refused.push_back(file + ": refused: " + *reason);
  }
  if (!anyPresent) refused.push_back(dir + ": " + NoImageText());
  return refused;
}

}  // namespace zentrova::probes
