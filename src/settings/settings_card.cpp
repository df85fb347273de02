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
  for (const View& row : rows) {
    if (row.isEmpty()) continue;
    if (!stacked.empty()) stacked.push_back(hairline());
    stacked.push_back(row);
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
