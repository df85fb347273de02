/*
 * Turns a scenario's JSON text into a checked Scenario. Text passes through load, parse and
 * parseJSON, which walks the top-level sections and hands their values to small readers; each
 * gives back a typed value or throws a ScenarioError that begins with the value's place. Objects
 * with a fixed set of keys refuse unknown ones, while an absent optional key leaves the struct's
 * default. Timeline actions are checked for their names and a few values, then keep their JSON for
 * when they are performed. Last, parseJSON adds a Finder if the scenario lists none.
 */
#include "sim/scenario.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include "platform/calendar.h"
#include "ui/text.h"

namespace sim {

using nlohmann::json;

namespace {

// The root object's place is the empty string, so its errors read "scenario: ..." and do not start
// with a bare colon.
std::string at(const std::string& place) {
  return place.empty() ? std::string("scenario") : place;
}

// Being noreturn lets the readers below end in a call to it, with no value to return after it, and
// lets them use a value straight after its check.
[[noreturn]] void fail(const std::string& place, const std::string& what) {
  throw ScenarioError(fmt::format("{}: {}", at(place), what));
}

// Builds the dotted path that messages show: "apps[0]" and "icon" give "apps[0].icon". A top-level
// key stands alone, without a leading dot.
std::string join(const std::string& place, const std::string& key) {
  return place.empty() ? key : place + "." + key;
}

// Counts from 0, as the array does: the third window of the first app is at "apps[0].windows[2]".
std::string index(const std::string& place, std::size_t i) {
  return fmt::format("{}[{}]", place, i);
}

void checkObject(const json& value, const std::string& place) {
  if (!value.is_object()) fail(place, "expected an object");
}

// Refuses a value that is not an object first, so a caller can go straight on to look up members.
// It finds only keys that should not be there; a required key that is absent is for the caller to
// report.
void checkKeys(const json& value, const std::string& place, const std::set<std::string>& allowed) {
  checkObject(value, place);
  for (auto it = value.begin(); it != value.end(); ++it) {
    if (!allowed.count(it.key())) fail(place, fmt::format("unknown key \"{}\"", it.key()));
  }
}

// True and false are not numbers to the JSON library, so they are refused here and not read as 1
// and 0. The finite check matters to callers, whose range tests with < and > would let a NaN
// through.
double number(const json& value, const std::string& place) {
  if (!value.is_number()) fail(place, "expected a number");
  const double d = value.get<double>();
  if (!std::isfinite(d)) fail(place, "expected a finite number");
  return d;
}

// A whole number, however it is written ("100", "1e2", "100.0"), that an
// int64 holds.
std::int64_t integer(const json& value, const std::string& place) {
  // The library marks a parsed whole number without a minus sign as unsigned, and
  // is_number_integer is true of it as well. This case must therefore come first: read directly as
  // an int64, 9223372036854775808 would come out negative.
  if (value.is_number_unsigned()) {
    if (value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
      fail(place, "integer out of range");
    return value.get<std::int64_t>();
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number_float()) {
    // A number written with a point or an exponent arrives as a double: 1e2 is 100.0 and passes,
    // while 1.5 differs from its truncated value and is refused.
    const double d = value.get<double>();
    if (!std::isfinite(d) || std::trunc(d) != d) fail(place, "expected an integer");
    // 0x1p63 is 2^63, one more than the largest int64, and casting a double of that size is
    // undefined behaviour, so the test must precede the cast. The next double below it, 2^63 -
    // 1024, still fits.
    if (std::abs(d) >= 0x1p63) fail(place, "integer out of range");
    return static_cast<std::int64_t>(d);
  }
  fail(place, "expected an integer");
}

// An integer within lowest...highest.
std::int64_t integer(const json& value, const std::string& place, std::int64_t lowest,
                     std::int64_t highest) {
  // Both limits are themselves allowed. Callers that cast the result to a narrower type rely on
  // this check to keep the number unchanged.
  const std::int64_t i = integer(value, place);
  if (i < lowest || i > highest) fail(place, fmt::format("expected {} to {}", lowest, highest));
  return i;
}

// A time in seconds from the start of the run, 0 to kLongestTime.
double seconds(const json& value, const std::string& place) {
  const double d = number(value, place);
  if (d < 0 || d > kLongestTime)
    fail(place, fmt::format("expected a time of 0 to {:.0f} s", kLongestTime));
  return d;
}

bool boolean(const json& value, const std::string& place) {
  if (!value.is_boolean()) fail(place, "expected true or false");
  return value.get<bool>();
}

std::string text(const json& value, const std::string& place) {
  if (!value.is_string()) fail(place, "expected a string");
  return value.get<std::string>();
}

// Gives null for an absent key only. A key written with the value null gives a pointer to that
// null, which the typed readers refuse and which widget names and the Dock's app list treat as a
// meaning of its own. The pointer is into `object` and lasts no longer than it.
const json* member(const json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// The match is exact, capitals included, so "Regular" is refused.
platform::ActivationPolicy policyFrom(const json& value, const std::string& place) {
  const std::string p = text(value, place);
  if (p == "regular") return platform::ActivationPolicy::regular;
  if (p == "accessory") return platform::ActivationPolicy::accessory;
  if (p == "prohibited") return platform::ActivationPolicy::prohibited;
  fail(place, fmt::format("unknown activation policy \"{}\"", p));
}

// Reads up to three parts separated by dots, and parts left out stay 0: "14.5" gives 14, 5 and 0.
platform::OperatingSystemVersion versionFrom(const std::string& v, const std::string& place) {
  platform::OperatingSystemVersion out{0, 0, 0};
  int parts[3] = {0, 0, 0};
  std::istringstream in(v);
  std::string piece;
  int n = 0;
  while (std::getline(in, piece, '.') && n < 3) {
    // Testing for digits first keeps out a minus sign, which from_chars would accept, and an empty
    // part, as in "14..1".
    if (piece.empty() || piece.find_first_not_of("0123456789") != std::string::npos)
      fail(place, fmt::format("bad system version \"{}\"", v));
    // The piece is all digits by now, so a failure means that it does not fit an int, as with
    // 99999999999.
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), parts[n]);
    if (error != std::errc() || end != piece.data() + piece.size())
      fail(place, fmt::format("system version \"{}\": \"{}\" is out of range", v, piece));
    ++n;
  }
  // An empty text yields no piece at all, so the loop never runs its own checks on it.
  if (n == 0) fail(place, fmt::format("bad system version \"{}\"", v));
  out.majorVersion = parts[0];
  out.minorVersion = parts[1];
  out.patchVersion = parts[2];
  return out;
}

}  // namespace

platform::Appearance appearanceFrom(const std::string& name, const std::string& place) {
  if (name == "light") return platform::Appearance::aqua;
  if (name == "dark") return platform::Appearance::darkAqua;
  throw ScenarioError(fmt::format("{}: expected \"light\" or \"dark\", not \"{}\"", place, name));
}

namespace {

// The fields each timeline action may carry besides "at" and "do".
const std::map<std::string, std::set<std::string>>& actionFields() {
  // Built at the first call and shared from then on. An action must have an entry here or
  // parseJSON refuses it as unknown, and an empty set means that it takes nothing of its own. The
  // sets say which names are allowed, not which are required or what type their values have.
  static const std::map<std::string, std::set<std::string>> fields = {
      {"launch", {"bundle"}},
      {"terminate", {"bundle", "force"}},
      {"hide", {"bundle"}},
      {"unhide", {"bundle"}},
      {"activate", {"bundle"}},
      {"openWindow", {"bundle", "title", "frame", "space", "minimized"}},
      {"closeWindow", {"bundle", "title"}},
      {"redrawWindow", {"bundle", "title"}},
      {"minimize", {"bundle", "title"}},
      {"unminimize", {"bundle", "title"}},
      {"moveWindow", {"bundle", "title", "frame", "space"}},
      {"fullScreen", {"bundle", "title", "on"}},
      {"switchSpace", {"display", "space"}},
      {"swipe", {"display", "direction", "progress", "velocity"}},
      {"movePointer", {"to"}},
      {"click", {"target", "point", "button", "flags"}},
      {"rightClick", {"target", "point", "flags"}},
      {"hover", {"target", "point"}},
      {"scroll", {"target", "point", "delta"}},
      {"drag",
       {"target", "from", "to", "toTarget", "files", "providerDelay", "toValue", "via", "rest"}},
      {"holdKeys", {"keys"}},
      {"pickColor", {"color"}},
      {"closeColorPanel", {}},
      {"closeQuickLook", {}},
      {"key", {"code", "flags", "bundle"}},
      {"copy", {"text", "image", "files", "types", "app"}},
      {"download", {"file", "total", "completed", "finish", "cancel"}},
      {"statusMenu", {"choose"}},
      {"answer", {"menu", "alert", "openPanel"}},
      {"setPermission", {"accessibility", "screenRecording", "automation"}},
      {"dockBadge", {"bundle", "text"}},
      {"dockBounce", {"bundle", "on"}},
      {"setResponds", {"bundle", "responds"}},
      {"offerUpdate", {"version", "build", "focus", "userInitiated"}},
      {"updateAttention", {}},
      {"finishUpdate", {}},
      {"clickNotification", {"identifier"}},
      {"connectDisplay", {"id", "frame", "scale", "refresh", "wallpaper", "spaces", "current"}},
      {"disconnectDisplay", {"id"}},
      {"setDock",
       {"persistent-apps", "tileSize", "autoHide", "orientation", "pinning", "magnification",
        "missing", "badges", "stripDelay"}},
      {"setPower", {"battery", "charge"}},
      {"startScreenSaver", {}},
      {"setAppearance", {"appearance"}},
      {"stopScreenSaver", {}},
      {"quit", {}},
      {"reopen", {}},
  };
  return fields;
}

ScenarioWindow parseWindow(const json& value, const std::string& place) {
  checkKeys(value, place, {"title", "frame", "space", "minimized"});
  ScenarioWindow w;
  if (auto v = member(value, "title")) w.title = text(*v, join(place, "title"));
  if (auto v = member(value, "frame")) w.frame = rectFromJSON(*v, join(place, "frame"));
  // The id is stored unsigned, so the lower limit of 1 also keeps a negative number from turning
  // into a huge id.
  if (auto v = member(value, "space"))
    w.space = static_cast<std::uint64_t>(
        integer(*v, join(place, "space"), 1, std::numeric_limits<std::int64_t>::max()));
  if (auto v = member(value, "minimized")) w.minimized = boolean(*v, join(place, "minimized"));
  return w;
}

// Only "bundle" is required. The order of the steps matters at the start: the name may be derived
// from the bundle identifier, and the path from the name.
ScenarioApp parseApp(const json& value, const std::string& place) {
  checkKeys(value, place,
            {"bundle", "name", "path", "icon", "iconSymbol", "running", "policy", "hidden",
             "responds", "reportsPid", "reportsBundleIdentifier", "reportsName", "reportsBundleURL",
             "version", "windows"});
  ScenarioApp a;
  const json* bundle = member(value, "bundle");
  if (!bundle) fail(place, "missing key \"bundle\"");
  a.bundle = text(*bundle, join(place, "bundle"));
  if (a.bundle.empty()) fail(join(place, "bundle"), "empty bundle identifier");
  if (auto v = member(value, "name")) a.name = text(*v, join(place, "name"));
  // Catches a name given as an empty string as well as one left out. The part after the last dot
  // stands in, so "com.example.notes" is named "notes"; an identifier without a dot is used whole.
  if (a.name.empty()) {
    const auto dot = a.bundle.rfind('.');
    a.name = dot == std::string::npos ? a.bundle : a.bundle.substr(dot + 1);
  }
  if (auto v = member(value, "path")) a.path = text(*v, join(place, "path"));
  // Needs the name settled above: "notes" gives "/Applications/notes.app".
  if (a.path.empty()) a.path = "/Applications/" + a.name + ".app";
  if (auto v = member(value, "icon"))
    a.icon = colourFromText(text(*v, join(place, "icon")), join(place, "icon"));
  if (auto v = member(value, "iconSymbol")) {
    a.iconSymbol = text(*v, join(place, "iconSymbol"));
    // A symbol without a codepoint is refused while the scenario is read, when the message can
    // still say which app named it.
    if (!ui::symbolCodepoint(a.iconSymbol))
      fail(join(place, "iconSymbol"), fmt::format("unknown symbol \"{}\"", a.iconSymbol));
  }
  if (auto v = member(value, "running")) a.running = boolean(*v, join(place, "running"));
  if (auto v = member(value, "policy")) a.policy = policyFrom(*v, join(place, "policy"));
  if (auto v = member(value, "hidden")) a.hidden = boolean(*v, join(place, "hidden"));
  if (auto v = member(value, "reportsPid")) a.reportsPid = boolean(*v, join(place, "reportsPid"));
  // Pairs each key with the address of its field, so that the three flags share one reading. The
  // pointers are into `a` and are used only inside this loop.
  for (auto [key, flag] : {std::pair{"reportsBundleIdentifier", &a.reportsBundleIdentifier},
                           std::pair{"reportsName", &a.reportsName},
                           std::pair{"reportsBundleURL", &a.reportsBundleURL}})
    if (auto v = member(value, key)) *flag = boolean(*v, join(place, key));
  if (auto v = member(value, "version")) a.version = text(*v, join(place, "version"));
  // The key reads like a flag but is stored as a delay: true is no delay, false is kNeverAnswers,
  // and a number is the seconds to wait.
  if (auto v = member(value, "responds"))
    a.answerDelay = answerDelayFrom(*v, join(place, "responds"));
  if (auto v = member(value, "windows")) {
    if (!v->is_array()) fail(join(place, "windows"), "expected an array");
    for (std::size_t i = 0; i < v->size(); ++i)
      a.windows.push_back(parseWindow((*v)[i], index(join(place, "windows"), i)));
  }
  return a;
}

// The keys are data here, the programs' own paths, so the object itself is checked only for being
// one; the fixed set of keys applies to each program's entry.
std::map<std::string, ScenarioChild> parseChildProcesses(const json& value,
                                                         const std::string& place) {
  checkObject(value, place);
  std::map<std::string, ScenarioChild> out;
  for (auto it = value.begin(); it != value.end(); ++it) {
    const std::string at = join(place, it.key());
    // Only the leading slash is tested. Whether such a program exists plays no part in reading the
    // scenario.
    if (!it.key().starts_with('/')) fail(at, "expected the absolute path of a program");
    checkKeys(*it, at, {"exitStatus", "duration"});
    ScenarioChild child;
    // 0 to 255 is what a process can report to its parent as its exit status on a POSIX system.
    if (auto x = member(*it, "exitStatus"))
      child.exitStatus = static_cast<int>(integer(*x, join(at, "exitStatus"), 0, 255));
    if (auto x = member(*it, "duration")) child.duration = seconds(*x, join(at, "duration"));
    out.emplace(it.key(), child);
  }
  return out;
}

std::vector<ScenarioWidget> parseWidgets(const json& value, const std::string& place) {
  if (!value.is_array()) fail(place, "expected an array");
  std::vector<ScenarioWidget> out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const std::string at = index(place, i);
    const json& e = value[i];
    checkKeys(e, at, {"name", "app", "frame", "color", "removal"});
    ScenarioWidget w;
    // Null and absent differ: null takes the name away, while an absent key leaves whatever
    // ScenarioWidget starts with.
    if (auto v = member(e, "name")) {
      if (v->is_null()) {
        w.name.reset();
      } else {
        w.name = text(*v, join(at, "name"));
      }
    }
    if (auto v = member(e, "app")) w.app = text(*v, join(at, "app"));
    if (auto v = member(e, "frame")) w.frame = rectFromJSON(*v, join(at, "frame"));
    if (auto v = member(e, "color"))
      w.color = colourFromText(text(*v, join(at, "color")), join(at, "color"));
    if (auto v = member(e, "removal")) {
      w.removal = text(*v, join(at, "removal"));
      // The word is stored as text and not as an enum, so a further kind of removal has to be
      // added to this test and to its message before a scenario can use it.
      if (w.removal != "works" && w.removal != "refused" && w.removal != "ignored" &&
          w.removal != "noMenu")
        fail(join(at, "removal"), "expected \"works\", \"refused\", \"ignored\" or \"noMenu\"");
    }
    out.push_back(std::move(w));
  }
  return out;
}

}  // namespace

