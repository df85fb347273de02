// Lazy stacks and grids: the rows in view are built at expansion, from the
// scroll view's offset and the place the stack and the scroll view had in
// the last pass; the others are counted at their kept or estimated extents.
// A placement that finds rows of what shows missing (the first pass of a
// scroll view taller than guessed, rows far from their estimates) asks for
// one more pass over the scroll view. The lines' extents and starts are
// kept between passes and made again only when a row's extent changed, so
// that a pass over a list of a hundred thousand rows costs what its built
// rows cost.

#include "ui/lazy_stack.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "ui/element_support.h"
#include "ui/scroll_state.h"

namespace ui {

namespace {

// What a scroll view not yet placed is guessed to show when the hosting
// view's height is not known either, and how far beyond
// what shows rows are built (so that a short turn of the wheel finds them).
constexpr double kUnknownViewport = 800;
constexpr double kMargin = 100;

// What a lazy stack keeps in its slot between passes.
struct LazyState {
  std::weak_ptr<ScrollState> scroll;
  std::weak_ptr<Graph> graph;
  // Extents measured along the stack, by the rows' identities (of the rows
  // of the element that holds `rowsOf`).
  std::unordered_map<std::string, double> measured;
  // Where the stack started in the scroll view's content at its last placement.
  std::optional<double> top;
  // The rows' extents, for the rows of the element that holds `rowsOf`:
  // measured (`known`) or estimated. Rows not measured yet are counted at
  // their estimates scaled as the measured rows' extents are to theirs, so
  // that estimates far off are mended by the first rows built.
  std::weak_ptr<const char> rowsOf;
  std::vector<double> extents, estimates;
  std::vector<char> known;
  double measuredTotal = 0, estimatedTotal = 0;
  // Made from the extents above when they change: each line's extent (the
  // largest of its rows'), where it starts, and the whole height.
  std::vector<double> lines, starts;
  double height = 0, scale = 1;
  bool areLinesStale = true;
  // The lines built by the last expansion, and the item and identity of each child.
  std::size_t first = 0, end = 0;
  std::vector<std::size_t> itemOf;
  std::vector<std::string> keyOf;
};

class LazyElement final : public Element {
 public:
  LazyElement(bool grid, StackSpec spec, std::vector<GridItem> tracks, LazyRows rows)
      : grid_(grid), spec_(spec), tracks_(std::move(tracks)), rows_(std::move(rows)) {}
  std::string kind() const override { return grid_ ? "LazyVGrid" : "LazyVStack"; }
  bool appendDrawKey(const Node&, std::string&) const override { return true; }

  void expand(Node& n, Resolver& r) const override {
    Slot& slot = Resolver::slotOf(n);
    if (!slot.state) slot.state = std::make_shared<LazyState>();
    auto& state = *static_cast<LazyState*>(slot.state.get());
    // A pass over a view between the scroll view and the stack meets no
    // scroll view on the way: the stack's own stays.
    std::shared_ptr<ScrollState> scroll = r.scroll ? r.scroll : state.scroll.lock();
    state.scroll = scroll;
    state.graph = r.graph().weak_from_this();
    refreshExtents(state);
    if (grid_)
      n.env.stackAxis.reset();
    else
      n.env.stackAxis = Axis::vertical;

    refreshLines(state);
    const auto [first, end] = wanted(state, scroll.get(), r.viewportGuess);
    if (scroll && !state.top) scroll->unplacedTop += state.height;
    state.first = first;
    state.end = end;
    state.itemOf.clear();
    state.keyOf.clear();
    const std::size_t perLine = lineLength();
    for (std::size_t l = first; l < end; ++l)
      for (std::size_t i = l * perLine; i < std::min(rows_.count, (l + 1) * perLine); ++i) {
        const Key key = rows_.id(i);
        std::string description = key.description();
        const std::size_t before = n.children.size();
        r.append(n.children, rows_.make(i).id(key), n, description);
        for (std::size_t k = before; k < n.children.size(); ++k) {
          state.itemOf.push_back(i);
          state.keyOf.push_back(description);
        }
      }
  }

  base::Size sizeThatFits(Node& n, Proposal p) const override {
    LazyState& state = stateOf(n);
    if (!builtHere(n, state)) return {};
    const Built built = measureBuilt(n, state, p.width);
    double cross = 0;
    if (grid_) {
      for (std::size_t i = 0; i < built.tracks.size(); ++i)
        cross += built.tracks[i] + (i + 1 < built.tracks.size() ? tracks_[i].spacing : 0);
    } else {
      for (const base::Size& s : built.sizes) cross = std::max(cross, s.width);
    }
    return {cross, built.height};
  }

