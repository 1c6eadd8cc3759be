// The device tree read as plain files, below a root prefix ("" for this
// computer, a folder for a captured tree): the layout of sysfs (devices/,
// class/, bus/, uevent, subsystem links) and of the udev database
// (run/udev/data). Names, values and the order of enumeration are those
// that libudev gives. Only what a query names is read: the class or bus
// folder of one subsystem, and the folders of the devices asked about.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string_view>

#include "platform/linux/device_view.h"

namespace zentrova::platform::linux_backend {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSysDevices = "/sys/devices";
// Attribute values end at their first line break characters.
constexpr const char* kTrailingBreaks = "\n\r";

std::optional<std::string> ReadWholeFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string out;
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n > 0) {
      out.append(chunk, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      ::close(fd);
      if (n < 0) return std::nullopt;
      return out;
    }
  }
}

bool IsPlainName(const std::string& name) {
  return !name.empty() && name.find("..") == std::string::npos && name.front() != '/';
}

// KEY=value lines of a uevent file.
std::optional<std::string> UeventValue(std::string_view uevent, std::string_view key) {
  while (!uevent.empty()) {
    const std::size_t end = std::min(uevent.find('\n'), uevent.size());
    const std::string_view line = uevent.substr(0, end);
    if (line.size() > key.size() && line.starts_with(key) && line[key.size()] == '=') {
      return std::string(line.substr(key.size() + 1));
    }
    uevent.remove_prefix(std::min(end + 1, uevent.size()));
  }
  return std::nullopt;
}

std::uint32_t ToNumber(const std::optional<std::string>& text) {
  if (!text) return 0;
  try {
    return static_cast<std::uint32_t>(std::stoul(*text));
  } catch (const std::exception&) {
    return 0;
  }
}

