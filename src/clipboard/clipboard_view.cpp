/*
 * Builds the panel's view tree from the controller's history and sends clicks back to it. body()
 * sets a header over a scrolling grid whose cards are made on demand; card() joins a content body,
 * a footer and a background, and lays the hover buttons over them. Hover and the clear button's
 * question are kept in view state, while the entries are read from the history. contentHeight()
 * serves both the scroll view and panelSize(), so the panel's size and what is laid out in it
 * agree as long as the paddings in both places do.
 */
#include "clipboard/clipboard_view.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>

#include "clipboard/clipboard_controller.h"
#include "clipboard/ruled_paper.h"
#include "clipboard/text_layout.h"
#include "panelkit/file_icon_view.h"
#include "panelkit/glass.h"
#include "panelkit/hover_tracking.h"
#include "platform/platform.h"
#include "platform/workspace.h"
#include "ui/lazy_stack.h"

namespace strandle {

namespace {

using ui::Color;
using ui::Font;
using ui::FontWeight;
using ui::View;

// Shared by the clip shape, the plain fill and the tap area of a card, so that their corners
// coincide.
constexpr double kCornerRadius = 12;
constexpr ui::DynamicColor kPrimary = ui::DynamicColor::primaryLabel();

// The hover flag is state of the button itself, so a change rebuilds this label and not the card
// around it.
View copyButton(std::function<void()> action) {
  return ui::WithState<bool>(false, [action](ui::State<bool> hovered) {
    const View label = ui::HStack({.spacing = 5, .alignment = ui::Alignment::center()},
                                  {ui::SymbolImage("doc.on.doc"), ui::Text("Copy")})
                           .font(Font::system(12, FontWeight::semibold))
                           .foregroundColor(kPrimary)
                           .padding(ui::EdgeInsets::horizontal(14))
                           .frame(std::nullopt, 30);
    return onHoverTracked(ui::Button(action, pillBackground(label, *hovered))
                              .buttonStyle(ui::PlainButtonStyle()),
                          [hovered](bool inside) { hovered.set(inside); })
        .help("Copy without pasting")
        .accessibilityLabel("Copy without pasting");
  });
}

// The label is a bare symbol, so the help text also serves as the accessibility label.
View cardButton(std::string symbol, std::string help, std::function<void()> action) {
  return ui::WithState<bool>(false, [symbol, help, action](ui::State<bool> hovered) {
    const View label =
        glassSurface(ui::SymbolImage(symbol)
                         .font(Font::system(9, FontWeight::bold))
                         .foregroundColor(kPrimary)
                         .frame(20, 20)
                         .background(ui::Circle().fill(kPrimary.opacity(*hovered ? 0.12 : 0)))
                         .contentShape(ui::Shape::circle()),
                     ui::Shape::circle());
    // The action comes from the caller; nothing here knows the entry. The circle behind the symbol
    // is present at opacity 0 too, so hovering changes its fill and not the layout.
    return onHoverTracked(ui::Button(action, label).buttonStyle(ui::PlainButtonStyle()),
                          [hovered](bool inside) { hovered.set(inside); })
        .help(help)
        .accessibilityLabel(help);
  });
}

// Both flags share one state, so changes go through update() on a single field: a pointer moving
// in or out must not disarm the button, and the timer must not touch the hover.
struct ClearState {
  bool isHovered = false;
  bool isAsking = false;
};

// An armed clear button falls back after 3 s. A coroutine of its own, so
// that the state lives in its frame rather than in a closure that goes.
base::Task<void> disarmLater(ui::State<ClearState> state) {
  // The task is attached in both states, so an unarmed button gets here as well and has nothing to
  // wait for.
  if (!state->isAsking) co_return;
  co_await base::sleep(base::Seconds(3));
  // Sets false instead of toggling: if the second click has already disarmed the button, a toggle
  // here would arm it again.
  state.update([](ClearState& s) { s.isAsking = false; });
}

// Asks for confirmation in place: the title and colour follow isAsking, and the task is keyed by
// the same flag, so that arming starts the wait in disarmLater().
View clearButton(std::function<void()> action) {
  return ui::WithState<ClearState>({}, [action](ui::State<ClearState> state) {
    const bool asking = state->isAsking;
    const View label =
        ui::Text(asking ? "Clear All?" : "Clear")
            .font(Font::system(13, FontWeight::medium))
            .foregroundColor(asking ? ui::DynamicColor::same(Color::red()) : kPrimary)
            .padding(ui::EdgeInsets::horizontal(12))
            .frame(std::nullopt, 30);
    const auto tap = [action, state] {
      // The first click arms; the second clears and disarms.
      if (state->isAsking) action();
      state.update([](ClearState& s) { s.isAsking = !s.isAsking; });
    };
    return onHoverTracked(ui::Button(tap, pillBackground(label, state->isHovered))
                              .buttonStyle(ui::PlainButtonStyle()),
                          [state](bool inside) {
                            state.update([inside](ClearState& s) { s.isHovered = inside; });
                          })
        .help("Remove everything from the history")
        .accessibilityLabel("Clear the clipboard history")
        .accessibilityAddTraits(ui::AccessibilityTraits::button())
        // An armed button falls back after 3 s.
        .task(ui::Key(asking), [state] { return disarmLater(state); });
  });
}

// Only the start of a long text can show (`sample`); the kit wraps and cuts it.
View textBody(const TextLayout& layout, std::string sample) {
  // Size, gap and line limit come from the same layout whose pitch and baseline place the rules in
  // cardBackground(); taking any of them from elsewhere would move the text off its lines.
  return ui::Text(std::move(sample))
      .font(Font::system(layout.size))
      .lineSpacing(layout.gap)
      .lineLimit(layout.lineLimit)
      .foregroundStyle(ui::DynamicColor::primaryLabel())
      .frame(TextLayout::kTextWidth, std::nullopt, ui::Alignment::topLeading());
}

View filesBody(const ClipboardEntry::Content::Files& files) {
  std::vector<View> row;
  // The first file stands for all of them. A list without files is possible, since a stored
  // history may hold an empty array; it gets no icon and the label "0 files".
  if (!files.urls.empty()) row.push_back(fileIconView(files.urls.front().path(), 36));
  // Cutting in the middle keeps both the start of a long name and its extension in sight.
  row.push_back(ui::Text(filesLabel(files))
                    .font(Font::system(11, FontWeight::medium))
                    .lineLimit(3)
                    .truncationMode(ui::Truncation::middle)
                    .foregroundColor(kPrimary));
  return ui::HStack({.spacing = 8, .alignment = ui::Alignment::center()}, std::move(row))
      .frame(ui::FrameSpec{.maxHeight = ui::infinity, .alignment = ui::Alignment::leading()});
}

View footer(const ClipboardEntry& entry) {
  std::vector<View> row;
  // The icon needs both a known app id and an application found for it; otherwise the row starts
  // with the age.
  if (entry.appID)
    if (auto app = platform::Platform::current().workspace().urlForApplication(*entry.appID))
      row.push_back(fileIconView(*app, 14));
  // The age is worked out when the footer is built, so a card on screen keeps its label until it
  // is built again.
  row.push_back(ui::Text(ageLabel(entry.date, base::Date::now())).font(Font::system(10)));
  // The spacer takes the free width, which puts a picture's size at the trailing edge.
  row.push_back(ui::Spacer(0));
  if (const auto* image = entry.content.asImage())
    row.push_back(ui::Text(pixelSizeLabel(image->width, image->height))
                      .font(Font::system(10).monospacedDigit())
                      .lineLimit(1)
                      .fixedSize());
  // An image entry's footer lies on the dark shade of the picture, so it uses one white for both
  // halves of the dynamic colour instead of the label colour.
  const bool overPicture = entry.content.asImage() != nullptr;
  const Color onPicture = Color::white().opacity(0.9);
  return ui::HStack({.spacing = 5, .alignment = ui::Alignment::center()}, std::move(row))
      .foregroundStyle(overPicture ? ui::DynamicColor{onPicture, onPicture}
                                   : ui::DynamicColor::secondaryLabel());
}

// `layout`: a text entry's.
View cardBackground(ClipboardHistory& history, const ClipboardEntry& entry,
                    const std::optional<TextLayout>& layout, bool hovered) {
  const auto shape = ui::Shape::roundedRectangle(kCornerRadius);
  // The presence of a layout marks a text card. The 8 added to the baseline is the padding card()
  // puts around the text, so the two must change together.
  if (layout) {
    return ui::ZStack({RuledPaper{layout->pitch, layout->baseline + 8 + 1, 26}.body(),
                       ui::ColorView(kPrimary.withAlpha(hovered ? 0.08 : 0))})
        .frame(ClipboardView::kCardWidth, ClipboardView::kCardHeight)
        .clipShape(shape);
  }
  if (entry.content.asImage()) {
    // A picture that cannot be read gives no thumbnail, and the card falls through to the plain
    // fill that files cards use.
    if (auto picture = history.thumbnail(entry)) {
      const ui::LinearGradient shade{
          {{Color::black().withAlpha(0), 0}, {Color::black().withAlpha(0.55), 1}}};
      // Drawn from back to front: the picture, a 34-point shade at the bottom that darkens towards
      // the edge behind the footer, and the hover tint. Filling the frame can make the picture
      // overflow it, so the clip at the end is needed.
      return ui::ZStack(ui::Alignment::bottom(),
                        {ui::Image(*picture)
                             .resizable()
                             .aspectRatio(ui::ContentMode::fill)
                             .frame(ClipboardView::kCardWidth, ClipboardView::kCardHeight),
                         ui::Rectangle().fill(shade).frame(ClipboardView::kCardWidth, 34),
                         ui::ColorView(Color::black().withAlpha(hovered ? 0.15 : 0))})
          .frame(ClipboardView::kCardWidth, ClipboardView::kCardHeight)
          .clipShape(shape);
    }
  }
  return ui::RoundedRectangle(kCornerRadius)
      .fill(kPrimary.withAlpha(hovered ? 0.13 : 0.06))
      .frame(ClipboardView::kCardWidth, ClipboardView::kCardHeight);
}

View card(ClipboardController& controller, const ClipboardEntry& shown) {
  // The closures below outlive this call and keep the bare pointer, so the controller must outlive
  // the views.
  ClipboardController* c = &controller;
  // One copy of the entry for the card and all its actions: each closure
  // holds a pointer, and the entry's text is shared, never copied.
  auto kept = std::make_shared<const ClipboardEntry>(shown);
  return ui::WithState<bool>(false, [c, kept](ui::State<bool> hovered) {
    const ClipboardEntry& entry = *kept;
    // Stays empty for an image entry, whose picture is drawn by the background; the empty body
    // still takes the space above the footer.
    View body;
    std::optional<TextLayout> layout;
    if (const auto* text = entry.content.asText()) {
      layout = TextLayout::fit(text->text, entry.key);
      body = textBody(*layout, TextLayout::sample(text->text, entry.key));
    } else if (const auto* files = entry.content.asFiles()) {
      body = filesBody(*files);
    }
    const auto shape = ui::Shape::roundedRectangle(kCornerRadius);
    // The body's unbounded frame takes all the height the footer leaves, which holds the footer at
    // the bottom however short the text is.
    View face = ui::VStack({.spacing = 6, .alignment = ui::Alignment::leading()},
                           {body.frame(ui::FrameSpec{.maxWidth = ui::infinity,
                                                     .maxHeight = ui::infinity,
                                                     .alignment = ui::Alignment::topLeading()}),
                            footer(entry)})
                    .padding(8)
                    .frame(ClipboardView::kCardWidth, ClipboardView::kCardHeight)
                    .background(cardBackground(c->history(), entry, layout, *hovered))
                    .contentShape(shape)
                    .onTapGesture([c, kept] { c->paste(*kept); })
                    // One element that reads out what the card shows.
                    .accessibilityElement(ui::AccessibilityChildBehavior::combine)
                    .accessibilityAddTraits(ui::AccessibilityTraits::button());
    face = onHoverTracked(std::move(face), [hovered](bool inside) { hovered.set(inside); });
    // The two buttons are overlays on the finished face, so they stay outside its tap gesture and
    // its combined accessibility element.
    const View copy = ui::If(
        *hovered, copyButton([c, kept] {
                    // Goes to the history, which only writes the pasteboard; a tap on the card
                    // goes through the controller instead.
                    c->history().paste(*kept);
                    c->close();
                  }).transition(ui::Transition::scaled(0.8).combined(ui::Transition::fade())));
    const View remove =
        ui::If(*hovered, cardButton("trash", "Remove from the history",
                                    [c, kept] {
                                      // The entries change inside the animation, so the remaining
                                      // cards move to their new places instead of jumping.
                                      ui::withAnimation(ui::Animation::spring(0.2, 0.85, 0),
                                                        [&] { c->history().remove(*kept); });
                                    })
                             .padding(5)
                             .transition(ui::Transition::fade()));
    return face.overlay(copy)
        .overlay(remove, ui::Alignment::topTrailing())
        .animation(ui::Animation::easeOut(0.1), ui::Key(*hovered));
  });
}

}  // namespace

std::string ageLabel(base::Date date, base::Date now) {
  // A stored date may be anything: clamp before the conversion, which is
  // undefined outside the range of the integer (about 31,700 years here).
  constexpr double kLongest = 1e12;
  const double seconds = now.timeIntervalSince(date).count();
  // NaN is tested first because clamp would pass it through; an infinite difference is cut to the
  // limit.
  const auto s =
      static_cast<long long>(std::isnan(seconds) ? 0.0 : std::clamp(seconds, -kLongest, kLongest));
  // A future date gives a negative number and ends here too. The divisions below round down: 3599
  // s reads "59m" and 86399 s "23h".
  if (s < 60) return "now";
  if (s < 3600) return fmt::format("{}m", s / 60);
  if (s < 86400) return fmt::format("{}h", s / 3600);
  return fmt::format("{}d", s / 86400);
}

std::string pixelSizeLabel(int width, int height) {
  return fmt::format("{}\u00D7{}", width, height);
}

// The count is used for anything but exactly one file, an empty list included.
std::string filesLabel(const ClipboardEntry::Content::Files& files) {
  if (files.urls.size() == 1)
    return std::filesystem::path(files.urls.front().path()).filename().string();
  return fmt::format("{} files", files.urls.size());
}

double ClipboardView::contentHeight(std::size_t count) {
  if (count == 0) return kEmptyHeight;
  // Adding kColumns - 1 rounds up to whole rows: 5 entries give (5 + 3) / 4 = 2.
  const auto rows = static_cast<double>((count + kColumns - 1) / kColumns);
  const double pitch = kCardHeight + kSpacing;
  // The last row has no spacing after it: two rows take 2 * 104 - 8 = 200. Four would take 408 and
  // are cut to 3.4 * 104 = 353.6.
  return std::min(rows * pitch - kSpacing, kMaxRows * pitch);
}

// Repeats the sums of body(): the 10 is the spacing of its outer stack, and the padding counts on
// both sides. An empty history gives 14 + 30 + 10 + 80 + 14 = 148.
base::Size ClipboardView::panelSize(std::size_t count) {
  return {kGridWidth + 2 * kPadding,
          kPadding + kHeaderHeight + 10 + contentHeight(count) + kPadding};
}

ui::View ClipboardView::body() const {
  ClipboardController* c = &controller;
  const auto& entries = c->history().entries.get();
  std::vector<View> header{ui::Text("Clipboard")
                               .font(Font::system(13, FontWeight::semibold))
                               .padding(ui::EdgeInsets{0, 4, 0, 0}),
                           ui::Spacer(16)};
  if (!entries.empty()) header.push_back(clearButton([c] { c->history().clear(); }));

  View content;
  if (entries.empty()) {
    content = ui::Text("Nothing copied yet")
                  .foregroundColor(ui::DynamicColor::secondaryLabel())
                  .frame(kGridWidth, kEmptyHeight);
  } else {
    // Four cards and three gaps, 4 * 150 + 3 * 8 = 624, fill kGridWidth exactly; a change to one
    // of these constants needs the others adjusted.
    std::vector<ui::GridItem> columns(kColumns, ui::GridItem::fixed(kCardWidth, kSpacing));
    // The cards are built as they come into view, from the history as it
    // is then (an entry gone meanwhile builds nothing: a pass for the new
    // history follows).
    ui::LazyRows cards;
    cards.count = entries.size();
    // Keyed by the entry's id and not its index: a new entry shifts the indexes, and a card must
    // keep its own state, such as its hover flag.
    cards.id = [c](std::size_t i) {
      const auto& now = c->history().entries.get();
      return i < now.size() ? ui::Key(now[i].id) : ui::Key();
    };
    cards.make = [c](std::size_t i) {
      const auto& now = c->history().entries.get();
      return i < now.size() ? card(*c, now[i]) : ui::EmptyView();
    };
    // Cards have one fixed height, so the estimate for those not yet built is exact.
    cards.estimatedExtent = kCardHeight;
    content = ui::ScrollView(ui::Axis::vertical,
                             ui::LazyVGrid(std::move(columns), kSpacing, std::move(cards)))
                  .frame(kGridWidth, contentHeight(entries.size()));
  }
  return ui::VStack(
             {.spacing = 10, .alignment = ui::Alignment::leading()},
             {ui::HStack({.spacing = 8, .alignment = ui::Alignment::center()}, std::move(header))
                  .frame(kGridWidth, kHeaderHeight),
              std::move(content)})
      .padding(kPadding)
      .fixedSize();
}

}  // namespace strandle
