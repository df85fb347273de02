// Private functions are resolved once and remembered present or absent.

#include <gtest/gtest.h>

#include "platform/private_functions.h"
#include "platform/symbols.h"

namespace platform {
namespace {

// The order of calls is the point here: both functions are provided and one is removed before
// anything is looked up, so the first lookup of the removed one already finds nothing.
TEST(SymbolTableTest, RemovedFunctionLooksUpAbsentAndStaysAbsent) {
  SymbolTable table;
  table.provide(sym::CoreDockGetTileSize, std::function<float()>([] { return 0.25f; }));
  table.provide(sym::CoreDockGetAutoHideEnabled, std::function<bool()>([] { return true; }));
  table.remove("CoreDockGetAutoHideEnabled");

  auto getSize = table.lookup(sym::CoreDockGetTileSize);
  ASSERT_TRUE(getSize);
  EXPECT_FLOAT_EQ((*getSize)(), 0.25f);
  EXPECT_FALSE(table.lookup(sym::CoreDockGetAutoHideEnabled));

  // Provided later, the remembered absence holds; it is never looked up again.
  table.provide(sym::CoreDockGetAutoHideEnabled, std::function<bool()>([] { return true; }));
  // This lookup is answered from the remembered absence, although a matching function has been
  // provided again by now.
  EXPECT_FALSE(table.lookup(sym::CoreDockGetAutoHideEnabled));
  // Two lookups of the name, one on each side of the second provide, cost one resolution.
  EXPECT_EQ(table.resolutions("CoreDockGetAutoHideEnabled"), 1);
}

TEST(SymbolTableTest, ResolvedFunctionSurvivesLaterRemoval) {
  SymbolTable table;
  table.provide(sym::CoreDockGetTileSize, std::function<float()>([] { return 0.5f; }));
  // This lookup has to come before the removal, as it is what makes the table remember the
  // function.
  ASSERT_TRUE(table.lookup(sym::CoreDockGetTileSize));
  table.remove("CoreDockGetTileSize");
  EXPECT_TRUE(table.lookup(sym::CoreDockGetTileSize));
}

TEST(SymbolTableTest, WrongSignatureIsAbsent) {
  SymbolTable table;
  // The name matches but the type is int() where the symbol's is float(). Calling a function
  // through the wrong type is undefined, so a mismatch must read as absent.
  table.provide(Symbol<int()>{"CoreDockGetTileSize"}, std::function<int()>([] { return 1; }));
  EXPECT_FALSE(table.lookup(sym::CoreDockGetTileSize));
}

}  // namespace
}  // namespace platform
