/*
 * Draws the open stack from the model: a header with the folder, sort and layout buttons, then a
 * scrolling list or grid of files in sections. Controls call the controller, which changes the
 * model, and the next pass of body() builds from the new values. Rows are built lazily and look
 * their files up in the model at that moment, so they must cope with a listing that has changed
 * since. The scroll area's height is computed from file counts and fixed row sizes, so the
 * constants, the row frames and the height sums have to agree.
 */
#include "stacks/stack_view.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "base/main_thread.h"
#include "model/dock_store.h"
#include "panelkit/file_icon_view.h"
#include "panelkit/floating_panel.h"
#include "panelkit/glass.h"
#include "panelkit/hover_tracking.h"
#include "panelkit/menu_trigger.h"
#include "platform/calendar.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/workspace.h"
#include "stacks/file_menu.h"
#include "stacks/stack_controller.h"
#include "stacks/stack_menus.h"
#include "ui/lazy_stack.h"

namespace strandle {

namespace {

using ui::Color;
using ui::Font;
using ui::FontWeight;
using ui::View;

// Five cells of 92 with four gaps of 4 between them take 476 across.
constexpr double kCellWidth = 92, kCellHeight = 100, kCellGap = 4;
// 104: a cell and the gap below it. The last row has that gap too, both in the built row and in
// contentHeight.
constexpr double kGridRowHeight = kCellHeight + kCellGap;
constexpr double kListRowHeight = 28;
constexpr double kHeadingHeight = 30;
constexpr int kPerRow = 5;

constexpr ui::DynamicColor kPrimary = ui::DynamicColor::primaryLabel();
constexpr ui::DynamicColor kSecondary = ui::DynamicColor::secondaryLabel();

std::string displayName(const std::string& path) {
  return platform::Platform::current().fileSystem().displayName(path);
}

// --- Header controls ---

// The folder's Finder icon: the workspace's until the rendered one is
// published, then that one.
View folderIcon(const FileURL& url, FinderIcons& icons) {
  // A pointer, since the closures outlive this call and run again whenever a new set of images is
  // published.
  FinderIcons* cache = &icons;
  return ui::Observing(
      [cache](std::function<void()> invalidate) -> std::shared_ptr<void> {
        return std::make_shared<base::Subscription>(cache->images.observe(
            [invalidate](const std::map<std::string, platform::ImageRef>&) { invalidate(); }));
      },
      [cache, url] { return fileIconView(cache->icon(url), 20); });
}

View folderButton(const StackItem& stack, StackController& controller) {
  // Name and URL are copied out of the stack because it lives in the model, which the tap empties
  // through open().
  const std::string name = displayName(stack.url.path());
  const FileURL url = stack.url;
  StackController* c = &controller;
  return ui::WithState<bool>(false, [name, url, c](ui::State<bool> hovered) {
    const View label =
        ui::HStack({.spacing = 6, .alignment = ui::Alignment::center()},
                   {folderIcon(url, c->store().finderIcons),
                    ui::Text(name).font(Font::system(13, FontWeight::semibold)).lineLimit(1),
                    ui::SymbolImage("arrow.up.forward")
                        .font(Font::system(9, FontWeight::bold))
                        .foregroundColor(kSecondary)})
            .foregroundColor(kPrimary)
            .padding({0, 7, 0, 11})
            .frame(std::nullopt, 30);
    return onHoverTracked(pillBackground(label, *hovered).onTapGesture([c] { c->open(); }),
                          [hovered](bool inside) { hovered.set(inside); })
        .help("Open in Finder")
        .accessibilityLabel("Open " + name + " in Finder")
        .accessibilityAddTraits(ui::AccessibilityTraits::button());
  });
}

View sortButton(StackArrangement arrangement, StackController& controller) {
  StackController* c = &controller;
  return ui::WithState<bool>(false, [arrangement, c](ui::State<bool> hovered) {
    const std::string title = arrangementTitle(arrangement);
    const View label =
        ui::HStack(
            {.spacing = 5, .alignment = ui::Alignment::center()},
            {ui::SymbolImage("arrow.up.arrow.down").font(Font::system(10, FontWeight::semibold)),
             ui::Text(title),
             ui::SymbolImage("chevron.down")
                 .font(Font::system(8, FontWeight::bold))
                 .foregroundColor(kSecondary)})
            .font(Font::system(12, FontWeight::medium))
            .foregroundColor(kPrimary)
            .padding(ui::EdgeInsets::horizontal(11))
            .frame(std::nullopt, 30);
    MenuTrigger trigger;
    trigger.opensOnLeftClick = true;
    trigger.opensBelow = true;
    // The menu is made when the trigger asks for it. It also reports a choice of the current
    // order, which setArrangement ignores, so nothing is stored or listed again then.
    trigger.makeMenu = [arrangement, c]() -> std::optional<platform::Menu> {
      return sortMenu(arrangement, [c](StackArrangement a) { c->setArrangement(a); });
    };
    // Dropped down under the button, which needs its place on the screen.
    trigger.screenRect = [c](base::Rect inPanel) {
      const FloatingPanel* panel = c->panel();
      // Without a panel there is nothing to convert with, and the rectangle is passed on in panel
      // coordinates.
      return panel ? panel->screenRect(inPanel) : inPanel;
    };
    return trigger
        .over(onHoverTracked(pillBackground(label, *hovered),
                             [hovered](bool inside) { hovered.set(inside); }))
        .accessibilityLabel("Sort By " + title)
        .accessibilityAddTraits(ui::AccessibilityTraits::button());
  });
}

// The layout picker's thumb, by which it is matched between the segments.
const ui::Namespace kLayoutThumb{"stackLayoutPicker"};

View layoutPicker(StackLayout layout, StackController& controller) {
  StackController* c = &controller;
  std::vector<View> segments;
  for (const StackLayout l : {StackLayout::grid, StackLayout::list}) {
    const bool selected = l == layout;
    const std::string title = layoutTitle(l);
    View symbol = ui::SymbolImage(l == StackLayout::grid ? "square.grid.2x2" : "list.bullet")
                      .font(Font::system(12, FontWeight::semibold))
                      .foregroundColor(selected ? kPrimary : kSecondary)
                      .frame(34, 26);
    // One thumb, matched across the segments: it slides from the old
    // selection to the new one with the picker's spring. Nearly opaque white
    // in light, a faint white in dark.
    constexpr ui::DynamicColor kThumb{Color::white(1, 0.9), Color::white(1, 0.16)};
    if (selected)
      symbol = symbol.background(ui::Capsule()
                                     .fill(kThumb)
                                     .shadow(Color::black().opacity(0.12), 1.5, 0, 0.5)
                                     .matchedGeometryEffect("thumb", kLayoutThumb));
    segments.push_back(symbol.contentShape(ui::Shape::capsule())
                           .onTapGesture([c, l] { c->setLayout(l); })
                           .help(title)
                           .accessibilityLabel("View as " + title)
                           .accessibilityAddTraits(ui::AccessibilityTraits::button())
                           .id(title));
  }
  // The spring is tied to the layout's number, so it runs when the layout changes and not when the
  // picker is merely built again.
  return glassSurface(
             ui::HStack({.spacing = 0, .alignment = ui::Alignment::center()}, std::move(segments))
                 .padding(2),
             ui::Shape::capsule())
      .animation(ui::Animation::spring(0.25, 0.85), static_cast<int>(layout));
}

// --- Files ---

// A file's highlight, click, drag, menu and tooltip around its label.
View fileButton(const StackFile& file, StackController& controller, ui::Shape shape, View label) {
  StackController* c = &controller;
  // URL and name are copied, because `file` lives in the model's sections and a reload replaces
  // them while the button's closures are still held.
  const FileURL url = file.url;
  const std::string name = file.fileName;
  // Two flags, since the pointer can leave a file while its menu is open: the file stays lit until
  // both are off. Each callback updates its own flag and leaves the other as it is.
  struct Highlight {
    bool hovered = false;
    bool menuOpen = false;
  };
  return ui::WithState<Highlight>({}, [c, url, name, shape, label](ui::State<Highlight> state) {
    const bool lit = state->hovered || state->menuOpen;
    const View body =
        label.background(ui::ShapeView(shape).fill(kPrimary.opacity(lit ? 0.1 : 0)))
            .contentShape(shape)
            .onTapGesture([c, url] {
              expectMainThread("FileButton.action");
              // The stack closes first, then the file opens; the captured URL does not depend on
              // the model.
              c->close();
              platform::Platform::current().workspace().openURL(url.absoluteString);
            })
            .onDrag([url] {
              // Offered as a file URL, so the receiver gets a reference to the file itself and not
              // its contents.
              return ui::DragItem::withData({{"public.file-url", url.absoluteString}});
            });
    return contextMenuTrigger(
               onHoverTracked(body,
                              [state](bool inside) {
                                expectMainThread("FileButton.hover");
                                state.update([inside](Highlight& h) { h.hovered = inside; });
                              }),
               [state](bool open) { state.update([open](Highlight& h) { h.menuOpen = open; }); },
               [c, url]() -> std::optional<platform::Menu> { return fileMenu(url, *c); })
        .help(name)
        .accessibilityLabel(name);
  });
}

// The fixed frame is aligned to the top, so icons in a row line up whether a name takes one line
// or two. Names are cut in the middle, which keeps the extension in sight. The label shows the
// display name, while the tooltip from fileButton shows the file's name as listed.
View fileCell(const StackFile& file, StackController& controller) {
  const std::string path = file.url.path();
  const View label =
      ui::VStack({.spacing = 4, .alignment = ui::Alignment::center()},
                 {fileIconView(path, 54), ui::Text(displayName(path))
                                              .font(Font::system(11))
                                              .foregroundColor(kPrimary)
                                              .lineLimit(2)
                                              .multilineTextAlignment(ui::TextAlignment::center)
                                              .truncationMode(ui::Truncation::middle)})
          .padding(6)
          .frame(kCellWidth, kCellHeight, ui::Alignment::top());
  return fileButton(file, controller, ui::Shape::roundedRectangle(14), label);
}

View fileRow(const StackFile& file, StackController& controller) {
  const std::string path = file.url.path();
  // Dashes mean that the value is absent. A size of zero is present and reads "Zero KB".
  const std::string date = file.date ? controller.rowDates().relativeDateTime(*file.date) : "--";
  const std::string size = file.size ? fileSizeText(*file.size) : "--";
  // Date and size have fixed widths so that they form columns, and a long name gives way instead.
  // The name sets its own font and colour; the smaller font and secondary colour set on the whole
  // row reach the date and size.
  const View label =
      ui::HStack({.spacing = 8, .alignment = ui::Alignment::center()},
                 {fileIconView(path, 20),
                  ui::Text(displayName(path))
                      .font(Font::system(12))
                      .foregroundColor(kPrimary)
                      .lineLimit(1)
                      .truncationMode(ui::Truncation::middle),
                  ui::Spacer(8), ui::Text(date).frame(128, std::nullopt, ui::Alignment::leading()),
                  ui::Text(size).frame(60, std::nullopt, ui::Alignment::trailing())})
          .font(Font::system(11))
          .foregroundColor(kSecondary)
          .padding(ui::EdgeInsets::horizontal(10))
          .frame(StackView::kContentWidth, kListRowHeight);
  return fileButton(file, controller, ui::Shape::capsule(), label);
}

// The frame is exactly kHeadingHeight, which contentHeight and the row estimate both count on. The
// title sits at its bottom, near the files it heads.
View sectionHeading(const std::string& title) {
  return ui::Text(title)
      .font(Font::system(12, FontWeight::semibold))
      .foregroundColor(kSecondary)
      .padding({0, 10, 4, 0})
      .frame(StackView::kContentWidth, kHeadingHeight, ui::Alignment::bottomLeading());
}

// The section's rows, built as they come into view: its heading (when it has
// a title), then its files, one a row in the list or five a row in the grid.
// They read the model when built, so the listing is not copied; a section
// gone meanwhile (a pass for a new listing follows) builds nothing.
View sectionContent(const StackModel& model, std::size_t index, bool isList,
                    StackController& controller) {
  // Not checked here: the caller must pass an index within the current sections, as body() does.
  // The closures below run later and check it again.
  const StackSection& section = model.sections.get()[index];
  const std::size_t heading = section.title ? 1 : 0;
  const std::size_t files = section.files.size();
  const StackModel* m = &model;
  StackController* c = &controller;
  // The file that starts row `row` (after the heading), if the section still holds it.
  auto firstFile = [m, index, heading, isList](std::size_t row) -> const StackFile* {
    const auto& sections = m->sections.get();
    if (index >= sections.size() || row < heading) return nullptr;
    // In a titled grid section of 12 files, row 1 starts at file 0, row 2 at file 5 and row 3 at
    // file 10; row 4 would start at 15 and gives null.
    const std::size_t at = (row - heading) * (isList ? 1 : kPerRow);
    return at < sections[index].files.size() ? &sections[index].files[at] : nullptr;
  };
  ui::LazyRows rows;
  // Rounds up, so that a part-filled row counts: 12 files give (12 + 4) / 5 = 3 grid rows, or 4
  // with the heading.
  rows.count = heading + (isList ? files : (files + kPerRow - 1) / kPerRow);
  // Keys come from the files and not from row numbers, so a row can keep its identity when others
  // are added or removed above it. A grid row is named after its first file, with a prefix that
  // sets it apart from that file's cell, whose id is the bare URL.
  rows.id = [firstFile, heading, isList](std::size_t row) -> ui::Key {
    if (row < heading) return "heading";
    const StackFile* f = firstFile(row);
    const std::string url = f ? f->url.absoluteString : std::string();
    return isList ? url : "row " + url;
  };
  rows.make = [m, c, index, heading, isList, firstFile](std::size_t row) -> View {
    const auto& sections = m->sections.get();
    if (index >= sections.size()) return ui::EmptyView();
    const StackSection& section = sections[index];
    // The title is tested again because the heading was counted from the listing at build time,
    // and the section now at this index may have none.
    if (row < heading) return section.title ? sectionHeading(*section.title) : ui::EmptyView();
    const StackFile* f = firstFile(row);
    if (!f) return ui::EmptyView();
    if (isList) return fileRow(*f, *c);
    std::vector<View> cells;
    // The pointer's distance from the start of the vector is the file's index. This holds because
    // firstFile read the same section of the same model just now.
    const std::size_t start = static_cast<std::size_t>(f - section.files.data());
    const std::size_t end = std::min(section.files.size(), start + kPerRow);
    for (std::size_t j = start; j < end; ++j)
      cells.push_back(fileCell(section.files[j], *c).id(section.files[j].url.absoluteString));
    // Aligned to the leading edge, so a short last row starts under the first column. The bottom
    // padding makes the row kGridRowHeight tall.
    return ui::HStack({.spacing = kCellGap, .alignment = ui::Alignment::center()}, std::move(cells))
        .padding({0, 0, kCellGap, 0})
        .frame(StackView::kContentWidth, std::nullopt, ui::Alignment::leading());
  };
  // Equal to the heights the built rows get, and worked out without the model, so it also answers
  // for a section that is gone.
  rows.estimate = [heading, isList](std::size_t row) {
    return row < heading ? kHeadingHeight : isList ? kListRowHeight : kGridRowHeight;
  };
  return ui::LazyVStack({.spacing = 0, .alignment = ui::Alignment::leading()}, std::move(rows))
      .id(section.id());
}

}  // namespace

std::string fileSizeText(std::int64_t bytes) {
  if (bytes == 0) return "Zero KB";
  if (bytes < 1000) return fmt::format("{} byte{}", bytes, bytes == 1 ? "" : "s");
  static const char* kUnits[] = {"KB", "MB", "GB", "TB", "PB"};
  double value = static_cast<double>(bytes) / 1000;
  int unit = 0;
  // Steps up at 999.95 because one decimal would round that to 1000.0: 999,960,000 bytes become
  // "1.0 GB" and not "1000.0 MB". The limit of 4 keeps the index inside kUnits, so petabytes just
  // grow.
  while (value >= 999.95 && unit < 4) {
    value /= 1000;
    ++unit;
  }
  // std::round takes halves away from zero, so 2,500 bytes read "3 KB"; formatting 2.5 directly
  // would round to the even 2.
  if (unit == 0) return fmt::format("{:.0f} KB", std::round(value));
  return fmt::format("{:.1f} {}", value, kUnits[unit]);
}

// The height body() will need, computed without building a row. A titled section of 12 files takes
// 30 + 3 * 104 = 342 in the grid and 30 + 12 * 28 = 366 in the list. The 60 for an empty listing
// is the height of the "No items" frame.
double StackView::contentHeight(const std::vector<StackSection>& sections, bool isList) {
  if (sections.empty()) return 60;
  double height = 0;
  for (const StackSection& s : sections) {
    if (s.title) height += kHeadingHeight;
    const auto files = static_cast<double>(s.files.size());
    // The division is on integers, before the cast, to round up to whole rows. The 4 and 5 must
    // follow kPerRow when that changes.
    height += isList ? files * kListRowHeight
                     : static_cast<double>((s.files.size() + 4) / 5) * kGridRowHeight;
  }
  return height;
}

// The limit applies to the rows alone; the margin comes on top and matches the bottom padding
// body() puts inside the scroll view.
double StackView::scrollHeight(const std::vector<StackSection>& sections, bool isList) {
  return std::min(contentHeight(sections, isList), kMaxScrollHeight) + kBottomMargin;
}

View StackView::body() const {
  expectMainThread("StackView");
  const auto& stack = model.stack.get();
  const auto& sections = model.sections.get();
  // With no open stack the layout falls back to the grid and the header row stays empty.
  const bool isList = stack && stack->layout == StackLayout::list;

  std::vector<View> headerRow;
  if (stack) {
    headerRow = {folderButton(*stack, controller), ui::Spacer(0),
                 sortButton(stack->arrangement, controller),
                 layoutPicker(stack->layout, controller)};
  }
  const View header = GlassGroup{ui::HStack({.spacing = 8, .alignment = ui::Alignment::center()},
                                            std::move(headerRow))
                                     .frame(kContentWidth, 30)}
                          .body()
                          .padding({14, 14, 10, 14});

  View content;
  if (sections.empty()) {
    content = ui::Text("No items").foregroundColor(kSecondary).frame(kContentWidth, 60);
  } else {
    std::vector<View> blocks;
    // Sections are passed by index and not by reference, so that their lazy rows can find them
    // again in a later listing.
    for (std::size_t i = 0; i < sections.size(); ++i)
      blocks.push_back(sectionContent(model, i, isList, controller));
    content = ui::VStack({.spacing = 0, .alignment = ui::Alignment::leading()}, std::move(blocks));
  }
  // The height is given explicitly, because rows not yet built cannot be measured. A new scrollID
  // makes this a new scroll view, which starts at the top; with the same number a reload keeps the
  // position.
  const View scroll =
      ui::ScrollView(ui::Axis::vertical, content.padding({0, 14, kBottomMargin, 14}))
          .frame(kWidth, scrollHeight(sections, isList), ui::Alignment::top())
          .clipped()
          .id(static_cast<long long>(model.scrollID.get()));

  // The view keeps its own size, so its height follows the header, the divider and the scroll area
  // instead of the space offered.
  return ui::VStack({.spacing = 0, .alignment = ui::Alignment::center()},
                    {header, ui::Divider(), scroll})
      .frame(kWidth, std::nullopt)
      .fixedSize();
}

}  // namespace strandle
