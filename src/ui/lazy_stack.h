#pragma once
// Lazy stacks and grids of the declarative kit. Inside a vertical scroll view
// they build only the rows whose frames meet what the scroll view shows (and
// a margin around it): the other rows take their estimated extent, or the
// extent measured when they were last built, kept by identity. Scrolling
// builds the rows that come into view and lets go of those that leave it; a
// row that stays keeps its identity and its view-local state. Outside a
// scroll view every row is built. Main thread.
//
//   ScrollView(Axis::vertical,
//              LazyVStack({.spacing = 0},
//                         LazyForEach(files, [](const File& f) { return Key(f.path); },
//                                     [](const File& f) { return fileRow(f); }, 28)))

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "ui/view.h"

namespace ui {

// The rows of a lazy stack (the items of a lazy grid): how many there are,
// each one's identity, its estimated extent along the stack, and its view.
// `make` and `id` are called only for the rows being built, and again in
// later passes (scrolling), so what they read must outlive the view value.
struct LazyRows {
  std::size_t count = 0;
  std::function<Key(std::size_t)> id;
  std::function<View(std::size_t)> make;
  // The extent of a row not yet measured (none: `estimatedExtent`).
  std::function<double(std::size_t)> estimate;
  double estimatedExtent = 44;
};

// Rows for the items of a shared list, each identified by its key.
template <class T>
LazyRows LazyForEach(std::shared_ptr<const std::vector<T>> items, std::function<Key(const T&)> key,
                     std::function<View(const T&)> make, double estimatedExtent) {
  const std::size_t count = items->size();
  return {count, [items, key](std::size_t i) { return key((*items)[i]); },
          [items, make](std::size_t i) { return make((*items)[i]); }, nullptr, estimatedExtent};
}

// A vertical stack of the rows, laid out as VStack lays out its children.
View LazyVStack(StackSpec spec, LazyRows rows);
// A grid of the items flowing in rows under `columns`, as LazyVGrid lays out
// its children; a row of the grid is built whole.
View LazyVGrid(std::vector<GridItem> columns, double spacing, LazyRows items);

}  // namespace ui
