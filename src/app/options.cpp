#include "app/options.h"

#include <CLI/CLI.hpp>
#include <sstream>

#include "core/switches.h"
#include "net/net_state.h"
#include "net/site_address.h"

namespace zentrova::app {

namespace {
constexpr int kUsageError = 2;

std::string CategoryList() {
  std::string out;
  for (std::size_t i = 0; i < core::kCategoryCount; ++i) {
    if (i) out += ", ";
    out += core::CategoryName(static_cast<core::Category>(i));
  }
  return out;
}
}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  Options options;
  CLI::App cli("Zentrova: finds out what is inside the storage devices of a machine.", "zentrova");
  cli.set_version_flag("--version", std::string("zentrova ") + ZENTROVA_VERSION);
  cli.add_option("--machine", options.machine,
                 "Inspect a machine file (simulated or captured) instead of this computer")
      ->check(CLI::ExistingFile);
  cli.add_flag("--json", options.json, "Print the machine-readable result");
  cli.add_option("--trace", options.trace,
                 "Write every pass-through request as JSON lines to FILE");
  cli.add_option("--capture", options.capture,
                 "Write everything the inspected machine answered as a machine file to FILE, "
                 "for --machine to replay. The file keeps the drives' serial numbers: look at "
                 "it before you share it");
  cli.add_flag("--debug-log", options.debugLog, "Write the diagnostic log file Zentrova.dat");
  cli.add_option("--dump", options.dump,
                 "Dump the commands of these categories to the log file: " + CategoryList())
      ->delimiter(',')
      ->check([](const std::string& name) {
        return core::CategoryFromName(name) ? std::string()
                                            : "unknown dump category '" + name + "'";
      });
  cli.add_flag("--verbose", options.verbose, "Show diagnostic lines on standard error");
  cli.add_option("--site", options.site,
                 "Address of the maker's web service, http://www.HOST[:PORT]/ (default " +
                     std::string(net::kDefaultSiteAddress) + ")")
      ->check([](const std::string& text) { return net::ReadSiteSetting(text).error; });
  cli.add_flag("--offline", options.offline, "Send no request to the web service");
  cli.add_option("--images", options.images,
                 "Load the controller program images (sss.bin, is902c.bin, is916.bin, "
                 "is902e.bin) from DIR; default: the ZENTROVA_IMAGES environment variable")
      ->check(CLI::ExistingDirectory);

  std::vector<std::string> reversed(args.rbegin(), args.rend());
  ParsedCommandLine result;
  try {
    cli.parse(reversed);
  } catch (const CLI::ParseError& e) {
    std::ostringstream out, err;
    result.exitCode = cli.exit(e, out, err);
    if (result.exitCode != 0) result.exitCode = kUsageError;
    result.out = out.str();
    result.err = err.str();
    return result;
  }
  result.options = options;
  return result;
}

}  // namespace zentrova::app
