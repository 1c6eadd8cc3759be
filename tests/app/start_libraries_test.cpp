// The program loads the network and D-Bus libraries only when a request or
// an eject needs them: a start, an offline run and a scan load neither.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace zentrova::app {
namespace {

// The shared objects the dynamic loader opened for one run of the program.
std::string LoadedObjects(const std::string& args) {
  const std::string command =
      "LD_DEBUG=files " + std::string(ZENTROVA_PROGRAM) + " " + args + " 2>&1 >/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  if (!pipe) return out;
  char chunk[4096];
  while (std::size_t n = std::fread(chunk, 1, sizeof chunk, pipe.get())) out.append(chunk, n);
  return out;
}

TEST(StartLibraries, NoRunWithoutRequestsLoadsTheNetworkOrTheBusLibrary) {
  const std::string demo = std::string(ZENTROVA_SOURCE_DIR) + "/examples/demo-machine.json";
  for (const std::string& args : {std::string("--version"), "--machine " + demo + " --offline",
                                  "--machine " + demo + " --offline --json"}) {
    const std::string loaded = LoadedObjects(args);
    ASSERT_NE(loaded.find("libc.so"), std::string::npos) << args << ": " << loaded;
    EXPECT_EQ(loaded.find("libcurl"), std::string::npos) << args;
    EXPECT_EQ(loaded.find("libsystemd"), std::string::npos) << args;
  }
}

}  // namespace
}  // namespace zentrova::app
