#pragma once
// The verdicts a capacity report names, as the program's capacity
// verification writes them: "genuine", "wrap-around", "limbo", "chain",
// "damaged". Wrap-around, limbo and chain mean the disk holds less than it
// claims (a counterfeit); a damaged disk loses writes inside what it can
// hold, and a genuine one holds what it claims.

#include <string_view>

namespace zentrova::service {

bool IsCapacityVerdict(std::string_view name);
bool IsCounterfeitVerdict(std::string_view name);

}  // namespace zentrova::service
