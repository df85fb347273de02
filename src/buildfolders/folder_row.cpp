/*
 * Turns a DerivedData folder into a clickable row and carries out what its clicks and menu items
 * ask for. The row's body picks the icon, the path and the trailing view, then sends taps, the
 * trash button and the context menu through one FolderActions value, which holds the raw model and
 * panel pointers. What changes on screen lives in WithState values: hover flags, the spinner's
 * current spoke and a pill's armed flag. Two coroutines make the timed changes: one sets the spoke
 * from the scheduler's clock, the other disarms a pill.
 */
#include "buildfolders/folder_row.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "base/main_thread.h"
#include "base/scheduler.h"
#include "base/task.h"
#include "buildfolders/file_helpers.h"
#include "buildfolders/xcode_panel.h"
#include "panelkit/floating_panel.h"
#include "panelkit/glass.h"
#include "panelkit/hover_tracking.h"
#include "panelkit/menu_action.h"
#include "panelkit/menu_trigger.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/workspace.h"
#include "ui/icon_image.h"

namespace strandle {

namespace {

constexpr const char* kXcodeBundle = "com.apple.dt.Xcode";
constexpr const char* kDataType = "public.data";

// The spinner's spokes in `tint`, the leading one at full strength and each
// one behind it fainter, in a square of Spinner::kSize points.
ui::Bitmap spokes(int leading, const ui::Color& tint) {
  // Two pixels per point: the 12-point square becomes a 24 by 24 bitmap, and cairo_scale lets the
  // drawing below stay in points.
  constexpr double kScale = 2;
  constexpr double size = Spinner::kSize;
  const int pixels = static_cast<int>(size * kScale);
  ui::Bitmap bitmap = ui::Bitmap::create(pixels, pixels, kScale);
  cairo_t* cr = cairo_create(bitmap.surface());
  cairo_scale(cr, kScale, kScale);
  cairo_set_line_width(cr, size * 0.1);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < Spinner::kSpokes; ++i) {
    // How many steps spoke i trails the leading one. Adding kSpokes keeps the left side of % from
    // going negative: with leading 2 and i 11, (2 - 11 + 12) % 12 = 3.
    const int behind = (leading - i + Spinner::kSpokes) % Spinner::kSpokes;
    // Cairo's y axis points down, so the quarter turn back puts spoke 0 at the top and higher
    // numbers follow clockwise.
    const double angle = -std::numbers::pi / 2 + 2 * std::numbers::pi * i / Spinner::kSpokes;
    const double c = std::cos(angle), s = std::sin(angle);
    cairo_move_to(cr, size / 2 + c * size * 0.24, size / 2 + s * size * 0.24);
    cairo_line_to(cr, size / 2 + c * size * 0.44, size / 2 + s * size * 0.44);
    // Alpha falls in even steps from the full tint at behind 0 to a fifth of it at behind 11.
    // Dividing by kSpokes - 1 is what makes the last spoke land exactly on 0.2.
    cairo_set_source_rgba(cr, tint.r, tint.g, tint.b,
                          tint.a * (1 - 0.8 * behind / double(Spinner::kSpokes - 1)));
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(bitmap.surface());
  cairo_surface_mark_dirty(bitmap.surface());
  return bitmap;
}

double clockSeconds() {
  return base::Scheduler::current().date().sinceReferenceDate;
}

// Moves the spinner on one spoke at a time while it shows.
base::Task<void> turn(ui::State<int> spoke) {
  // The spoke is worked out anew from the clock after each sleep, not counted up, so a late
  // wake-up skips ahead instead of slowing the turn, and spinners on the same clock agree.
  while (!base::isCancelled()) {
    co_await base::sleep(base::Seconds(1.0 / Spinner::kSpokes));
    // Cancellation can arrive during the sleep; checking again here keeps a cancelled task from
    // writing to the state.
    if (base::isCancelled()) co_return;
    spoke.set(Spinner::leadingSpoke(clockSeconds()));
  }
}

// The picture without colour: each pixel's luminance.
ui::Bitmap greyed(const ui::Bitmap& source) {
  ui::Bitmap out = ui::Bitmap::create(source.pixelWidth(), source.pixelHeight(), source.scale());
  cairo_t* cr = cairo_create(out.surface());
  cairo_set_source_surface(cr, source.surface(), 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_t* surface = out.surface();
  // Cairo must finish its pending drawing before the pixels are touched directly, and must be told
  // afterwards, with mark_dirty, that they changed.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < out.pixelHeight(); ++y) {
    // The stride counts bytes and may exceed four times the width, so the row's address is
    // computed in bytes before the cast to 32-bit pixels.
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    for (int x = 0; x < out.pixelWidth(); ++x) {
      const std::uint32_t p = row[x];
      const double r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      // The weights add up to 1, so the grey never exceeds the largest channel. That keeps
      // premultiplied pixels valid, with no colour above its alpha, and no division by alpha is
      // needed. Opaque pure red gives 0.2126 * 255 = 54.2, stored as 54 in all three channels.
      const auto l = static_cast<std::uint32_t>(std::lround(0.2126 * r + 0.7152 * g + 0.0722 * b));
      row[x] = (p & 0xFF000000u) | (l << 16) | (l << 8) | l;
    }
  }
  cairo_surface_mark_dirty(surface);
  return out;
}

ui::Bitmap bitmapOf(const IconImage& icon) {
  if (const auto* bitmap = std::get_if<ui::Bitmap>(&icon)) return *bitmap;
  return ui::iconImage(std::get<platform::Icon>(icon));
}

// Both flags share one state, so writers go through update() and change only their own field;
// setting a whole new PillState on hover would disarm the button.
struct PillState {
  bool isHovered = false;
  bool isAsking = false;
};

// Runs as the pill's task, keyed on isAsking: arming the pill starts a run that waits, while the
// run for an idle pill returns at once.
base::Task<void> disarming(ui::State<PillState> state) {
  if (!state->isAsking) co_return;
  co_await base::SleepAwaiter{base::Seconds(HeaderButton::kArmedSeconds)};
  // Cancelled (the button acted or left the screen) or not, it is idle again.
  state.update([](PillState& s) { s.isAsking = false; });
}

}  // namespace

std::string formatFileSize(std::int64_t bytes) {
  if (bytes == 0) return "Zero KB";
  const double b = static_cast<double>(bytes);
  const double magnitude = std::fabs(b);
  if (magnitude < 1000) return std::to_string(bytes) + (magnitude == 1 ? " byte" : " bytes");
  struct Unit {
    const char* name;
    double size;
    int decimals;
  };
  // Must stay in ascending order: the loop below keeps the last unit that fits, and the rounding
  // step moves on to the next entry.
  static constexpr Unit kUnits[] = {
      {"KB", 1e3, 0}, {"MB", 1e6, 1}, {"GB", 1e9, 2}, {"TB", 1e12, 2}, {"PB", 1e15, 2}};
  const Unit* unit = &kUnits[0];
  for (const Unit& u : kUnits)
    if (magnitude >= u.size) unit = &u;
  // A value that rounds up to the next unit is shown in it.
  double value = b / unit->size;
  const double factor = std::pow(10.0, unit->decimals);
  // 999,600 bytes is 999.6 KB, which rounds to 1000 KB; it moves up to 0.9996 MB, printed as "1.0
  // MB" and trimmed to "1 MB". The last unit has nothing above it, so it may show 1000 or more.
  if (std::fabs(std::round(value * factor) / factor) >= 1000 && unit + 1 != std::end(kUnits)) {
    ++unit;
    value = b / unit->size;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.*f %s", unit->decimals, value, unit->name);
  std::string out = text;
  // Trailing zeros of the decimals go ("1.50 GB" -> "1.5 GB", "2.0 MB" -> "2 MB").
  if (unit->decimals > 0) {
    // Only units with decimals get here; otherwise "10 KB" would lose a digit that counts. The
    // point stops the loop, so "100.0 MB" drops one zero, then the point, and keeps its 100.
    const std::size_t space = out.find(' ');
    std::size_t end = space;
    while (out[end - 1] == '0') --end;
    if (out[end - 1] == '.') --end;
    out.erase(end, space - end);
  }
  return out;
}

std::string abbreviatingHome(const std::string& path, const std::string& home) {
  std::string base = home;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  // With an empty or root home there is nothing sensible to shorten, since "/" would match every
  // absolute path.
  if (base.empty() || base == "/") return path;
  if (path == base) return "~";
  // The character after the prefix must be a slash: with home "/Users/ann", "/Users/ann/App"
  // becomes "~/App" while "/Users/anna/App" stays whole.
  if (path.size() > base.size() && path.compare(0, base.size(), base) == 0 &&
      path[base.size()] == '/')
    return "~" + path.substr(base.size());
  return path;
}

bool isProjectDocument(const std::string& path) {
  const std::string extension = files::pathExtension(path, true);
  return extension == "xcodeproj" || extension == "xcworkspace";
}

ui::Bitmap fallbackIcon(const DerivedDataFolder& folder) {
  auto& workspace = platform::Platform::current().workspace();
  if (!folder.projectPath) return ui::iconImage(workspace.iconForContentType(kDataType));
  if (folder.isLeftover) {
    const auto type = workspace.contentTypeForExtension(files::pathExtension(*folder.projectPath));
    // An extension with no known content type falls back to the plain data icon, so a leftover
    // always asks for some type.
    return ui::iconImage(workspace.iconForContentType(type.value_or(kDataType)));
  }
  return ui::iconImage(workspace.iconForFile(*folder.projectPath));
}

// --- Actions ---

void FolderActions::closePanel() const {
  if (panel) panel->close();
}

void FolderActions::openProject(const DerivedDataFolder& folder) const {
  if (!folder.projectPath || folder.isLeftover) return;
  closePanel();
  const std::string& path = *folder.projectPath;
  auto& workspace = platform::Platform::current().workspace();
  // The info file names whatever it names: only a project or workspace is
  // handed to the build tool, never opened as whatever it might be.
  const auto xcode =
      isProjectDocument(path) ? workspace.urlForApplication(kXcodeBundle) : std::nullopt;
  // Empty in two cases, a path that is not a project document and a build tool that is not found;
  // both end with the file shown in the Finder.
  if (xcode)
    workspace.openURLs({path}, *xcode, platform::OpenConfiguration{}, [](auto, auto) {});
  else
    workspace.activateFileViewerSelecting({path});
}

void FolderActions::revealProject(const DerivedDataFolder& folder) const {
  if (!folder.projectPath) return;
  closePanel();
  platform::Platform::current().workspace().activateFileViewerSelecting({*folder.projectPath});
}

// Needs no project path, so it also serves leftovers and the module cache.
void FolderActions::revealFolder(const DerivedDataFolder& folder) const {
  closePanel();
  platform::Platform::current().workspace().activateFileViewerSelecting({folder.url.string()});
}

// Unlike the other actions this leaves the panel open. Without a model it does nothing.
void FolderActions::deleteFolder(const DerivedDataFolder& folder) const {
  if (derivedData) derivedData->deleteFolders({folder});
}

base::Rect FolderActions::screenRect(base::Rect inPanel) const {
  if (!panel) return inPanel;
  return panel->panel().screenRect(inPanel);
}

platform::Menu FolderActions::contextMenu(const DerivedDataFolder& folder) const {
  // The menu's closures run after this call has returned, so they hold copies of the actions and
  // the folder. The model and panel pointers inside are copied as plain pointers and must still be
  // valid when an item is chosen.
  const FolderActions self = *this;
  platform::Menu menu;
  // A leftover or the module cache has no project to open or show, so its menu starts with the
  // DerivedData item.
  if (folder.projectPath && !folder.isLeftover) {
    menu.items.push_back(
        MenuAction::item("Open in Xcode", [self, folder] { self.openProject(folder); }));
    menu.items.push_back(
        MenuAction::item("Show Project in Finder", [self, folder] { self.revealProject(folder); }));
  }
  menu.items.push_back(MenuAction::item("Show DerivedData in Finder",
                                        [self, folder] { self.revealFolder(folder); }));
  menu.items.push_back(platform::MenuItem::separator());
  menu.items.push_back(
      MenuAction::item("Delete DerivedData", [self, folder] { self.deleteFolder(folder); }));
  return menu;
}

// --- Views ---

ui::View FolderRow::body() const {
  // The closure takes a copy of the whole row, so it does not depend on this FolderRow still
  // existing when the view is built.
  return ui::WithState<bool>(false, [row = *this](ui::State<bool> isHovered) {
    const DerivedDataFolder& folder = row.folder;
    ui::Bitmap picture = row.icon ? bitmapOf(*row.icon) : fallbackIcon(folder);
    if (folder.isLeftover) picture = greyed(picture);
    const ui::View icon = ui::Image(picture)
                              .resizable()
                              .interpolation(ui::Interpolation::high)
                              .frame(30, 30)
                              .opacity(folder.isLeftover ? 0.6 : 1);

    const std::string home = platform::Platform::current().fileSystem().homeDirectory();
    const std::string location = folder.projectPath ? abbreviatingHome(*folder.projectPath, home)
                                                    : "Shared by every project";
    std::vector<ui::View> subtitle;
    if (folder.isLeftover)
      subtitle.push_back(ui::Text("Removed").foregroundColor(ui::Color::orange()).fixedSize());
    subtitle.push_back(ui::Text(location)
                           .foregroundColor(ui::DynamicColor::secondaryLabel())
                           .lineLimit(1)
                           .truncationMode(ui::Truncation::head));
    const ui::View text =
        ui::VStack({.spacing = 1, .alignment = ui::Alignment::leading()},
                   {ui::Text(folder.name)
                        .font(ui::Font::system(13, ui::FontWeight::medium))
                        .lineLimit(1)
                        .truncationMode(ui::Truncation::middle),
                    ui::HStack({.spacing = 4}, std::move(subtitle)).font(ui::Font::system(11))});

    const FolderActions actions = row.actions;
    ui::View trailing;
    // Hover comes first, so a folder can be deleted while its size is still being measured.
    // Otherwise a known size is shown, even zero, and the spinner stands in only while the
    // optional is empty.
    if (*isHovered)
      trailing = TrashButton{[actions, folder] { actions.deleteFolder(folder); }}.body().transition(
          ui::Transition::fade());
    else if (row.size)
      trailing = ui::Text(formatFileSize(*row.size))
                     .font(ui::Font::system(12).monospacedDigit())
                     .foregroundColor(ui::DynamicColor::secondaryLabel());
    else
      trailing = Spinner{}.body();

    // The menu opens above the row, through the menu kit, on a right click or
    // a Control-click.
    const MenuTrigger menu{
        .makeMenu = [actions, folder] { return std::optional(actions.contextMenu(folder)); },
        .screenRect = [actions](base::Rect f) { return actions.screenRect(f); }};
    // The maximum height lets the row fill what its container offers, and the rectangular content
    // shape makes the gaps between icon, text and trailing view clickable too.
    const ui::View view =
        ui::HStack({.spacing = 10}, {icon, text, ui::Spacer(8), trailing})
            .padding(ui::EdgeInsets::horizontal(8))
            .frame({.maxHeight = ui::infinity})
            .background(ui::RoundedRectangle(10).fill(
                ui::DynamicColor::primaryLabel().withAlpha(*isHovered ? 0.08 : 0)))
            .contentShape(ui::Shape::rectangle())
            .onTapGesture([actions, folder] {
              expectMainThread("FolderRow.tap");
              actions.openProject(folder);
            })
            .help(folder.isLeftover ? "This project no longer exists" : "Open in Xcode");
    // Hover tracking wraps the row together with its menu trigger; its flag drives both the
    // background tint and the swap of size for trash button.
    return onHoverTracked(menu.over(view), [isHovered](bool inside) { isHovered.set(inside); });
  });
}

int Spinner::leadingSpoke(double seconds) {
  // Taking the floor keeps the fraction non-negative for times before the reference date: 10.3
  // gives 0.3 * 12 = 3.6, spoke 3, and -0.25 gives 0.75, spoke 9. For a tiny negative time the
  // subtraction can round to exactly 1, which the final % brings back to spoke 0.
  const double turn = seconds - std::floor(seconds);
  return static_cast<int>(turn * kSpokes) % kSpokes;
}

ui::View Spinner::body() const {
  // Starting from the clock shows the right spoke before the first sleep ends. The task's key is
  // constant, so a change of spoke does not call for a new task.
  return ui::WithState<int>(leadingSpoke(clockSeconds()), [](ui::State<int> spoke) {
    // The spokes take the secondary colour of the appearance they are drawn in.
    return ui::EnvironmentReader([leading = *spoke](const ui::EnvironmentValues& env) {
             return ui::View(ui::Image(spokes(leading, ui::DynamicColor::secondaryLabel().resolve(
                                                           env.colorScheme)))
                                 .resizable());
           })
        .frame(kSize, kSize)
        .task(ui::Key("spin"), [spoke] { return turn(spoke); })
        .accessibilityIdentifier("spinner");
  });
}

ui::View TrashButton::body() const {
  return ui::WithState<bool>(false, [action = action](ui::State<bool> isHovered) {
    const ui::View label =
        ui::SymbolImage("trash")
            .font(ui::Font::system(11, ui::FontWeight::semibold))
            .foregroundColor(*isHovered ? ui::DynamicColor::same(ui::Color::red())
                                        : ui::DynamicColor::secondaryLabel())
            .frame(26, 26)
            .background(ui::Circle().fill(
                ui::DynamicColor::primaryLabel().withAlpha(*isHovered ? 0.12 : 0.06)))
            .contentShape(ui::Shape::circle());
    const ui::View button = ui::Button(
                                [action] {
                                  if (action) action();
                                },
                                label)
                                .buttonStyle(ui::PlainButtonStyle())
                                .help("Delete this DerivedData; Xcode builds it again as needed");
    return onHoverTracked(button, [isHovered](bool inside) { isHovered.set(inside); });
  });
}

ui::View HeaderButton::body() const {
  return ui::WithState<PillState>({}, [pill = *this](ui::State<PillState> state) {
    // Checking the confirmation as well guards the dereference below, should the pill be rebuilt
    // without one while its state is still armed.
    const bool asking = state->isAsking && pill.confirmation.has_value();
    const ui::View label =
        ui::Text(asking ? *pill.confirmation : pill.title)
            .font(ui::Font::system(12, ui::FontWeight::medium))
            .foregroundColor(state->isAsking ? ui::DynamicColor::same(ui::Color::red())
                                             : ui::DynamicColor::primaryLabel())
            .padding(ui::EdgeInsets::horizontal(12))
            .frame(std::nullopt, 28);
    const ui::View button =
        pillBackground(label, state->isHovered)
            .onTapGesture([pill, state] {
              expectMainThread("HeaderButton.tap");
              // With a confirmation, the first tap only arms the pill, and a second within
              // kArmedSeconds falls through to the action. Without one, the first tap acts at
              // once.
              if (pill.confirmation && !state->isAsking)
                return state.update([](PillState& s) { s.isAsking = true; });
              if (pill.action) pill.action();
              // Clearing the flag also changes the task's key, which ends the countdown still
              // running for the armed pill.
              state.update([](PillState& s) { s.isAsking = false; });
            })
            .task(ui::Key(state->isAsking), [state] { return disarming(state); })
            .help(pill.help)
            // Reached as a button by its title, also while it asks.
            .accessibilityLabel(pill.title)
            .accessibilityAddTraits(ui::AccessibilityTraits::button());
    return onHoverTracked(button, [state](bool inside) {
      state.update([inside](PillState& s) { s.isHovered = inside; });
    });
  });
}

}  // namespace strandle
