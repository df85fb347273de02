// Lazy stacks and grids in a scroll view: only the rows in view (and a
// margin) are built, rows keep their identity and state while they stay,
// a change to one row's data evaluates that row alone, scrolling builds the
// rows coming into view, and small content lays out as the eager containers
// lay it out.

#include "ui/lazy_stack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/scheduler.h"
#include "live_heap.h"
#include "ui/hosting_view.h"
#include "ui/scroll_view.h"
#include "ui/window.h"

namespace ui {
namespace {

struct Item {
  int number;
  int value;
  friend bool operator==(const Item&, const Item&) = default;
};

// `count` rows of `height` points, each labelled "row N" and kept by its
// number; each keeps a counter of its own and is built from its item alone.
LazyRows itemRows(std::shared_ptr<const std::vector<Item>> items, double height, double estimate) {
  return LazyForEach<Item>(
      std::move(items), [](const Item& item) { return Key(item.number); },
      [height](const Item& item) {
        return Memo(item, std::function<View(const Item&)>([height](const Item& i) {
                      return WithState<int>(0, [i, height](State<int>) {
                        return ColorView(Color::gray())
                            .frame(100, height)
                            .accessibilityLabel("row " + std::to_string(i.number));
                      });
                    }));
      },
      estimate);
}

std::shared_ptr<const std::vector<Item>> numbered(int count) {
  auto items = std::make_shared<std::vector<Item>>();
  for (int i = 0; i < count; ++i) items->push_back({i, 0});
  return items;
}

class LazyStackTest : public testing::Test {
 protected:
  // A window of `height` points showing a vertical scroll view over `content`.
  void show(View content, double height = 200) {
    height_ = height;
    host_ = std::make_shared<HostingView>(
        ScrollView(Axis::vertical, std::move(content)).frame(100, height));
    window_.setFrame({0, 0, 100, height});
    window_.setContentView(host_);
    window_.orderFrontRegardless();
    host_->update();
    scheduler_.runDue();
  }
  void setContent(View content) {
    host_->setRootView(ScrollView(Axis::vertical, std::move(content)).frame(100, height_));
    host_->update();
    scheduler_.runDue();
  }
  void wheel(double deltaY) {
    window_.scrollWheel({50, height_ / 2}, 0, deltaY);
    scheduler_.runDue();
  }
  // The numbers of the rows built, in order.
  std::vector<int> built() const {
    std::vector<int> numbers;
    const std::string dump = host_->layoutDump();
    for (std::size_t at = dump.find("label=\"row "); at != std::string::npos;
         at = dump.find("label=\"row ", at + 1))
      numbers.push_back(std::stoi(dump.substr(at + 11)));
    return numbers;
  }
  // Where row `n`'s top edge lies in the window (y down); none when not built.
  std::optional<double> rowTop(int n) {
    const auto found = window_.findAccessible("row " + std::to_string(n));
    if (!found) return std::nullopt;
    return height_ - found->screenFrame.maxY();
  }
  static std::vector<int> range(int first, int end) {
    std::vector<int> out;
    for (int i = first; i < end; ++i) out.push_back(i);
    return out;
  }

