#pragma once
// Whole disks of a Windows machine opened for the capacity verification:
// "\\.\PHYSICALDRIVEn". Its volumes are the drive letters whose device
// number is that disk's. A disk with a mounted volume (a letter with a file
// system) is refused, as is one that is neither on USB nor a card (the
// disk's own storage descriptor, else its volumes': bus USB, SD or MMC, or
// a removable drive), and one Windows does not open for writing. Reads and
// writes go past the system's caches (unbuffered, write-through), at byte
// offsets, through sector-aligned buffers.

#include <memory>
#include <string>

#include "platform/block_device.h"
#include "platform/windows/win32_api.h"
#include "platform/windows/windows_platform.h"

namespace zentrova::platform::windows {

class WindowsDisks final : public BlockDevices {
 public:
  // `api` must outlive this and the disks it opens.
  explicit WindowsDisks(Win32Api& api) : api_(api), platform_(api) {}
  // Owning its seam.
  explicit WindowsDisks(std::unique_ptr<Win32Api> api)
      : owned_(std::move(api)), api_(*owned_), platform_(api_) {}

  std::optional<DiskIdentity> Describe(const std::string& path) override;
  OpenedDisk OpenForWriting(const std::string& path) override;

 private:
  std::unique_ptr<Win32Api> owned_;
  Win32Api& api_;
  WindowsPlatform platform_;
};

}  // namespace zentrova::platform::windows
