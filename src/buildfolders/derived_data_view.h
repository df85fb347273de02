#pragma once
// The content of the cleaner's floating panel: a header with the title, the
// total size and the "Finder" and "Clean All" pills, the list of DerivedData
// folders (or a line while there is none), and the automatic clean-up switch.
// It keeps no state of its own: it draws the model and is evaluated again when
// the list, the loading or the switch changes; the total and each row read
// the sizes and icons in scopes of their own, so an arriving size or icon is
// a pass over them alone. Made once by the panel controller; main thread only.

#include "buildfolders/derived_data.h"
#include "ui/view.h"

namespace strandle {

class XcodePanel;

// The model and the controller are held by plain pointers: the controller
// owns the model and the panel this view is the root of, and lets the panel
// (with every closure of the view) go before the model, on the main thread.
struct DerivedDataView {
  DerivedData* derivedData = nullptr;
  XcodePanel* panel = nullptr;

  ui::View body() const;

  // The list's height for `count` rows: 44 each, at most 330 (seven and a half).
  static double listHeight(std::size_t count);
  // The total with " so far…" while a listed folder has no size yet.
  static std::string totalLine(const std::vector<DerivedDataFolder>& folders,
                               const DerivedData::Sizes& sizes, std::int64_t total);

 private:
  ui::View content() const;
};

}  // namespace strandle