// The origin may be negative, as it is for a display left of or above the main one. A width or
// height of 0 passes here; a caller that needs more, as parseDisplay does, tests for it
// afterwards.
base::Rect rectFromJSON(const json& value, const std::string& place) {
  if (!value.is_array() || value.size() != 4) fail(place, "expected [x, y, width, height]");
  double v[4];
  for (int i = 0; i < 4; ++i) v[i] = number(value[i], index(place, i));
  if (v[2] < 0 || v[3] < 0) fail(place, "width and height must not be negative");
  // No screen holds more; a picture of such a window could not be drawn.
  if (v[2] > kLargestDisplaySide || v[3] > kLargestDisplaySide)
    fail(place,
         fmt::format("expected a width and height of at most {:.0f} points", kLargestDisplaySide));
  return {v[0], v[1], v[2], v[3]};
}

// A boolean and a number mean different things: true answers at once, with a delay of 0, whereas 1
// answers after one second. The boolean must be handled first because seconds() refuses it.
double answerDelayFrom(const json& value, const std::string& place) {
  if (value.is_boolean()) return value.get<bool>() ? 0 : kNeverAnswers;
  return seconds(value, place);
}

// Converts by the JSON value's own type and calls itself for the items of arrays and objects, so
// nesting is kept. The order of the number tests matters, since the library's number types
// overlap.
platform::PlistValue plistFromJSON(const json& value) {
  using platform::PlistValue;
  if (value.is_boolean()) return PlistValue(value.get<bool>());
  // A whole number past what an int64 holds is kept as the real nearest it
  // rather than wrapped round to a negative one.
  if (value.is_number_unsigned() &&
      value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
    return PlistValue(value.get<double>());
  // Has to come before the is_number test, which is true of whole numbers too and would store 3 as
  // a real. A 3.0 in the JSON is a float to the library and stays a real.
  if (value.is_number_integer()) return PlistValue(value.get<std::int64_t>());
  if (value.is_number()) return PlistValue(value.get<double>());
  if (value.is_string()) return PlistValue(value.get<std::string>());
  if (value.is_array()) {
    platform::PlistArray out;
    for (const auto& item : value) out.push_back(plistFromJSON(item));
    return PlistValue(std::move(out));
  }
  if (value.is_object()) {
    platform::PlistDict out;
    for (auto it = value.begin(); it != value.end(); ++it)
      out.emplace(it.key(), plistFromJSON(it.value()));
    return PlistValue(std::move(out));
  }
  // Only null is left among the values that JSON text can hold; it has no counterpart in a
  // property list and becomes an empty string.
  return PlistValue(std::string());
}

// Gives the colour as 0xAARRGGBB. Six digits mean an opaque colour; with eight, the last two are
// the alpha.
std::uint32_t colourFromText(const std::string& t, const std::string& place) {
  // The search starts at 1 to pass over the "#". Testing each digit here matters because stoul
  // would itself accept a sign, leading spaces or "0x", and would throw an error of another type
  // for text that is no number.
  if ((t.size() != 7 && t.size() != 9) || t[0] != '#' ||
      t.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
    fail(place, fmt::format("expected a colour \"#RRGGBB\", got \"{}\"", t));
  const std::uint32_t v = static_cast<std::uint32_t>(std::stoul(t.substr(1), nullptr, 16));
  // "#3D9BE9" becomes 0xFF3D9BE9. For "#3D9BE980", v is 0x3D9BE980: its low byte 0x80 moves to the
  // top and the rest shifts down by eight bits, giving 0x803D9BE9.
  return t.size() == 7 ? (0xFF000000u | v) : ((v & 0xFF) << 24) | (v >> 8);
}

// Accepts the same keys as the fields of "connectDisplay", but not "at" or "do", which must be
// gone from an action's object before it comes here. It sees one display at a time, so numbers and
// Space ids used twice are found by parseJSON.
ScenarioDisplay parseDisplay(const json& value, const std::string& place) {
  checkKeys(value, place, {"id", "frame", "scale", "refresh", "wallpaper", "spaces", "current"});
  ScenarioDisplay d;
  if (auto v = member(value, "id")) {
    const auto id = integer(*v, join(place, "id"));
    // Tested while still 64 bits wide: after the cast, 4294967297 would have become display 1.
    if (id <= 0 || id > 0xFFFFFFFFll) fail(join(place, "id"), "expected a display number above 0");
    d.id = static_cast<std::uint32_t>(id);
  }
  if (auto v = member(value, "frame")) {
    d.frame = rectFromJSON(*v, join(place, "frame"));
    // rectFromJSON lets a side of 0 through, which a window may have but a display may not.
    if (d.frame.width() < 1 || d.frame.height() < 1 || d.frame.width() > kLargestDisplaySide ||
        d.frame.height() > kLargestDisplaySide)
      fail(join(place, "frame"),
           fmt::format("expected a width and height of 1 to {:.0f} points", kLargestDisplaySide));
  }
  if (auto v = member(value, "scale")) {
    d.scale = number(*v, join(place, "scale"));
    if (d.scale < 1 || d.scale > kLargestDisplayScale)
      fail(join(place, "scale"), fmt::format("expected 1 to {:g}", kLargestDisplayScale));
  }
  if (auto v = member(value, "refresh"))
    d.refresh = static_cast<int>(integer(*v, join(place, "refresh"), 1, 1000));
  if (auto v = member(value, "wallpaper")) d.wallpaper = text(*v, join(place, "wallpaper"));
  if (auto v = member(value, "spaces")) {
    if (!v->is_array()) fail(join(place, "spaces"), "expected an array");
    for (std::size_t i = 0; i < v->size(); ++i) {
      const std::string sp = index(join(place, "spaces"), i);
      checkKeys((*v)[i], sp, {"id", "fullScreen"});
      ScenarioSpace s;
      if (auto id = member((*v)[i], "id")) {
        const auto n = integer(*id, join(sp, "id"));
        if (n <= 0) fail(join(sp, "id"), "expected a Space id above 0");
        s.id = static_cast<std::uint64_t>(n);
      }
      // Takes a string, so true or false is refused here.
      if (auto fs = member((*v)[i], "fullScreen")) s.fullScreen = text(*fs, join(sp, "fullScreen"));
      d.spaces.push_back(s);
    }
  }
  if (auto v = member(value, "current")) {
    const auto n = integer(*v, join(place, "current"));
    if (n <= 0) fail(join(place, "current"), "expected a Space id above 0");
    d.current = static_cast<std::uint64_t>(n);
  }
  return d;
}

namespace {

// Writes only the fields whose keys are present and leaves the others of `d` alone. That lets
// parseJSON fill a fresh dock and applyDockFields lay changes over one that already has values.
void parseDock(const json& value, const std::string& place, ScenarioDock& d) {
  checkKeys(value, place,
            {"persistent-apps", "tileSize", "autoHide", "orientation", "pinning", "magnification",
             "missing", "badges", "stripDelay"});
  // There are three cases. An absent key changes nothing, an array replaces the whole list, and
  // null empties the list and marks it as removed.
  if (auto v = member(value, "persistent-apps")) {
    const std::string p = join(place, "persistent-apps");
    if (!v->is_array() && !v->is_null()) fail(p, "expected an array or null");
    d.persistentApps.clear();
    d.persistentAppsSet = true;
    d.isPersistentAppsRemoved = v->is_null();
    // A JSON null has size 0, so the loop does nothing for it and needs no case of its own.
    for (std::size_t i = 0; i < v->size(); ++i) {
      const json& t = (*v)[i];
      if (t.is_string()) {
        d.persistentApps.push_back({t.get<std::string>()});
      } else {
        // An item that is not a string must be an object with no key but "spacer"; it is stored as
        // an entry with an empty text, which keeps its place among the apps.
        checkKeys(t, index(p, i), {"spacer"});
        d.persistentApps.push_back({""});
      }
    }
  }
  if (auto v = member(value, "tileSize")) {
    d.tileSize = number(*v, join(place, "tileSize"));
    if (*d.tileSize < 0 || *d.tileSize > 1) fail(join(place, "tileSize"), "expected 0 to 1");
  }
  if (auto v = member(value, "autoHide")) d.autoHide = boolean(*v, join(place, "autoHide"));
  // Orientation and pinning are limited only to what an int32 holds, so that the casts below keep
  // the number as written.
  constexpr auto kInt32Lowest = std::numeric_limits<std::int32_t>::min();
  constexpr auto kInt32Highest = std::numeric_limits<std::int32_t>::max();
  if (auto v = member(value, "orientation"))
    d.orientation = static_cast<std::int32_t>(
        integer(*v, join(place, "orientation"), kInt32Lowest, kInt32Highest));
  if (auto v = member(value, "pinning"))
    d.pinning =
        static_cast<std::int32_t>(integer(*v, join(place, "pinning"), kInt32Lowest, kInt32Highest));
  if (auto v = member(value, "magnification"))
    d.magnification = boolean(*v, join(place, "magnification"));
  if (auto v = member(value, "missing")) {
    if (!v->is_array()) fail(join(place, "missing"), "expected an array");
    // A given list replaces the one before it, so an empty array clears it.
    d.missing.clear();
    for (std::size_t i = 0; i < v->size(); ++i)
      d.missing.push_back(text((*v)[i], index(join(place, "missing"), i)));
  }
  if (auto v = member(value, "badges")) {
    checkObject(*v, join(place, "badges"));
    // Badges are merged, not replaced: an app that is not named here keeps the badge it had, and a
    // named one gets the new text.
    for (auto it = v->begin(); it != v->end(); ++it)
      d.badges[it.key()] = text(it.value(), join(join(place, "badges"), it.key()));
  }
  if (auto v = member(value, "stripDelay")) d.stripDelay = seconds(*v, join(place, "stripDelay"));
}

}  // namespace

// Makes parseDock available outside this file. The Dock's keys are the only ones accepted, so the
// "at" and "do" of a "setDock" action must be taken out of `value` first.
void applyDockFields(const json& value, const std::string& place, ScenarioDock& dock) {
  parseDock(value, place, dock);
}

// An empty object goes through the same steps as a written scenario, so the standard one also gets
// its display with one Space and its Finder.
Scenario Scenario::standard() {
  return parseJSON(json::object());
}

Scenario Scenario::parse(const std::string& textIn) {
  json j;
  // Only the library's parsing is inside the try. Errors from parseJSON below are ScenarioErrors
  // already and name their place, so they pass through unchanged.
  try {
    j = json::parse(textIn);
  } catch (const json::exception& e) {
    // Broken text, and numbers no double holds ("1e999").
    throw ScenarioError(fmt::format("not valid JSON: {}", e.what()));
  }
  return parseJSON(j);
}

Scenario Scenario::load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ScenarioError(fmt::format("{}: cannot be read", path));
  std::stringstream buffer;
  buffer << in.rdbuf();
  // Puts the file's path before the message, giving for example "desk.json: apps[0].bundle: empty
  // bundle identifier".
  try {
    return parse(buffer.str());
  } catch (const ScenarioError& e) {
    throw ScenarioError(fmt::format("{}: {}", path, e.what()));
  }
}

// The sections are read in the order of the code, not of the text, and the first error ends the
// reading. Nothing is returned then, so a caller never holds a half-read scenario.
Scenario Scenario::parseJSON(const json& j) {
  checkKeys(
      j, "",
      {"system", "permissions", "displays", "dock", "apps", "defaults", "files", "pointer",
       "timeline", "run", "power", "sudoersGrant", "childProcesses", "trashReadable", "widgets"});
  Scenario s;
  if (auto v = member(j, "system")) {
    checkKeys(*v, "system",
              {"version", "model", "separateSpaces", "appearance", "locale", "timeZone",
               "missingImages"});
    if (auto x = member(*v, "version"))
      s.system.version = versionFrom(text(*x, "system.version"), "system.version");
    if (auto x = member(*v, "model")) s.system.model = text(*x, "system.model");
    if (auto x = member(*v, "separateSpaces"))
      s.system.separateSpaces = boolean(*x, "system.separateSpaces");
    if (auto x = member(*v, "appearance"))
      s.system.appearance = appearanceFrom(text(*x, "system.appearance"), "system.appearance");
    if (auto x = member(*v, "locale")) {
      const std::string name = text(*x, "system.locale");
      // What is stored is the calendar's own answer and not the text from the scenario; the time
      // zone below is handled the same way.
      const auto locale = platform::Calendar::knownLocale(name);
      if (!locale) fail("system.locale", fmt::format("\"{}\" is not a locale", name));
      s.system.locale = *locale;
    }
    if (auto x = member(*v, "timeZone")) {
      const std::string name = text(*x, "system.timeZone");
      const auto zone = platform::Calendar::knownTimeZone(name);
      if (!zone) fail("system.timeZone", fmt::format("\"{}\" is not a time zone", name));
      s.system.timeZone = *zone;
    }
    if (auto x = member(*v, "missingImages")) {
      if (!x->is_array()) fail("system.missingImages", "expected an array");
      for (std::size_t i = 0; i < x->size(); ++i)
        s.system.missingImages.insert(text((*x)[i], index("system.missingImages", i)));
    }
  }
  if (auto v = member(j, "permissions")) {
    checkKeys(*v, "permissions",
              {"accessibility", "screenRecording", "automation", "notifications"});
    // This one is kept in the scenario itself, while the other three permissions go into `system`.
    if (auto x = member(*v, "notifications"))
      s.notificationsAllowed = boolean(*x, "permissions.notifications");
    if (auto x = member(*v, "accessibility"))
      s.system.accessibility = boolean(*x, "permissions.accessibility");
    if (auto x = member(*v, "screenRecording"))
      s.system.screenRecording = boolean(*x, "permissions.screenRecording");
    if (auto x = member(*v, "automation")) {
      // There are three answers: true is granted, false is denied, and "ask" leaves the consent
      // undecided.
      if (x->is_boolean()) {
        s.system.automation = x->get<bool>() ? platform::AutomationConsent::granted
                                             : platform::AutomationConsent::denied;
      } else if (x->is_string() && x->get<std::string>() == "ask") {
        s.system.automation = platform::AutomationConsent::undecided;
      } else {
        fail("permissions.automation", "expected true, false or \"ask\"");
      }
    }
  }
  if (auto v = member(j, "displays")) {
    if (!v->is_array()) fail("displays", "expected an array");
    for (std::size_t i = 0; i < v->size(); ++i)
      s.displays.push_back(parseDisplay((*v)[i], index("displays", i)));
  }
  // Covers both a missing key and an empty array, so there is at least one display from here on.
  if (s.displays.empty()) s.displays.push_back(ScenarioDisplay{});
  // Both sets are declared outside the loop because the ids must be unique over all displays: a
  // Space id may not appear again on another display either.
  std::set<std::uint32_t> displayIds;
  std::set<std::uint64_t> spaceIds;
  for (std::size_t i = 0; i < s.displays.size(); ++i) {
    auto& d = s.displays[i];
    const std::string place = index("displays", i);
    if (!displayIds.insert(d.id).second) fail(join(place, "id"), "display number used twice");
    // Gives a display without Spaces a single one, with no id of its own and no full-screen text.
    if (d.spaces.empty()) d.spaces.push_back({0, std::nullopt});
    for (auto& sp : d.spaces) {
      // An id of 0 means that none was given, so any number of Spaces may have it; only ids above
      // 0 are compared.
      if (sp.id != 0 && !spaceIds.insert(sp.id).second)
        fail(join(place, "spaces"), fmt::format("Space id {} used twice", sp.id));
    }
  }
  if (auto v = member(j, "dock")) parseDock(*v, "dock", s.dock);
  if (auto v = member(j, "apps")) {
    if (!v->is_array()) fail("apps", "expected an array");
    std::set<std::string> bundles;
    for (std::size_t i = 0; i < v->size(); ++i) {
      auto app = parseApp((*v)[i], index("apps", i));
      // Timeline actions name an app by its bundle identifier, so two apps with the same one could
      // not be told apart.
      if (!bundles.insert(app.bundle).second)
        fail(join(index("apps", i), "bundle"), fmt::format("\"{}\" listed twice", app.bundle));
      s.apps.push_back(std::move(app));
    }
  }
  if (auto v = member(j, "defaults")) {
    checkObject(*v, "defaults");
    for (auto it = v->begin(); it != v->end(); ++it) {
      // Makes sure that plistFromJSON returns a dictionary, which the dereference of dict() below
      // depends on.
      checkObject(it.value(), join("defaults", it.key()));
      auto p = plistFromJSON(it.value());
      s.defaults[it.key()] = *p.dict();
    }
  }
  if (auto v = member(j, "files")) {
    checkObject(*v, "files");
    for (auto it = v->begin(); it != v->end(); ++it) {
      const std::string place = join("files", it.key());
      // The test for an empty key must come first, since front() of an empty string is undefined.
      // Two dots in a row are refused wherever they stand in the path, even inside a name such as
      // "notes..txt".
      if (it.key().empty() || it.key().front() == '/' || it.key().find("..") != std::string::npos)
        fail(place, "expected a path inside the home folder");
      checkKeys(it.value(), place, {"size", "modified", "plist", "text"});
      ScenarioFile f;
      f.path = it.key();
      if (auto x = member(it.value(), "size")) {
        f.size = integer(*x, join(place, "size"));
        // 64 << 20 is 67108864 bytes, and that size itself is still allowed.
        if (f.size < 0 || f.size > (64ll << 20)) fail(join(place, "size"), "expected 0 to 64 MB");
      }
      if (auto x = member(it.value(), "modified")) {
        // The date is read into a local value, so `modified` is set only once the text has proved
        // valid.
        base::Date d;
        if (!base::Date::parseISO8601(text(*x, join(place, "modified")), d))
          fail(join(place, "modified"), "expected an ISO 8601 date");
        f.modified = d;
      }
      if (auto x = member(it.value(), "plist")) f.plist = plistFromJSON(*x);
      if (auto x = member(it.value(), "text")) f.text = text(*x, join(place, "text"));
      s.files.push_back(std::move(f));
    }
  }
  if (auto v = member(j, "pointer")) {
    if (!v->is_array() || v->size() != 2) fail("pointer", "expected [x, y]");
    s.pointer = base::Point{number((*v)[0], "pointer[0]"), number((*v)[1], "pointer[1]")};
  }
  if (auto v = member(j, "timeline")) {
    if (!v->is_array()) fail("timeline", "expected an array");
    for (std::size_t i = 0; i < v->size(); ++i) {
      const std::string place = index("timeline", i);
      const json& e = (*v)[i];
      checkObject(e, place);
      // The action's name has to be known before the other keys can be checked, because each
      // action allows different ones.
      const json* doField = member(e, "do");
      if (!doField) fail(place, "missing key \"do\"");
      const std::string action = text(*doField, join(place, "do"));
      auto fields = actionFields().find(action);
      if (fields == actionFields().end())
        fail(join(place, "do"), fmt::format("unknown action \"{}\"", action));
      // A copy, because "at" and "do" are added to it and the table is shared by all actions.
      std::set<std::string> allowed = fields->second;
      allowed.insert("at");
      allowed.insert("do");
      checkKeys(e, place, allowed);
      // A window's frame is bad input before the run, as the desk's windows' are.
      if (auto frame = member(e, "frame");
          frame && (action == "openWindow" || action == "moveWindow"))
        rectFromJSON(*frame, join(place, "frame"));
      // So is an answer time, as the desk's apps' are.
      if (action == "setResponds") {
        const json* responds = member(e, "responds");
        // The other actions' missing fields are not looked for here.
        if (!responds) fail(place, "missing key \"responds\"");
        answerDelayFrom(*responds, join(place, "responds"));
      }
      TimelineAction a;
      if (auto x = member(e, "at")) a.at = seconds(*x, join(place, "at"));
      a.action = action;
      // Copies the whole object, "at" and "do" included, so whoever reads the fields later will
      // meet those two as well. The place goes along so that an error during the run can still
      // name the entry, such as "timeline[3]".
      a.fields = e;
      a.place = place;
      // The actions stay in the order of the text; they are not sorted by time here.
      s.timeline.push_back(std::move(a));
    }
  }
  if (auto v = member(j, "power")) {
    checkKeys(*v, "power", {"battery", "charge", "internalBattery"});
    if (auto x = member(*v, "internalBattery"))
      s.power.internalBattery = boolean(*x, "power.internalBattery");
    if (auto x = member(*v, "battery")) s.power.onBattery = boolean(*x, "power.battery");
    if (auto x = member(*v, "charge")) {
      s.power.charge = integer(*x, "power.charge");
      if (s.power.charge < 0 || s.power.charge > 100) fail("power.charge", "expected 0 to 100");
    }
  }
  if (auto v = member(j, "sudoersGrant")) s.sudoersGrant = boolean(*v, "sudoersGrant");
  if (auto v = member(j, "childProcesses"))
    s.childProcesses = parseChildProcesses(*v, "childProcesses");
  if (auto v = member(j, "trashReadable")) s.trashReadable = boolean(*v, "trashReadable");
  if (auto v = member(j, "widgets")) s.widgets = parseWidgets(*v, "widgets");
  if (auto v = member(j, "run")) {
    s.run = seconds(*v, "run");
  }
  // The Finder always runs.
  bool hasFinder = false;
  // A Finder that the scenario lists itself is left as it was read, with its own name, icon and
  // windows.
  for (const auto& a : s.apps) hasFinder = hasFinder || a.bundle == "com.apple.finder";
  if (!hasFinder) {
    ScenarioApp finder;
    finder.bundle = "com.apple.finder";
    finder.name = "Finder";
    finder.path = "/System/Library/CoreServices/Finder.app";
    finder.icon = 0xFF3D9BE9;
    // Goes in front, which moves the others up by one: the app that messages call "apps[0]" is
    // then at index 1 in `s.apps`. By now all the places in messages have been worked out from the
    // JSON, so none of them is affected.
    s.apps.insert(s.apps.begin(), finder);
  }
  return s;
}

}  // namespace sim
