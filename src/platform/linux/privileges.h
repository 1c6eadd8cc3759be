#pragma once
// Whether this process may send vendor commands (CAP_SYS_RAWIO).

namespace zentrova::platform::linux_backend {

bool HasRawIo();

}  // namespace zentrova::platform::linux_backend
