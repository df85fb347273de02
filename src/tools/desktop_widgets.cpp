/*
 * Stateless rules over plain values, none of which calls another.
 */
#include "tools/desktop_widgets.h"

#include <algorithm>

namespace strandle::desktop_widgets {

std::optional<std::string> appID(const std::string& identifier) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start <= identifier.size()) {
    const std::size_t colon = identifier.find(':', start);
    const std::size_t end = colon == std::string::npos ? identifier.size() : colon;
    // Empty pieces are skipped, so "a::b:c" splits into a, b and c and the answer is b.
    if (end > start) pieces.push_back(identifier.substr(start, end - start));
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  if (pieces.size() < 2) return std::nullopt;
  return pieces[1];
}

bool sameWindow(base::Rect a, base::Rect b) {
  return a.integral() == b.integral();
}

std::optional<std::size_t> removalItem(const std::vector<MenuItem>& items) {
  std::vector<std::size_t> usable;
  // An item whose enabled state is unreported counts as disabled.
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].enabled.value_or(false) && items[i].title && !items[i].title->empty())
      usable.push_back(i);
  if (usable.size() < 2) return std::nullopt;
  // An index into the full list: usable items at 0, 2 and 5 give 2.
  return usable[usable.size() - 2];
}

double blockScale(base::Rect u) {
  if (u.width() <= 0 || u.height() <= 0) return 1.0;
  // A 2000 x 700 union gives min(0.8, 0.5, 1) = 0.5.
  return std::min(560.0 / u.height(), std::min(1000.0 / u.width(), 1.0));
}

}  // namespace strandle::desktop_widgets
