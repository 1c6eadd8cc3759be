#pragma once
// The name of the running operating system for the reports, such as
// "Windows 7 Professional Service Pack 1".

#include <string>

#include "platform/platform.h"

namespace zentrova::sysinfo {

// A platform that names itself (NativeOsName) gives that name. Otherwise
// the name is composed from the Windows version record: the kernel's own
// record when the system gives it (it names Windows 8.1, 10, 11 and the
// servers from 2012, which the capped records below cannot tell apart),
// else the extended record, or the plain one (the edition then comes from
// the registry's ProductType); empty when no record can be read.
std::string GetWindowsVersionName(platform::SystemInfo& system);

}  // namespace zentrova::sysinfo
