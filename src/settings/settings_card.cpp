#include "settings/settings_card.h"

#include "settings/kit_style.h"

namespace strandle {

using namespace ui;

namespace {

View secondaryText(const std::string& text, FontWeight weight) {
  return Text(text)
      .font(Font::system(11.5, weight))
      .foregroundStyle(kit::primary(kit::kSecondaryText))
      .padding(EdgeInsets::horizontal(4));
}

View hairline() {
  return Rectangle()
      .fill(kit::primary(kit::kHairline))
      .frame(std::nullopt, 1)
      .padding({0, kit::kRowInset, 0, 0});
}

}  // namespace

View SettingsCard::body() const {
  std::vector<View> stacked;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const View& row = rows[i];
    if (row.isEmpty()) continue;
    // Each row keeps its identity while rows before it come and go (its own
    // id, else its place among the rows), and its hairline goes with it.
    const Key* own = row.explicitId();
    const std::string key = own ? "#" + own->description() : std::to_string(i);
    if (!stacked.empty()) stacked.push_back(hairline().id("hairline " + key));
    stacked.push_back(own ? row : row.id("row " + key));
  }
  std::vector<View> parts;
  if (title) parts.push_back(secondaryText(*title, FontWeight::semibold));
  parts.push_back(VStack({.spacing = 0}, std::move(stacked))
                      .frame({.maxWidth = infinity, .alignment = Alignment::leading()})
                      .background(RoundedRectangle(12).fill(kit::primary(kit::kCardFill))));
  if (footer) parts.push_back(secondaryText(*footer, FontWeight::regular).fixedSize(false, true));
  return VStack({.spacing = 6, .alignment = Alignment::leading()}, std::move(parts));
}

}  // namespace strandle
