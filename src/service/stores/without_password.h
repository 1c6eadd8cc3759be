#pragma once
// A database setting, or a message that may quote one (libpq quotes a URL
// it cannot parse), as it may be shown or logged: the password of a URL's
// user and any password=... replaced by "****".

#include <string>
#include <string_view>

namespace zentrova::service {

std::string WithoutPassword(std::string_view text);

}  // namespace zentrova::service
