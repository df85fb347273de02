/*
 * Builds the pane's three cards from the favourites and the look, and turns clicks into changes of
 * those models. Each draw flattens the favourite tiles into one list, matches it against the
 * standard places to set the switches, and lists what is left as removable rows. Clicks never
 * touch the views: they change the store or the look, whose signals cause the next draw. Switches
 * and the open panel both add through `addAsTile`, and paths are compared through `keyOf`.
 */
#include "settings/files_pane.h"

#include <memory>
#include <optional>
#include <set>

#include "base/main_thread.h"
#include "base/scheduler.h"
#include "model/dock_store.h"
#include "panelkit/floating_panel.h"
#include "panelkit/hover_tracking.h"
#include "platform/alerts.h"
#include "platform/application.h"
#include "platform/desktop_pictures.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "settings/icon_bitmaps.h"
#include "settings/kit_style.h"
#include "settings/pill_button_style.h"
#include "settings/settings_card.h"
#include "settings/settings_controller.h"
#include "settings/settings_rows.h"
#include "ui/animation.h"

namespace strandle {

using namespace ui;

namespace {

Animation favoritesSpring() {
  return Animation::spring(0.22, 0.85, 0);
}

// Both sides of a comparison must pass through here, so that two spellings of a path that
// standardize alike count as one place. It serves comparison only: removals use the item's own id.
std::string keyOf(const std::string& path) {
  return FileURL::fromPath(path).standardized().path();
}

// Without a platform the path itself stands in for the name.
std::string displayName(const std::string& path) {
  if (!platform::Platform::isInstalled()) return path;
  return platform::Platform::current().fileSystem().displayName(path);
}

// The tile count is taken before the insertion, so with three tiles the new ones go to gap 3, just
// after the last. If the store makes no items of the paths, the favourites are left alone.
void addAsTile(DockStore& store, const std::vector<std::string>& paths) {
  const int n = static_cast<int>(store.favorites->size());
  std::vector<FileURL> urls;
  for (const std::string& path : paths) urls.push_back(FileURL::fromPath(path));
  const auto items = store.favoriteItems(urls);
  if (!items.empty()) store.insertFavorites(items, FavoriteTarget::gap(n));
}

// The place folders, found once for the process.
struct KeptPlaceFolders {
  // Unset means not looked up yet; a list that is set but empty is a finished answer.
  std::optional<std::vector<PlaceFolder>> list;
};

}  // namespace

const std::vector<PlaceFolder>& placeFolders() {
  std::optional<std::vector<PlaceFolder>>& places =
      base::Scheduler::current().processShared<KeptPlaceFolders>().list;
  if (places) return *places;
  // Set before the platform is asked for, so a first call without one settles on an empty list for
  // the whole process. The reference handed out stays good because the list is not changed after
  // this call.
  places.emplace();
  if (!platform::Platform::isInstalled()) return *places;
  auto& files = platform::Platform::current().fileSystem();
  using F = platform::StandardFolder;
  *places = {{files.folder(F::downloads), "Files you download.", "DownloadsFolder"},
             {files.folder(F::desktop), "What lies on your desktop.", "DesktopFolderIcon"},
             {files.folder(F::documents), "Your documents folder.", "DocumentsFolderIcon"},
             {files.folder(F::systemApplications), "Every app, to open one quickly.",
              "ApplicationsFolderIcon"},
             {files.homeDirectory(), "Your home folder.", "HomeFolderIcon"}};
  return *places;
}

// Where the system keeps its folder icons.
constexpr const char* kSystemIcons =
    "/System/Library/CoreServices/CoreTypes.bundle/Contents/Resources/";

// Needs an installed platform, which it doesn't test for. The pane meets this because
// `placeFolders` has no entries without one. The Finder icon is used both when the platform offers
// no desktop pictures and when the icon file gives no image.
ui::Bitmap placeIcon(const PlaceFolder& place, const FinderIcons& icons) {
  const std::string file = std::string(kSystemIcons) + place.iconName + ".icns";
  // The icon file decoded at the size icons are drawn (64 points at 2x).
  if (auto* pictures = platform::Platform::current().desktopPictures())
    if (auto image = pictures->thumbnail(file, static_cast<int>(FinderIcons::kIconSize * 2)))
      return iconBitmap(platform::Icon{0xFF5AB0F0, file, std::move(image)});
  return iconBitmap(icons.icon(FileURL::fromPath(place.path, true)));
}

std::string abbreviatingWithTilde(const std::string& path) {
  if (!platform::Platform::isInstalled()) return path;
  const std::string home = platform::Platform::current().fileSystem().homeDirectory();
  if (path == home) return "~";
  // The slash test keeps a neighbour with a longer name apart: with the home /Users/me,
  // /Users/me/Music becomes ~/Music, but /Users/meg/Music stays whole. The size test comes first
  // so that the index is within the path.
  if (path.size() > home.size() && path.compare(0, home.size(), home) == 0 &&
      path[home.size()] == '/')
    return "~" + path.substr(home.size());
  return path;
}

// Returns while the open panel is still up. The completion holds the store by reference, so the
// store must outlive the panel.
void chooseFavorites(DockStore& store) {
  if (!platform::Platform::isInstalled()) return;
  auto& mac = platform::Platform::current();
  platform::OpenPanelRequest request;
  request.message = "Choose folders, documents or apps to add to Favorites.";
  request.prompt = "Add to Favorites";
  // One above the settings panel, which stays open while the user chooses.
  request.windowLevel = floatingPanelLevel() + 1;
  request.canChooseFiles = true;
  request.canChooseDirectories = true;
  request.allowsMultipleSelection = true;
  mac.application().activate(true);
  mac.alerts().beginOpenPanel(request, [&store](const std::vector<std::string>& chosen) {
    expectMainThread("FilesPane.chooseFiles completion");
    // An empty choice starts no animation and leaves the favourites as they are.
    if (chosen.empty()) return;
    withAnimation(favoritesSpring(), [&] { addAsTile(store, chosen); });
  });
}

View settings::FileRow::body() const {
  View row = HStack({.spacing = 10},
                    {View(Image(icon).resizable().interpolation(Interpolation::high)).frame(28, 28),
                     SettingsRow{title, caption, accessory}.body().padding({0, -12, 0, 0})})
                 .padding({0, 12, 0, 0});
  // Without an action the row is not a button, and a control in its accessory, such as Remove,
  // takes its own clicks. With one, the content shape makes the gaps between icon, text and
  // accessory clickable as well.
  if (!action) return row;
  return Button(action, row.contentShape(Shape::rectangle()))
      .buttonStyle(PlainButtonStyle())
      .accessibilityLabel(title);
}

// The fields are copied into locals because the closures run after this struct may be gone.
// Whether the pointer is inside is the view's own state, so hovering redraws this button and not
// the pane.
View settings::StepButton::body() const {
  const std::string name = symbol;
  const bool enabled = isEnabled;
  const auto act = action;
  View button = WithState<bool>(false, [name, enabled, act](State<bool> hovered) {
    View label = SymbolImage(name)
                     .font(Font::system(10, FontWeight::bold))
                     .frame(22, 22)
                     .background(Circle().fill(kit::primary(*hovered ? 0.14 : 0.07)))
                     .contentShape(Shape::circle());
    View b = Button(act, std::move(label))
                 .buttonStyle(PlainButtonStyle())
                 .disabled(!enabled)
                 .opacity(enabled ? 1 : 0.4);
    return onHoverTracked(std::move(b), [hovered](bool inside) {
      // Written only on a real change, so repeated reports of the same hover cause no redraw.
      if (*hovered != inside) hovered.set(inside);
    });
  });
  return identifier.empty() ? button : button.accessibilityIdentifier(identifier);
}

// The closures keep plain pointers to the store and the look, which belong to the controller's
// services and must outlive the view. They don't capture the pane itself.
View FilesPane::body() const {
  SettingsController* owner = controller;
  DockStore* store = &owner->services().store;
  BarLook* look = &owner->services().look;
  // Three things lead to a redraw: the favourites, the Trash switch, and the Finder icons, whose
  // images can arrive after the rows were first drawn. The subscriptions sit in one vector, so
  // they are kept and released together.
  auto subscribe = [store, look](std::function<void()> invalidate) -> std::shared_ptr<void> {
    auto subs = std::make_shared<std::vector<base::Subscription>>();
    subs->push_back(store->favorites.observe(invalidate));
    subs->push_back(look->showsTrash.observe([invalidate](bool) { invalidate(); }));
    subs->push_back(store->finderIcons.images.observe(
        [invalidate](const std::map<std::string, platform::ImageRef>&) { invalidate(); }));
    return subs;
  };
  return Observing(subscribe, [store, look] {
    // Every favourite item in bar order, with its comparison key.
    std::vector<std::pair<std::string, FavoriteItem>> all;
    // Goes into each tile, so a folder that shares a box with others still turns its switch on.
    for (const FavoriteTile& tile : store->favorites.get())
      for (const FavoriteItem& item : tile.items) all.emplace_back(keyOf(item.id()), item);
    const std::vector<PlaceFolder>& places = placeFolders();
    std::set<std::string> placeKeys;
    for (const PlaceFolder& place : places) placeKeys.insert(keyOf(place.path));

    std::vector<View> placeRows;
    for (const PlaceFolder& place : places) {
      // Holds the id as the favourite spells it, which may differ from the place's path though
      // their keys agree; `removeFavorite` is given that id. The first match is enough to set the
      // switch.
      std::optional<std::string> match;
      for (const auto& [key, item] : all)
        if (key == keyOf(place.path)) {
          match = item.id();
          break;
        }
      const std::string path = place.path;
      // The click acts on what this draw found: with Downloads among the favourites `match` is set
      // and the click removes it, otherwise it adds the path. The change to the favourites then
      // redraws the row with a new closure.
      placeRows.push_back(settings::FileRow{placeIcon(place, store->finderIcons), displayName(path),
                                            place.caption, SwitchMark{match.has_value()}.body(),
                                            [store, match, path] {
                                              withAnimation(favoritesSpring(), [&] {
                                                if (match)
                                                  store->removeFavorite(*match);
                                                else
                                                  addAsTile(*store, {path});
                                              });
                                            }}
                              .body()
                              .id(path));
    }
    View folders =
        SettingsCard{"Folders",
                     "Each opens as a stack above the bar. Drag them along the bar to change their "
                     "order.",
                     std::move(placeRows)}
            .body();

    std::vector<View> otherRows;
    std::set<std::string> listed;
    for (const auto& [key, item] : all) {
      // Places are left out because they have switches above. An item that stands in several tiles
      // gets one row, so favourites a, b, a give two rows, and the row ids, which are these paths,
      // stay distinct.
      if (placeKeys.count(key) || !listed.insert(item.id()).second) continue;
      const std::string path = item.id();
      otherRows.push_back(settings::FileRow{iconBitmap(store->finderIcons.icon(item.url())),
                                            item.displayName(), abbreviatingWithTilde(path),
                                            pillButton("Remove", PillButtonStyle::Kind::destructive,
                                                       [store, path] {
                                                         withAnimation(favoritesSpring(), [&] {
                                                           store->removeFavorite(path);
                                                         });
                                                       })
                                                .accessibilityIdentifier("Remove " + path)}
                              .body()
                              .id(path));
    }
    // After the list, as its own view whatever the list holds.
    otherRows.push_back(SettingsRow{"Add a folder or file",
                                    "Any folder, document or app, from anywhere on your Mac.",
                                    pillButton("Choose…", PillButtonStyle::Kind::prominent,
                                               [store] { chooseFavorites(*store); })}
                            .body()
                            .id("addFavorites"));
    View others = SettingsCard{"Also in Favorites",
                               "Drop files and folders on the bar to add them to Favorites, or on "
                               "another one to share a 2×2 box.",
                               std::move(otherRows)}
                      .body();
    // The switch shows the value read at this draw, but a click reads the look again before
    // flipping it, so it reverses the current setting.
    View trash =
        SettingsCard{"Trash",
                     std::nullopt,
                     {SwitchRow{"Show the Trash",
                                "Drop files on it to move them to the Trash; right-click it to "
                                "empty it.",
                                look->showsTrash.get(),
                                [look] { look->showsTrash.set(!look->showsTrash.get()); }}
                          .body()}}
            .body();
    return VStack({.spacing = 18, .alignment = Alignment::leading()}, {folders, others, trash});
  });
}

}  // namespace strandle
