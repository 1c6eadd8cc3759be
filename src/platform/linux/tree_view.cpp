// The device tree below a root prefix, read as plain files: the layout of
// sysfs (devices/, class/, bus/, uevent, subsystem links) and of the udev
// database (run/udev/data). Used for captured trees; the live system goes
// through libudev.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/linux/device_view.h"

namespace zentrova::platform::linux_backend {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSysDevices = "/sys/devices";

std::optional<std::string> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool IsPlainName(const std::string& name) {
  return !name.empty() && name.find("..") == std::string::npos && name.front() != '/';
}

// KEY=value lines of a uevent file.
std::optional<std::string> UeventValue(const std::string& uevent, const std::string& key) {
  std::istringstream lines(uevent);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 &&
        line[key.size()] == '=') {
      return line.substr(key.size() + 1);
    }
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

class TreeView final : public DeviceView {
 public:
  explicit TreeView(const std::string& root) {
    std::error_code ec;
    root_ = fs::weakly_canonical(fs::path(root), ec);
    if (ec) root_ = root;
  }

  std::vector<SysDevice> Enumerate(const std::string& subsystem) override {
    std::vector<SysDevice> out;
    if (!IsPlainName(subsystem)) return out;
    fs::path dir = root_ / "sys" / "class" / subsystem;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) dir = root_ / "sys" / "bus" / subsystem / "devices";
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
      if (auto syspath = Inside(entry.path())) {
        if (auto d = FromSyspath(*syspath)) out.push_back(*d);
      }
    }
    std::sort(out.begin(), out.end(),
              [](const SysDevice& a, const SysDevice& b) { return a.syspath < b.syspath; });
    return out;
  }

  std::optional<SysDevice> FromSyspath(const std::string& syspath) override {
    if (!syspath.starts_with(kSysDevices)) return std::nullopt;
    const fs::path dir = root_ / syspath.substr(1);
    const auto uevent = ReadFile(dir / "uevent");
    if (!uevent) return std::nullopt;
    SysDevice d;
    d.syspath = syspath;
    d.sysname = fs::path(syspath).filename().string();
    std::error_code ec;
    const fs::path link = fs::read_symlink(dir / "subsystem", ec);
    if (!ec) d.subsystem = link.filename().string();
    d.devtype = UeventValue(*uevent, "DEVTYPE").value_or("");
    if (auto name = UeventValue(*uevent, "DEVNAME")) d.devnode = "/dev/" + *name;
    d.major = ToNumber(UeventValue(*uevent, "MAJOR"));
    d.minor = ToNumber(UeventValue(*uevent, "MINOR"));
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

  std::optional<std::string> Attribute(const SysDevice& device, const std::string& name) override {
    if (!IsPlainName(name)) return std::nullopt;
    auto text = ReadFile(root_ / device.syspath.substr(1) / name);
    if (text && text->ends_with('\n')) text->pop_back();
    return text;
  }

  std::optional<std::vector<std::uint8_t>> BinaryAttribute(const SysDevice& device,
                                                           const std::string& name) override {
    if (!IsPlainName(name)) return std::nullopt;
    auto bytes = ReadFile(root_ / device.syspath.substr(1) / name);
    if (!bytes) return std::nullopt;
    return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
  }

  std::optional<std::string> Property(const SysDevice& device, const std::string& key) override {
    const auto data = ReadFile(root_ / "run/udev/data" / DatabaseId(device));
    if (!data) return std::nullopt;
    std::istringstream lines(*data);
    std::string line;
    const std::string prefix = "E:" + key + "=";
    while (std::getline(lines, line)) {
      if (line.starts_with(prefix)) return line.substr(prefix.size());
    }
    return std::nullopt;
  }

 private:
  // The syspath that a link of class/ or bus/ points at, when it stays
  // inside the tree.
  std::optional<std::string> Inside(const fs::path& link) const {
    std::error_code ec;
    const fs::path target = fs::canonical(link, ec);
    if (ec) return std::nullopt;
    const std::string full = target.string();
    const std::string root = root_.string();
    if (!full.starts_with(root + "/sys/")) return std::nullopt;
    return full.substr(root.size());
  }

  static std::string DatabaseId(const SysDevice& d) {
    if (d.major != 0 || d.minor != 0) {
      const char kind = d.subsystem == "block" ? 'b' : 'c';
      return kind + std::to_string(d.major) + ":" + std::to_string(d.minor);
    }
    return "+" + d.subsystem + ":" + d.sysname;
  }

  fs::path root_;
};

}  // namespace

std::unique_ptr<DeviceView> MakeTreeView(const std::string& root) {
  return std::make_unique<TreeView>(root);
}

}  // namespace zentrova::platform::linux_backend
