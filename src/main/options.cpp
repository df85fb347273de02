/*
 * Turns the command line into RunOptions in one pass and holds the help text. The loop in
 * parseArguments cuts `--name=value` apart, finds the option by its name and leaves the rest to
 * small helpers: value fetches the text, path stores it once, flag sets a switch and seconds
 * checks a number. Rules that join several options are checked after the loop, when their order no
 * longer matters. A bad argument leaves by exception, so the caller never sees half-filled
 * options.
 */
#include "main/options.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

#include "sim/scenario.h"

namespace strandle {

namespace {

// A number of seconds from `lowest` to the longest time a run may last.
double seconds(const std::string& option, const std::string& text, double lowest) {
  // Both ends of the range are allowed, so `--run 0` is valid.
  double value = 0;
  const char* end = text.data() + text.size();
  // from_chars ignores the locale and takes no leading space or plus sign. It stops at the first
  // character that does not fit, so "5s" is refused because `ptr` stays short of the end. It does
  // accept "nan", which would slip through both range comparisons; isfinite catches it.
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || !std::isfinite(value) || value < lowest ||
      value > sim::kLongestTime)
    throw UsageError(fmt::format("{}: expected a number of seconds from {:g} to {:.0f}, not \"{}\"",
                                 option, lowest, sim::kLongestTime, text));
  return value;
}

}  // namespace

RunOptions parseArguments(const std::vector<std::string>& arguments) {
  RunOptions o;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string name = arguments[i];
    std::optional<std::string> inlineValue;
    // Cuts at the first '=', so "--dump=a=b" gives the value "a=b". Arguments without the two
    // dashes stay whole, so "-h=1" ends up as unknown.
    if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      inlineValue = name.substr(eq + 1);
      name.resize(eq);
    }
    // Taking the next argument moves `i` on, so the loop does not read it as an option. It is
    // taken whatever it looks like: "--dump --log" names a file "--log".
    auto value = [&]() -> std::string {
      if (inlineValue) return *inlineValue;
      if (i + 1 >= arguments.size()) throw UsageError(fmt::format("{}: missing its value", name));
      return arguments[++i];
    };
    // The slot doubles as the record that the option was given. An empty path can come from
    // "--dump=" or from an empty argument, and both are refused.
    auto path = [&](std::optional<std::string>& slot) {
      if (slot) throw UsageError(fmt::format("{}: given twice", name));
      slot = value();
      if (slot->empty()) throw UsageError(fmt::format("{}: empty path", name));
    };
    // Unlike a path, a switch may be repeated; the second one changes nothing.
    auto flag = [&](bool& slot) {
      if (inlineValue) throw UsageError(fmt::format("{}: takes no value", name));
      slot = true;
    };
    if (name == "--scenario") {
      path(o.scenario);
    } else if (name == "--home") {
      path(o.home);
    } else if (name == "--dump") {
      path(o.dump);
    } else if (name == "--log") {
      path(o.log);
    } else if (name == "--layouts") {
      path(o.layouts);
    } else if (name == "--snapshots") {
      path(o.snapshots);
    } else if (name == "--ink") {
      path(o.ink);
    } else if (name == "--run") {
      // There is no check for a repeat here: with `--run 5 --run 8` the later value, 8, holds.
      o.run = seconds(name, value(), 0);
    } else if (name == "--snapshot-every") {
      // The bound is inclusive, so 0.1 passes and 0.05 is refused with a message that names the
      // range.
      o.snapshotEvery = seconds(name, value(), kShortestSnapshotInterval);
    } else if (name == "--window") {
      flag(o.window);
    } else if (name == "--help" || name == "-h") {
      // Parsing goes on after this, so a bad argument further on still throws even though help was
      // asked for.
      flag(o.help);
    } else {
      throw UsageError(fmt::format("unknown argument \"{}\" (strandle --help lists them)", name));
    }
  }
  // Waits for the end because --snapshots may follow --snapshot-every. Alone, `--snapshot-every 1`
  // passes, as the default outputs include snapshots; together with `--dump FILE` it needs a
  // folder of its own.
  if (o.snapshotEvery && !o.snapshots && !o.wantsDefaultOutputs())
    throw UsageError("--snapshot-every: needs --snapshots DIR to write into");
  return o;
}

std::string usageText() {
  // A raw string, printed as it stands, line breaks included. The shortest interval and the name
  // of the default folder are written out here, so they have to be changed together with
  // kShortestSnapshotInterval and kDefaultOutputFolder.
  return R"(usage: strandle [--scenario FILE] [--run SECONDS] [--home DIR] [--dump FILE]
                [--log FILE] [--layouts DIR] [--snapshots DIR] [--snapshot-every S]
                [--ink FILE] [--window] [--help]

Starts Strandle on a simulated Mac and shows what it does. Without arguments it
runs the built-in desk (two displays, Spaces, a dozen apps, a Dock on the left
that hides itself) and writes its results to strandle-out/.

  --scenario FILE     the desk and timeline to run (JSON); default: the built-in desk
  --run SECONDS       how long to run; default: the scenario's "run", else 10 s or
                      one second past the last timeline action, whichever is later
  --home DIR          run on this home folder (kept) instead of a new temporary one,
                      so that a run can start where another ended
  --dump FILE         write the state dump (JSON) to FILE
  --log FILE          write every log entry, "MM-dd HH:mm:ss.SSS [Category] message"
  --layouts DIR       write the layout dump of every visible window, <kind>-<n>.txt
  --snapshots DIR     write display-<id>.png for every display, and menu-<n>.png and
                      alert-<n>.png for every menu and alert shown
  --snapshot-every S  also write a set every S seconds (0.1 s at least),
                      display-<id>-<t>s.png, t with as many decimals as S has
  --ink FILE          write every text and symbol the program's windows show, and
                      what its views drew in each menu shown, with its colour, the
                      colour beneath it and their contrast (JSON)
  --window            show the displays live in a window, in real time, taking the
                      mouse; closing the window quits Strandle
  --help              this text

When none of --dump, --log, --layouts, --snapshots and --ink is given, the first four go to
strandle-out/ (state.json, strandle.log, layouts/, display-<id>.png), with a copy
of the home folder as it was left in strandle-out/home/.

Time is virtual unless --window is given: a 20 s desk runs in well under a second.
Times, in the options and in the scenario, go up to 1000000000 s.

When the run ends. The run ends after its time, or when Strandle quits (a "quit"
action in the timeline, or "Quit Strandle" chosen in its menu). The outputs show
the Mac as it stands at that moment: on a quit they are taken first, then the
termination steps run (the user's Dock settings are put back into the home's
Library/Preferences), the run goes on until the Dock has settled (at most 5 s)
and the dump adds the Mac as it is then under "afterQuit"; later timeline
actions do not run. A run
that ends without a quit leaves Strandle as it was, as after a crash, so a second
run on the same --home starts from there. In the window, the end of --run and
closing the window both quit.

Exit status: 0 the run completed; 1 Strandle crashed or a timeline action failed
(the message names the action and its time); 2 bad arguments, a scenario that
does not load (the message names the file, the key and its place), a home or an
output path that cannot be written (found before the run), or --window without
a display; 128 + N when signal N (SIGINT, SIGTERM) stopped the run, which then
writes nothing and removes the temporary home it made.
)";
}

}  // namespace strandle