  base::Scheduler scheduler_;
  Window window_{"test"};
  std::shared_ptr<HostingView> host_;
  double height_ = 200;
};

TEST_F(LazyStackTest, ATenThousandRowStackBuildsOnlyTheRowsInViewAndAMargin) {
  show(LazyVStack({.spacing = 0}, itemRows(numbered(10'000), 20, 20)));
  // 200 points in view and 100 beyond: rows 0 to 14.
  EXPECT_EQ(built(), range(0, 15));
  // The content is as long as every row: the wheel reaches the last one.
  wheel(-1e9);
  EXPECT_EQ(rowTop(9'999), 180);
  EXPECT_EQ(built().front(), 9'985);
  EXPECT_EQ(built().back(), 9'999);
}

// A scroll view framed shorter than its window learns its height from the
// frame before it is first placed: the first pass builds the rows within
// that height and the margin (once, above and below) and no later pass
// builds more.
TEST_F(LazyStackTest, TheFirstPassBuildsOnlyTheRowsInTheFramedHeightAndTheMargin) {
  auto counted = [](std::shared_ptr<int> made) {
    LazyRows rows;
    rows.count = 10'000;
    rows.id = [](std::size_t i) { return Key(static_cast<long long>(i)); };
    rows.make = [made](std::size_t) {
      ++*made;
      return ColorView(Color::gray()).frame(40, 20);
    };
    rows.estimatedExtent = 20;
    return rows;
  };
  struct Case {
    std::string name;
    std::function<View(LazyRows)> lazy;
    int rows;  // built: 200 points shown and 100 below, in rows of 20
  };
  const std::vector<Case> cases = {
      {"stack", [](LazyRows r) { return LazyVStack({.spacing = 0}, std::move(r)); }, 15},
      {"grid of two columns",
       [](LazyRows r) {
         return LazyVGrid({GridItem::fixed(50), GridItem::fixed(50)}, 0, std::move(r));
       },
       30},
  };
  for (const Case& c : cases) {
    auto made = std::make_shared<int>(0);
    auto host = std::make_shared<HostingView>(
        ScrollView(Axis::vertical, c.lazy(counted(made))).frame(100, 200));
    Window window("tall");
    window.setFrame({0, 0, 100, 1'000});
    window.setContentView(host);
    window.orderFrontRegardless();
    host->update();
    EXPECT_EQ(*made, c.rows) << c.name;
    scheduler_.runDue();
    EXPECT_EQ(*made, c.rows) << c.name;
    EXPECT_EQ(host->passCount() + host->scopedPassCount(), 1u) << c.name;
  }
}

// A scroll view that fills a window that grows shows more rows: the new
// size lays the tree out again and a pass over the scroll view alone builds
// the rows that came into view.
TEST_F(LazyStackTest, AWindowThatGrowsBuildsTheRowsThatCameIntoView) {
  host_ = std::make_shared<HostingView>(
      ScrollView(Axis::vertical, LazyVStack({.spacing = 0}, itemRows(numbered(10'000), 20, 20)))
          .frame(FrameSpec{.maxWidth = infinity, .maxHeight = infinity}));
  window_.setFrame({0, 0, 100, 200});
  window_.setContentView(host_);
  window_.orderFrontRegardless();
  host_->update();
  scheduler_.runDue();
  EXPECT_EQ(built(), range(0, 15));
  const auto passes = host_->passCount();

  height_ = 400;
  window_.setFrame({0, 0, 100, 400});
  host_->layoutSubtreeIfNeeded();
  scheduler_.runDue();
  EXPECT_EQ(built(), range(0, 25));
  EXPECT_EQ(rowTop(19), 380);
  EXPECT_EQ(host_->passCount(), passes);
}

TEST_F(LazyStackTest, RowsKeepTheirIdentityAcrossAnUpdateAndOnlyAChangedRowIsEvaluated) {
  auto items = numbered(10'000);
  show(LazyVStack({.spacing = 0}, itemRows(items, 20, 20)));
  const auto bodies = host_->bodyCount();
  // The same rows with row 3's data changed: one body again (its memo and
  // its stateful view), the others are kept as they were built.
  auto changed = std::make_shared<std::vector<Item>>(*items);
  (*changed)[3].value = 1;
  setContent(LazyVStack({.spacing = 0}, itemRows(changed, 20, 20)));
  EXPECT_EQ(host_->bodyCount() - bodies, 2u);
  EXPECT_EQ(built(), range(0, 15));
  EXPECT_EQ(rowTop(3), 60);
}

TEST_F(LazyStackTest, ScrollingBuildsTheRowsComingIntoViewAndLetsGoOfThoseThatLeft) {
  show(LazyVStack({.spacing = 0}, itemRows(numbered(10'000), 20, 20)));
  wheel(-2'000);  // rows 100 to 109 show
  EXPECT_EQ(rowTop(100), 0);
  EXPECT_EQ(built(), range(95, 115));
  EXPECT_EQ(rowTop(0), std::nullopt);
  wheel(2'000);
  EXPECT_EQ(built(), range(0, 15));
}

TEST_F(LazyStackTest, RowsShorterThanTheirEstimatesAreFilledInAndKeepTheirMeasuredExtents) {
  // Rows of 30 points estimated at 60: the first pass builds five, which
  // leave rows that show unbuilt; one more pass builds them.
  show(LazyVStack({.spacing = 0}, itemRows(numbered(10'000), 30, 60)));
  EXPECT_EQ(built(), range(0, 10));
  EXPECT_EQ(rowTop(9), 270);
  // The rows measured keep their extents, and the others are counted at
  // what those measured: 300 points down is row 10, and back up row 9 is
  // where it was.
  wheel(-300);
  EXPECT_EQ(rowTop(10), 0);
  wheel(300);
  EXPECT_EQ(rowTop(9), 270);
}

TEST_F(LazyStackTest, AViewFoundByItsLabelIsBuiltAndScrolledIntoSight) {
  show(LazyVStack({.spacing = 0}, itemRows(numbered(1'000), 20, 20)));
  wheel(-100);
  EXPECT_EQ(scrollIntoView({&window_}, "row 700"), true);
  // Built below what shows, it is brought up to the bottom edge.
  EXPECT_EQ(rowTop(700), 180);
  // A label in no row leaves the scroll view where it was.
  EXPECT_EQ(scrollIntoView({&window_}, "row 5000"), std::nullopt);
  EXPECT_EQ(rowTop(700), 180);
}

// A stack keeps the extents it measured by the rows' identities, for the
// rows of its next values: those of rows that went go with them. A list
// whose rows come and go (each with a new identity, as a clipboard's
// entries do) keeps its records of the rows it holds, however long it runs.
TEST_F(LazyStackTest, RowsThatWentLeaveNoMeasuredExtentsBehind) {
  auto rowsFrom = [](int first) {
    auto items = std::make_shared<std::vector<Item>>();
    for (int i = first; i < first + 10; ++i) items->push_back({i, 0});
    return LazyVStack({.spacing = 0}, itemRows(items, 20, 44));
  };
  show(rowsFrom(0));
  constexpr int kWarmUp = 50, kReplaced = 400;
  for (int k = 1; k <= kWarmUp; ++k) setContent(rowsFrom(k * 10));
  EXPECT_EQ(built(), range(kWarmUp * 10, kWarmUp * 10 + 10));
  const std::size_t warm = strandle::liveHeapBytes();
  for (int k = kWarmUp + 1; k <= kReplaced; ++k) setContent(rowsFrom(k * 10));
  EXPECT_EQ(built(), range(kReplaced * 10, kReplaced * 10 + 10));
  // Kept for every row that went, 3,500 extents would take over 150 KB.
  EXPECT_LE(strandle::liveHeapBytes(), warm + 16 * 1024)
      << "after " << kWarmUp << " lists: " << warm << " bytes";
}

// Small content lays out as the eager containers lay it out: the same
// dump, but for the containers' names.
TEST_F(LazyStackTest, SmallContentLaysOutAsTheEagerContainers) {
  auto texts = std::make_shared<const std::vector<std::string>>(
      std::vector<std::string>{"one", "two lines\nof text", "three", "four", "five"});
  auto row = [](const std::string& t) { return Text(t).padding(4); };
  auto eagerRows = [&] {
    std::vector<View> rows;
    for (const std::string& t : *texts) rows.push_back(row(t).id(Key(t)));
    return rows;
  };
  auto lazyRows = [&] {
    return LazyForEach<std::string>(
        texts, [](const std::string& t) { return Key(t); },
        [row](const std::string& t) { return row(t); }, 44);
  };
  const std::vector<GridItem> columns = {GridItem::fixed(30, 4), GridItem::flexible(),
                                         GridItem::fixed(20)};
  struct Case {
    std::string name;
    View eager, lazy;
    std::string eagerKind, lazyKind;
  };
  const std::vector<Case> cases = {
      {"stack", VStack({.spacing = 3, .alignment = Alignment::leading()}, eagerRows()),
       LazyVStack({.spacing = 3, .alignment = Alignment::leading()}, lazyRows()), "VStack",
       "LazyVStack"},
      {"centred stack", VStack({.spacing = 0}, eagerRows()), LazyVStack({.spacing = 0}, lazyRows()),
       "VStack", "LazyVStack"},
      {"grid", LazyVGrid(columns, 6, eagerRows()), LazyVGrid(columns, 6, lazyRows()), "LazyVGrid",
       "LazyVGrid"},
  };
  for (const Case& c : cases) {
    show(c.eager);
    std::string eager = host_->layoutDump();
    show(c.lazy);
    std::string lazy = host_->layoutDump();
    eager.replace(eager.find(c.eagerKind), c.eagerKind.size(), c.lazyKind);
    EXPECT_EQ(lazy, eager) << c.name;
  }
}

}  // namespace
}  // namespace ui
