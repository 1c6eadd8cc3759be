// The fuzz targets by name. Their rows come from fuzz/targets.list, which
// the build turns into target_table.inc.

#include "targets.h"

namespace zentrova::fuzz {
namespace {

struct NamedTarget {
  std::string_view name;
  Target target;
};

constexpr NamedTarget kTargets[] = {
#include "target_table.inc"
};

}  // namespace

Target FindTarget(std::string_view name) {
  for (const NamedTarget& entry : kTargets) {
    if (entry.name == name) return entry.target;
  }
  return nullptr;
}

std::vector<std::string_view> TargetNames() {
  std::vector<std::string_view> names;
  for (const NamedTarget& entry : kTargets) names.push_back(entry.name);
  return names;
}

}  // namespace zentrova::fuzz