  void place(Node& n, base::Rect r) const override {
    n.frame = r;
    LazyState& state = stateOf(n);
    if (!builtHere(n, state)) return;
    const Built built = measureBuilt(n, state, r.width());
    // Where the built lines start, at their measured extents.
    std::vector<double> starts(built.lines.size());
    double start = state.first < state.starts.size() ? state.starts[state.first] : 0;
    for (std::size_t l = 0; l < starts.size(); ++l)
      starts[l] = start, start += built.lines[l] + spacing();
    const std::size_t perLine = lineLength();
    std::vector<double> trackStart(built.tracks.size());
    double at = 0;
    for (std::size_t t = 0; t < built.tracks.size(); ++t)
      trackStart[t] = at, at += built.tracks[t] + tracks_[t].spacing;
    for (std::size_t k = 0; k < n.children.size(); ++k) {
      const std::size_t item = state.itemOf[k], line = item / perLine - state.first;
      const base::Size s = built.sizes[k];
      const double y = r.minY() + starts[line];
      if (grid_) {
        const std::size_t t = item % perLine;
        const double track = built.tracks.empty() ? 0 : built.tracks[t];
        placeChild(n.children[k],
                   aligned(s, {r.minX() + trackStart[t], y, track, built.lines[line]},
                           Alignment::center()));
      } else {
        double x = r.minX();
        if (spec_.alignment.horizontal == HorizontalAlignment::center)
          x = r.midX() - s.width / 2;
        else if (spec_.alignment.horizontal == HorizontalAlignment::trailing)
          x = r.maxX() - s.width;
        placeChild(n.children[k], {x, y, s.width, s.height});
      }
      state.measured[state.keyOf[k]] = s.height;
      if (state.known[item] && state.extents[item] == s.height) continue;
      if (!state.known[item]) {
        state.known[item] = 1;
        state.estimatedTotal += state.estimates[item];
        state.extents[item] = 0;
      }
      state.measuredTotal += s.height - state.extents[item];
      state.extents[item] = s.height;
      state.areLinesStale = true;
    }

    // Rows that should show but were not built take one more pass (a first
    // pass that guessed short, rows far from their estimates).
    const std::shared_ptr<ScrollState> scroll = state.scroll.lock();
    if (!scroll || !scroll->visible) return;
    state.top = r.minY() - (scroll->visible->minY() - scroll->offset);
    refreshLines(state);
    const auto range = wanted(state, scroll.get());
    // Rows built beyond them go with the next pass.
    if (range.first >= state.first && range.second <= state.end) return;
    if (auto graph = state.graph.lock()) graph->invalidateScope(scroll->id, std::nullopt);
  }

  bool describe(const Node&, std::string& line) const override {
    if (grid_) line += " tracks=" + std::to_string(tracks_.size());
    line += " spacing=" + formatNumber(spec_.spacing);
    return true;
  }

 private:
  struct Built {
    std::vector<double> tracks;
    // The built lines' extents, from the first built line on, and the
    // whole height with them at these extents.
    std::vector<double> lines;
    double height = 0;
    std::vector<base::Size> sizes;  // of the children
  };

  static LazyState& stateOf(const Node& n) { return *static_cast<LazyState*>(n.slot->state.get()); }
  // Whether the state describes `n`'s children: it holds the last
  // expansion, which is that of the node in the tree.
  bool builtHere(const Node& n, const LazyState& state) const {
    return state.itemOf.size() == n.children.size() && state.rowsOf.lock() == token_ &&
           state.extents.size() == rows_.count;
  }
  std::size_t lineLength() const { return grid_ ? std::max<std::size_t>(1, tracks_.size()) : 1; }
  double spacing() const { return spec_.spacing; }

