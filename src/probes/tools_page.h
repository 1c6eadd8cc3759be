#pragma once
// The page of the maker's web site that describes a controller family's
// mass-production and repair tools, and how a drive's row is matched to
// it. The pages come from the web service's data file (data/service/
// tools.json), read when the build is configured, so the site and the
// program name the same page.

#include <string_view>

namespace zentrova::probes {

struct ToolsPage {
  std::string_view maker;  // the maker's name in the makers' table
  bool matchesModel;       // the key is searched in the controller model, else in the vendor
  std::string_view key;    // text that the matched field contains
  std::string_view page;   // the folder under /tools/mass/ on the maker's site
};

}  // namespace zentrova::probes
