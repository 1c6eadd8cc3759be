#pragma once
// The pages the reports and the dialog link to: the tool pages of the
// controller families, the SSD page, the program download, the forum and
// the help pages of the report's keywords. Plain HTML, the same frame as the
// report page.

#include <string>
#include <string_view>

#include "service/knowledge.h"

namespace zentrova::service {

struct PageResponse {
  bool found = false;
  std::string html;  // a "not found" page when not found
};

// `target` is the request target as it came (still percent-encoded).
PageResponse SitePage(const Knowledge& knowledge, std::string_view target);

}  // namespace zentrova::service