  // The rows' extents for these rows: what was measured of them, else their estimates.
  void refreshExtents(LazyState& state) const {
    if (state.rowsOf.lock() == token_) return;
    state.rowsOf = token_;
    state.extents.assign(rows_.count, 0);
    state.estimates.assign(rows_.count, 0);
    state.known.assign(rows_.count, 0);
    state.measuredTotal = state.estimatedTotal = 0;
    state.areLinesStale = true;
    // Only the extents of these rows stay: those of rows that went would
    // pile up in a list whose rows come and go.
    std::unordered_map<std::string, double> measured;
    for (std::size_t i = 0; i < rows_.count; ++i) {
      const double estimate = rows_.estimate ? rows_.estimate(i) : rows_.estimatedExtent;
      state.estimates[i] = state.extents[i] = estimate;
      // Rows are named only while a measured one is still to be found.
      if (measured.size() == state.measured.size()) continue;
      if (auto it = state.measured.find(rows_.id(i).description()); it != state.measured.end()) {
        state.extents[i] = it->second;
        state.known[i] = 1;
        state.measuredTotal += it->second;
        state.estimatedTotal += estimate;
        measured.try_emplace(it->first, it->second);
      }
    }
    state.measured = std::move(measured);
  }
  // A row's extent: measured, or its estimate scaled as the measured rows' are.
  static double effectiveExtent(const LazyState& state, std::size_t i) {
    return state.known[i] ? state.extents[i] : state.estimates[i] * state.scale;
  }
  // The lines from the rows' extents: measured, or their estimates scaled
  // as the measured rows' are. Made again only when an extent changed.
  void refreshLines(LazyState& state) const {
    if (!state.areLinesStale) return;
    state.areLinesStale = false;
    state.scale = state.estimatedTotal > 0 ? state.measuredTotal / state.estimatedTotal : 1;
    const std::size_t perLine = lineLength(), count = state.extents.size();
    state.lines.assign((count + perLine - 1) / perLine, 0);
    state.starts.resize(state.lines.size());
    double at = 0;
    for (std::size_t l = 0, i = 0; l < state.lines.size(); ++l) {
      double line = 0;
      for (const std::size_t end = std::min(count, i + perLine); i < end; ++i)
        line = std::max(line, effectiveExtent(state, i));
      state.lines[l] = line;
      state.starts[l] = at;
      at += line + spacing();
    }
    state.height = state.lines.empty() ? 0 : at - spacing();
  }

  // The lines that meet what the scroll view shows, with the margin; every
  // line outside a scroll view.
  std::pair<std::size_t, std::size_t> wanted(const LazyState& state, const ScrollState* scroll,
                                             double guess = 0) const {
    const std::vector<double>& lines = state.lines;
    const std::vector<double>& starts = state.starts;
    if (!scroll) return {0, lines.size()};
    // The height a fixed frame proposes holds for this pass, even before
    // the first placement and when the frame changed since the last.
    const double shown = scroll->proposedHeight ? *scroll->proposedHeight
                         : scroll->visible      ? scroll->visible->height()
                         : guess > 0            ? guess
                                                : kUnknownViewport;
    const double top = state.top ? *state.top : scroll->unplacedTop;
    const double lo = scroll->offset - top - kMargin, hi = scroll->offset - top + shown + kMargin;
    std::size_t first = 0;
    while (first < lines.size() && starts[first] + lines[first] <= lo) ++first;
    std::size_t end = first;
    while (end < lines.size() && starts[end] < hi) ++end;
    return {first, end};
  }

  // The children measured for a width, and the built lines' extents: the
  // largest of their children's, which stand for the rows' kept extents.
  Built measureBuilt(Node& n, LazyState& state, std::optional<double> width) const {
    refreshLines(state);
    Built b;
    if (grid_) b.tracks = trackSizes(width);
    const std::size_t perLine = lineLength(), firstItem = state.first * perLine;
    const std::size_t endItem = std::min(state.extents.size(), state.end * perLine);
    b.lines.assign(state.end - state.first, 0);
    b.sizes.resize(n.children.size());
    // A row that made no child keeps its extent.
    std::vector<char> hasChild(endItem - firstItem, 0);
    for (std::size_t k = 0; k < n.children.size(); ++k) {
      const std::size_t item = state.itemOf[k];
      const Proposal p =
          grid_ ? Proposal{b.tracks.empty() ? 0 : b.tracks[item % perLine], std::nullopt}
                : Proposal{width, std::nullopt};
      b.sizes[k] = measure(n.children[k], p);
      double& line = b.lines[item / perLine - state.first];
      line = std::max(line, b.sizes[k].height);
      hasChild[item - firstItem] = 1;
    }
    for (std::size_t i = firstItem; i < endItem; ++i) {
      double& line = b.lines[i / perLine - state.first];
      if (!hasChild[i - firstItem]) line = std::max(line, effectiveExtent(state, i));
    }
    b.height = state.height;
    for (std::size_t l = 0; l < b.lines.size(); ++l)
      b.height += b.lines[l] - state.lines[state.first + l];
    return b;
  }

  // The columns' widths for a width, as LazyVGrid shares it.
  std::vector<double> trackSizes(std::optional<double> crossP) const {
    return gridTrackSizes(tracks_, crossP);
  }

  bool grid_;
  StackSpec spec_;
  std::vector<GridItem> tracks_;
  LazyRows rows_;
  // Tells this element's rows from those of another one made at its address.
  std::shared_ptr<const char> token_ = std::make_shared<const char>();
};

}  // namespace

View LazyVStack(StackSpec spec, LazyRows rows) {
  return make<LazyElement>(false, spec, std::vector<GridItem>{}, std::move(rows));
}

View LazyVGrid(std::vector<GridItem> columns, double spacing, LazyRows items) {
  return make<LazyElement>(true, StackSpec{spacing, Alignment::center()}, std::move(columns),
                           std::move(items));
}

}  // namespace ui
