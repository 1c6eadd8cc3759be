/*
 * Builds the zentrova command line in CLI11, binding each option to a field of one Options value,
 * which holds the shared options as well. It parses the arguments through ParseArguments and
 * returns either those options or the exit code with the texts to show. RunZentrova refuses to run
 * when no options come back.
 */
#include "app/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>

namespace zentrova::app {

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  Options options;
  CLI::App cli("Zentrova: finds out what is inside the storage devices of a machine.", "zentrova");
  AddSharedOptions(cli, options);
  cli.add_flag("--json", options.json, "Print the machine-readable result");
  cli.add_option("--trace", options.trace, "Write every pass-through request as JSON lines to FILE")
      ->option_text("FILE");
  cli.add_option("--capture", options.capture,
                 "Write everything the inspected machine answered as a machine file to FILE "
                 "(- for standard output, the rest then goes to standard error), for "
                 "--machine to replay. The file keeps the drives' serial numbers: look at "
                 "it before you share it")
      ->option_text("FILE");
  cli.add_flag("--verbose", options.verbose, "Show diagnostic lines on standard error");
  cli.add_flag("--health-exit", options.healthExit,
               "Add the drives' health to the exit status: 8 when a drive is Bad, 16 when one "
               "needs caution");
  cli.add_option("--verify-capacity", options.verifyCapacity,
                 "Find out whether a USB disk or card holds what it claims: write test blocks "
                 "across it, read them back, and put every block back as it was (each original "
                 "is kept in a journal in the data folder until then). A disk node on Linux "
                 "(/dev/sdb), a drive letter on Windows and with --machine. The disk must not be "
                 "mounted; asks for consent unless --yes is given")
      ->option_text("DEVICE");
  cli.add_flag("--yes", options.yes,
               "Consent to what --verify-capacity writes, without being asked");
  cli.add_option("--data-dir", options.dataDir,
                 "The folder of the --verify-capacity journal and of the health history "
                 "(default: $XDG_DATA_HOME/zentrova or ~/.local/share/zentrova; "
                 "%LOCALAPPDATA%\\Zentrova on Windows)")
      ->option_text("DIR");
  // With --no-history given as well, CLI11 refuses the command line.
  cli.add_flag("--history", options.history,
               "After the inspection, list the health history of each inspected disk (its "
               "readings at every inspection kept) instead of the reports; with --json, as the "
               "\"history\" key")
      ->excludes("--no-history");
  // The positional DEVICE takes every argument that is not an option, so several drives can be
  // named.
  cli.add_option("DEVICE", options.devices,
                 "Inspect only these drives (default: every drive). A drive letter: E, E: or "
                 "E:\\ in any case. On Linux without --machine also a device node: a whole disk "
                 "(/dev/sdb, /dev/nvme0n1: every drive on it) or a partition (/dev/sdb1), a "
                 "link to one (/dev/disk/by-id/...), or the mount point of a drive")
      ->option_text("...");

  // Parsing writes the values into `options` through the bindings made above.
  const ParseOutcome outcome = ParseArguments(cli, args);
  ParsedCommandLine result{.exitCode = outcome.exitCode,
                           .out = outcome.out,
                           .err = outcome.err,
                           .error = outcome.error,
                           .json = std::ranges::find(args, "--json") != args.end()};
  // Help, version or an error leave `run` false, and the result then carries no options.
  if (outcome.run) result.options = options;
  return result;
}

}  // namespace zentrova::app
