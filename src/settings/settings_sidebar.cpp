/*
 * Builds the left column of the settings window from top to bottom. The selection and the warning
 * flag come in as plain values; a click goes out through `select`, and the highlight moves when
 * the owner builds the sidebar again. Each row keeps only its own hover flag. Pane rows and the
 * quit row share `rowChrome` and `hoverTracked`, so they agree in height, shape and hover
 * handling.
 */
#include "settings/settings_sidebar.h"

#include <string>

#include "panelkit/hover_tracking.h"
#include "platform/application.h"
#include "platform/platform.h"
#include "platform/system_info.h"
#include "platform/workspace.h"
#include "settings/kit_style.h"
#include "settings/symbol_tile.h"
#include "stores/app_version.h"
#include "ui/icon_image.h"

namespace strandle {

using namespace ui;

namespace {

// A row's label on its rounded background, taking clicks over its whole rectangle.
View rowChrome(View label, DynamicColor background) {
  // Minimum and maximum height are both 30, so a label cannot change the row's height. The fill
  // comes after the frame and therefore covers the full width.
  return label.padding(EdgeInsets::horizontal(6))
      .frame({.maxWidth = infinity, .minHeight = 30, .maxHeight = 30})
      .background(RoundedRectangle(8).fill(background))
      .contentShape(Shape::roundedRectangle(8));
}

// The flag is written only when it differs, so repeated reports of the same value do not touch the
// state.
View hoverTracked(View view, State<bool> hovered) {
  return onHoverTracked(std::move(view), [hovered](bool inside) {
    if (*hovered != inside) hovered.set(inside);
  });
}

// The application's icon: the workspace's icon of the program's own bundle.
platform::Icon applicationIcon() {
  // Tested before `current()` is used; without a platform the mark gets an empty icon.
  if (!platform::Platform::isInstalled()) return {};
  auto& mac = platform::Platform::current();
  return mac.workspace().iconForFile(mac.systemInfo().mainBundlePath());
}

}  // namespace

const std::array<std::vector<SettingsPane>, 4>& SettingsSidebar::groups() {
  // Built once, on the first call, so the returned reference stays valid. A pane left out of these
  // groups would have no row in the sidebar.
  static const std::array<std::vector<SettingsPane>, 4> kGroups{{
      {SettingsPane::general},
      {SettingsPane::appearance, SettingsPane::indicators},
      {SettingsPane::favorites, SettingsPane::tools},
      {SettingsPane::permissions, SettingsPane::about},
  }};
  return kGroups;
}

View SettingsSidebar::body() const {
  std::vector<View> column;
  column.push_back(
      HStack({.spacing = 9}, {AppMark{30}.body(),
                              VStack({.spacing = 1, .alignment = Alignment::leading()},
                                     {Text("Strandle").font(Font::system(13, FontWeight::semibold)),
                                      Text("Version " + appVersionString())
                                          .font(Font::system(10.5).monospacedDigit())
                                          .foregroundStyle(kit::primary(kit::kSecondaryText))})})
          .padding({4, 4, 12, 4}));
  // No gap goes before the first group: the header above already ends with 12 points of padding.
  bool first = true;
  for (const auto& group : groups()) {
    if (!first) column.push_back(Spacer(10).frame(std::nullopt, 10));
    first = false;
    for (const SettingsPane pane : group) {
      // Copied because the row's closure can outlive this sidebar value.
      const auto choose = select;
      // The raw value is the row's identity, which ties its hover flag to the pane when the column
      // is built again. The warning can appear on the Permissions row alone.
      column.push_back(SidebarRow{
          pane, selection == pane, pane == SettingsPane::permissions && isMissingPermission,
          [choose, pane] {
            if (choose) choose(pane);
          }}.body()
                           .id(std::string(info(pane).rawValue)));
    }
  }
  // Takes up the free height and so pushes the quit row to the bottom.
  column.push_back(Spacer(0));
  column.push_back(QuitRow{}.body());
  return VStack({.spacing = 2, .alignment = Alignment::leading()}, std::move(column))
      .padding(8)
      .frame({.maxHeight = infinity})
      .background(RoundedRectangle(14).fill(kit::primary(0.045)));
}

// Selection wins and the values do not add up: a selected row under the pointer stays at 0.1.
double SidebarRow::backgroundOpacity(bool isSelected, bool isHovered) {
  return isSelected ? 0.1 : isHovered ? 0.05 : 0;
}

View SidebarRow::body() const {
  // Refers to a row of the static pane table, which is why the closure below may capture `p` by
  // reference. The fields of this value are copied instead.
  const SettingsPaneInfo& p = info(pane);
  const bool selected = isSelected;
  const bool warning = hasWarning;
  const std::function<void()> act = select;
  return WithState<bool>(
             false,
             [&p, selected, warning, act](State<bool> hovered) {
               std::vector<View> label{
                   SymbolTile{std::string(p.symbol), p.tint, 20}.body(),
                   Text(std::string(p.title))
                       .font(Font::system(13, selected ? FontWeight::semibold : FontWeight::medium))
                       .lineLimit(1)
                       .frame({.maxWidth = infinity, .alignment = Alignment::leading()})};
               // The title's frame fills the free width, so the mark lands at the trailing end.
               if (warning)
                 label.push_back(SymbolImage("exclamationmark.circle.fill")
                                     .font(Font::system(12))
                                     .foregroundStyle(Color::orange())
                                     .accessibilityIdentifier("missingPermission"));
               View row =
                   rowChrome(HStack({.spacing = 8}, std::move(label)),
                             kit::primary(SidebarRow::backgroundOpacity(selected, *hovered)));
               return hoverTracked(Button(act, std::move(row)).buttonStyle(PlainButtonStyle()),
                                   hovered);
             })
      .accessibilityLabel(std::string(p.title))
      .accessibilityAddTraits({.isSelected = selected});
}

View QuitRow::body() const {
  return WithState<bool>(
             false,
             [](State<bool> hovered) {
               const DynamicColor foreground =
                   *hovered ? DynamicColor::same(Color::red()) : kit::primary(kit::kSecondaryText);
               // The symbol's 20-point frame matches the 20 given to the tiles of the pane rows,
               // which keeps the titles in line. The colour is set on the stack and so reaches
               // both symbol and text.
               View label =
                   HStack({.spacing = 8},
                          {SymbolImage("power")
                               .font(Font::system(11, FontWeight::semibold))
                               .frame(20, 20),
                           Text("Quit Strandle")
                               .font(Font::system(13, FontWeight::medium))
                               .lineLimit(1)
                               .frame({.maxWidth = infinity, .alignment = Alignment::leading()})})
                       .foregroundStyle(foreground);
               // At rest the red has opacity 0, so the background is there but invisible.
               View row = rowChrome(std::move(label),
                                    DynamicColor::same(Color::red().opacity(*hovered ? 0.1 : 0)));
               return hoverTracked(Button(
                                       [] {
                                         // Terminates at once, with no question asked here;
                                         // without a platform the click does nothing.
                                         if (platform::Platform::isInstalled())
                                           platform::Platform::current().application().terminate();
                                       },
                                       std::move(row))
                                       .buttonStyle(PlainButtonStyle()),
                                   hovered);
             })
      .accessibilityLabel("Quit Strandle");
}

View AppMark::body() const {
  // A standard icon draws its artwork in the middle 824 of its 1024 units:
  // stretched this far, the artwork fills `size` and only the clear margin
  // reaches beyond it.
  const double drawn = size * 1024 / 824;
  // For a `size` of 30, `drawn` is about 37.3. The inner frame draws the image that large, while
  // the outer one counts as 30 in the layout, so about 3.6 points of margin reach out on each
  // side.
  return Image(iconImages(applicationIcon())).resizable().frame(drawn, drawn).frame(size, size);
}

}  // namespace strandle
