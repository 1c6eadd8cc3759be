/*
 * Builds the dialog program's parser from the options it shares with the other program plus three
 * of its own: replaying events, a screenshot file and the journal's folder. It then parses the
 * arguments through the shared parser. The options come back only when the outcome says to run;
 * the exit code and the out and err texts are always copied.
 */
#include "app/gui_options.h"

#include <CLI/CLI.hpp>

namespace zentrova::gui {

ParsedGuiCommandLine ParseGuiCommandLine(const std::vector<std::string>& args) {
  GuiOptions options;
  CLI::App cli("Zentrova: the dialog.", "zentrova-gui");
  app::AddSharedOptions(cli, options);
  cli.add_flag("--play-events", options.playEvents,
               "Deliver the machine's arrivals, removals and notifications as hot-plug events");
  cli.add_option("--screenshot", options.screenshot,
                 "Write a PNG of the window after the first report, then quit");
  cli.add_option("--data-dir", options.dataDir,
                 "The folder of the capacity verification's journal (default: "
                 "$XDG_DATA_HOME/zentrova or ~/.local/share/zentrova; %LOCALAPPDATA%\\Zentrova on "
                 "Windows)")
      ->option_text("DIR");
  const app::ParseOutcome outcome = app::ParseArguments(cli, args);
  ParsedGuiCommandLine result{.exitCode = outcome.exitCode, .out = outcome.out, .err = outcome.err};
  // When the outcome says not to run, options stays empty and the caller acts on exitCode, out and
  // err alone.
  if (outcome.run) result.options = options;
  return result;
}

}  // namespace zentrova::gui
