// The service's request parser and answer composition over arbitrary
// request targets: every answer, page and refusal must come out without a
// crash, and an answer never holds a line break.

#include <string>

#include "service/service.h"
#include "targets.h"

namespace zentrova::fuzz {

int FuzzServiceQuery(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const service::Knowledge knowledge = service::LoadKnowledge(service::ShippedKnowledgeTexts());
  const service::Service service(knowledge, nullptr, nullptr, [] { return std::int64_t{0}; });
  for (const std::string& target : {"/en/?" + input, "/ByReport.php?" + input, input}) {
    const service::Response response = service.Handle(target, "http://zentrova.fuzz");
    if (target.starts_with("/en/?") && response.status == 200 &&
        response.body.find_first_of("\r\n") != std::string::npos) {
      __builtin_trap();
    }
    (void)service.LoggedTarget(target);
  }
  return 0;
}

}  // namespace zentrova::fuzz
