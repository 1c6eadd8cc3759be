/*
 * Reports whether CAP_SYS_RAWIO is in this process's effective capability set, read through the
 * raw capget syscall; a failing call counts as not having it.
 */
#include "platform/linux/privileges.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zentrova::platform::linux_backend {

bool HasRawIo() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  constexpr unsigned kWord = CAP_SYS_RAWIO / 32;
  constexpr unsigned kBit = CAP_SYS_RAWIO % 32;
  return (data[kWord].effective >> kBit) & 1u;
}

}  // namespace zentrova::platform::linux_backend
