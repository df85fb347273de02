#include "buildfolders/derived_data_view.h"

#include <algorithm>
#include <memory>

#include "base/main_thread.h"
#include "buildfolders/folder_row.h"
#include "buildfolders/xcode_panel.h"
#include "panelkit/floating_panel.h"
#include "platform/platform.h"
#include "platform/workspace.h"

namespace strandle {

namespace {

constexpr double kRowHeight = 44;
constexpr double kListLimit = 330;

// A folder's size and icon as the model has them now.
std::optional<std::int64_t> sizeOf(DerivedData* model, const DerivedData::URL& url) {
  const auto& sizes = model->sizes().get();
  const auto found = sizes.find(url);
  return found == sizes.end() ? std::nullopt : std::optional(found->second);
}
std::optional<IconImage> iconOf(DerivedData* model, const DerivedData::URL& url) {
  const auto& icons = model->icons().get();
  const auto found = icons.find(url);
  return found == icons.end() ? std::nullopt : std::optional(found->second);
}

// A folder's size as its row shows it: a measurement a little off the last
// one may leave it as it was.
std::optional<std::string> shownSize(DerivedData* model, const DerivedData::URL& url) {
  const std::optional<std::int64_t> size = sizeOf(model, url);
  return size ? std::optional(formatFileSize(*size)) : std::nullopt;
}

// What a row is built from.
struct RowData {
  DerivedDataFolder folder;
  std::optional<std::int64_t> size;
  std::optional<IconImage> icon;
  friend bool operator==(const RowData&, const RowData&) = default;
};

// The clean-up switch, small: a capsule with its knob at the side of the value.
ui::View cleanUpSwitch(bool on) {
  return ui::ZStack(on ? ui::Alignment::trailing() : ui::Alignment::leading(),
                    {ui::Capsule()
                         .fill(on ? ui::DynamicColor::same(ui::Color::accent())
                                  : ui::DynamicColor::controlTrack())
                         .frame(26, 15),
                     ui::Circle().fill(ui::Color::white()).frame(13, 13).padding(1)})
      .frame(26, 15);
}

}  // namespace

double DerivedDataView::listHeight(std::size_t count) {
  return std::min(kRowHeight * static_cast<double>(count), kListLimit);
}

std::string DerivedDataView::totalLine(const std::vector<DerivedDataFolder>& folders,
                                       const DerivedData::Sizes& sizes, std::int64_t total) {
  std::string line = formatFileSize(total);
  // Fewer sizes than folders: one has none (the search is for the end of a load).
  const bool measuring = sizes.size() < folders.size() ||
                         std::any_of(folders.begin(), folders.end(),
                                     [&](const auto& f) { return !sizes.count(f.url); });
  if (measuring) line += " so far\u2026";
  return line;
}

namespace {

// One row of the list. It reads its folder's size and icon in a scope of
// its own and watches their entries alone: a size or an icon that arrives
// is a pass over the row showing it, and no other row hears of it.
ui::View folderRow(DerivedData* model, const DerivedDataFolder& folder,
                   const FolderActions& actions) {
  const DerivedData::URL url = folder.url;
  return ui::Observing(
      [model, url](std::function<void()> invalidate) -> std::shared_ptr<void> {
        struct Watch {
          std::optional<std::string> size;
          std::optional<IconImage> icon;
          base::Subscription sizes, icons;
        };
        auto watch = std::make_shared<Watch>();
        watch->size = shownSize(model, url);
        watch->icon = iconOf(model, url);
        // The subscriptions are the watch's own: their callbacks go with it.
        Watch* w = watch.get();
        watch->sizes = model->sizes().observeEntry(url, [w, model, url, invalidate] {
          if (auto now = shownSize(model, url); now != w->size) {
            w->size = now;
            invalidate();
          }
        });
        watch->icons = model->icons().observeEntry(url, [w, model, url, invalidate] {
          if (auto now = iconOf(model, url); now != w->icon) {
            w->icon = std::move(now);
            invalidate();
          }
        });
        return watch;
      },
      [model, folder, actions] {
        RowData data{folder, sizeOf(model, folder.url), iconOf(model, folder.url)};
        return ui::Memo(std::move(data),
                        std::function<ui::View(const RowData&)>([actions](const RowData& d) {
                          return FolderRow{d.folder, d.size, d.icon, actions}.body().frame(
                              std::nullopt, kRowHeight);
                        }));
      });
}

// The total line as the model has it now.
std::string currentTotalLine(DerivedData* model) {
  return DerivedDataView::totalLine(model->folders().get(), model->sizes().get(),
                                    model->totalSize());
}

// The title and the total, which reads the sizes in a scope of its own: a
// size that arrives is a pass over it when the line it shows changes (many
// small folders add up without changing the rounded total).
ui::View totalTitle(DerivedData* model) {
  return ui::Observing(
      [model](std::function<void()> invalidate) -> std::shared_ptr<void> {
        struct Watch {
          std::string line;
          base::Subscription sizes, folders;
        };
        auto watch = std::make_shared<Watch>();
        watch->line = currentTotalLine(model);
        Watch* w = watch.get();
        auto recheck = [w, model, invalidate](const auto&) {
          if (std::string now = currentTotalLine(model); now != w->line) {
            w->line = std::move(now);
            invalidate();
          }
        };
        watch->sizes = model->sizes().observe(recheck);
        watch->folders = model->folders().observe(recheck);
        return watch;
      },
      [model] {
        const std::int64_t total = model->totalSize();
        return ui::View(
            ui::VStack(
                {.spacing = 1, .alignment = ui::Alignment::leading()},
                {ui::Text("DerivedData").font(ui::Font::system(13, ui::FontWeight::semibold)),
                 ui::Text(currentTotalLine(model))
                     .font(ui::Font::system(11).monospacedDigit())
                     .foregroundColor(ui::DynamicColor::secondaryLabel())
                     .contentTransition(ui::ContentTransition::numericText())
                     .animation(ui::Animation::spring(0.5, 0.85, 0),
                                ui::Key(static_cast<long long>(total)))})
                .padding({0, 4, 0, 0}));
      });
}

}  // namespace

ui::View DerivedDataView::body() const {
  const DerivedDataView self = *this;
  DerivedData* model = derivedData;
  XcodePanel* controller = panel;
  return ui::Observing(
      [model, controller](std::function<void()> invalidate) -> std::shared_ptr<void> {
        auto subscriptions = std::make_shared<std::vector<base::Subscription>>();
        auto again = [invalidate](const auto&) { invalidate(); };
        // Sizes and icons are read by the total and the rows, each in a
        // scope of its own: one that arrives never evaluates the panel.
        subscriptions->push_back(model->isLoading().observe(again));
        subscriptions->push_back(model->cleansLeftovers().observe(again));
        // Size follows content: the panel takes the new list's height at
        // once, placed above the tile again.
        auto count = std::make_shared<std::size_t>(model->folders()->size());
        subscriptions->push_back(
            model->folders().observe([invalidate, controller, count](const auto& folders) {
              invalidate();
              if (folders.size() == *count) return;
              *count = folders.size();
              if (controller && controller->isOpen.get())
                controller->panel().present(controller->anchor);
            }));
        return subscriptions;
      },
      [self] { return self.content(); });
}

ui::View DerivedDataView::content() const {
  expectMainThread("DerivedDataView.body");
  DerivedData* model = derivedData;
  XcodePanel* controller = panel;
  const std::vector<DerivedDataFolder>& folders = model->folders().get();

  std::vector<ui::View> header = {totalTitle(model), ui::Spacer(8),
                                  HeaderButton{"Finder", std::nullopt, "Show DerivedData in Finder",
                                               [controller] {
                                                 if (controller) controller->close();
                                                 platform::Platform::current().workspace().openURL(
                                                     DerivedData::location().string());
                                               }}
                                      .body()};
  if (!folders.empty())
    header.push_back(HeaderButton{
        "Clean All", "Clean All?", "Delete all DerivedData; Xcode builds it again as needed",
        [model] {
          // The panel stays open; the list empties.
          const std::vector<DerivedDataFolder> all = model->folders().get();
          model->deleteFolders(all);
        }}.body()
                         .id("clean-all"));

  ui::View list;
  if (folders.empty()) {
    list = ui::Text(model->isLoading().get() ? "Reading DerivedData\u2026" : "DerivedData is empty")
               .foregroundColor(ui::DynamicColor::secondaryLabel())
               .frame({.maxWidth = ui::infinity})
               .frame(std::nullopt, 70);
  } else {
    // Every row is built at once, each from its folder, size and icon alone.
    const FolderActions actions{model, controller};
    std::vector<ui::View> rows;
    rows.reserve(folders.size());
    for (const DerivedDataFolder& folder : folders)
      rows.push_back(folderRow(model, folder, actions).id(folder.url.string()));
    list = ui::ScrollView(ui::Axis::vertical, ui::VStack({.spacing = 0}, std::move(rows)))
               .frame(std::nullopt, listHeight(folders.size()));
  }

  const bool cleans = model->cleansLeftovers().get();
  const ui::View cleanUp =
      ui::HStack({.spacing = 8},
                 {ui::VStack({.spacing = 1, .alignment = ui::Alignment::leading()},
                             {ui::Text("Clean up after removed projects")
                                  .foregroundColor(ui::DynamicColor::primaryLabel()),
                              ui::Text("Deletes the DerivedData of projects that no longer exist.")
                                  .font(ui::Font::system(11))
                                  .foregroundColor(ui::DynamicColor::secondaryLabel())})
                      .frame({.maxWidth = ui::infinity, .alignment = ui::Alignment::leading()}),
                  cleanUpSwitch(cleans)})
          .contentShape(ui::Shape::rectangle())
          .onTapGesture([model, cleans] { model->setCleansLeftovers(!cleans); })
          // One element named by its title; the line below only explains it.
          .accessibilityElement(ui::AccessibilityChildBehavior::ignore)
          .accessibilityLabel("Clean up after removed projects")
          .accessibilityAddTraits(ui::AccessibilityTraits::toggle())
          .padding(ui::EdgeInsets::horizontal(4));

  return ui::VStack({.spacing = 10, .alignment = ui::Alignment::leading()},
                    {ui::HStack({.spacing = 8}, std::move(header)), list, ui::Divider(), cleanUp})
      .font(ui::Font::system(13))
      .padding(14)
      .frame(380, std::nullopt)
      .fixedSize();
}

}  // namespace strandle