std::string LastComponent(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// md and dm devices come after all others; the rest by syspath.
bool EnumerationOrder(const SysDevice& a, const SysDevice& b) {
  auto late = [](const std::string& syspath) {
    return syspath.find("/block/md") != std::string::npos ||
           syspath.find("/block/dm-") != std::string::npos;
  };
  const bool lateA = late(a.syspath);
  const bool lateB = late(b.syspath);
  if (lateA != lateB) return lateB;
  return a.syspath < b.syspath;
}

class TreeView final : public DeviceView {
 public:
  explicit TreeView(const std::string& root) {
    if (root.empty()) return;
    std::error_code ec;
    root_ = fs::weakly_canonical(fs::path(root), ec).string();
    if (ec) root_ = root;
    while (root_.ends_with('/')) root_.pop_back();
  }

  // The devices that the bus and the class folders of the subsystem link to.
  std::vector<SysDevice> Enumerate(const std::string& subsystem) override {
    std::vector<SysDevice> out;
    if (!IsPlainName(subsystem) || subsystem.find('/') != std::string::npos) return out;
    std::set<std::string> seen;
    for (const std::string& folder :
         {"/sys/bus/" + subsystem + "/devices", "/sys/class/" + subsystem}) {
      for (const std::string& syspath : LinkedDevices(folder)) {
        if (!seen.insert(syspath).second) continue;
        if (auto d = FromSyspath(syspath)) out.push_back(*d);
      }
    }
    std::sort(out.begin(), out.end(), EnumerationOrder);
    return out;
  }

  std::optional<SysDevice> FromSyspath(const std::string& syspath) override {
    if (holds_ > 0) {
      const auto it = devices_.find(syspath);
      if (it != devices_.end()) return it->second;
    }
    std::optional<SysDevice> d = ReadDevice(syspath);
    if (holds_ > 0) devices_.emplace(syspath, d);
    return d;
  }

  std::optional<SysDevice> Parent(const SysDevice& device) override {
    fs::path at = fs::path(device.syspath).parent_path();
    while (at.string().size() > kSysDevices.size() && at.string().starts_with(kSysDevices)) {
      if (auto d = FromSyspath(at.string())) return d;
      at = at.parent_path();
    }
    return std::nullopt;
  }

  // As libudev: the line breaks that end the file are dropped, and the
  // text ends at a zero byte.
  std::optional<std::string> Attribute(const SysDevice& device, const std::string& name) override {
    if (!IsPlainName(name)) return std::nullopt;
    auto text = Read(device.syspath + "/" + name);
    if (!text) return std::nullopt;
    const std::size_t kept = text->find_last_not_of(kTrailingBreaks);
    text->resize(kept == std::string::npos ? 0 : kept + 1);
    text->resize(std::strlen(text->c_str()));
    return text;
  }

  std::optional<std::vector<std::uint8_t>> BinaryAttribute(const SysDevice& device,
                                                           const std::string& name) override {
    if (!IsPlainName(name)) return std::nullopt;
    auto bytes = Read(device.syspath + "/" + name);
    if (!bytes) return std::nullopt;
    return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
  }

  std::optional<std::string> Property(const SysDevice& device, const std::string& key) override {
    const auto data = Read("/run/udev/data/" + DatabaseId(device));
    if (!data) return std::nullopt;
    return UeventValue(*data, "E:" + key);
  }

  void Hold() override { ++holds_; }

  void Release() override {
    if (holds_ > 0 && --holds_ == 0) {
      files_.clear();
      devices_.clear();
    }
  }

 private:
  std::optional<SysDevice> ReadDevice(const std::string& syspath) {
    if (!syspath.starts_with(kSysDevices)) return std::nullopt;
    const auto uevent = Read(syspath + "/uevent");
    if (!uevent) return std::nullopt;
    SysDevice d;
    d.syspath = syspath;
    d.sysname = LastComponent(syspath);
    std::replace(d.sysname.begin(), d.sysname.end(), '!', '/');
    std::error_code ec;
    const fs::path link = fs::read_symlink(root_ + syspath + "/subsystem", ec);
    if (!ec) d.subsystem = link.filename().string();
    d.devtype = UeventValue(*uevent, "DEVTYPE").value_or("");
    if (auto name = UeventValue(*uevent, "DEVNAME")) d.devnode = "/dev/" + *name;
    d.major = ToNumber(UeventValue(*uevent, "MAJOR"));
    d.minor = ToNumber(UeventValue(*uevent, "MINOR"));
    return d;
  }

  // A file of the tree (a path of the running system), read once while
  // the view is held.
  std::optional<std::string> Read(const std::string& path) {
    if (holds_ > 0) {
      const auto it = files_.find(path);
      if (it != files_.end()) return it->second;
    }
    std::optional<std::string> content = ReadWholeFile(root_ + path);
    if (holds_ > 0) files_.emplace(path, content);
    return content;
  }

  // The syspaths that the links of a folder point at, when they stay in
  // the tree's sysfs.
  std::vector<std::string> LinkedDevices(const std::string& folder) const {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(root_ + folder, ec)) {
      std::error_code linkError;
      const fs::path target = fs::read_symlink(entry.path(), linkError);
      if (linkError) continue;
      const std::string full = (entry.path().parent_path() / target).lexically_normal().string();
      if (!full.starts_with(root_ + "/sys/")) continue;
      out.push_back(full.substr(root_.size()));
    }
    return out;
  }

  // The name of a device's file in the udev database.
  static std::string DatabaseId(const SysDevice& d) {
    if (d.major > 0) {
      const char kind = d.subsystem == "block" ? 'b' : 'c';
      return kind + std::to_string(d.major) + ":" + std::to_string(d.minor);
    }
    return "+" + d.subsystem + ":" + LastComponent(d.syspath);
  }

  std::string root_;  // "" or a folder, without a closing '/'
  int holds_ = 0;
  std::map<std::string, std::optional<std::string>> files_;
  std::map<std::string, std::optional<SysDevice>> devices_;
};

}  // namespace

std::unique_ptr<DeviceView> MakeTreeView(const std::string& root) {
  return std::make_unique<TreeView>(root);
}

}  // namespace zentrova::platform::linux_backend
