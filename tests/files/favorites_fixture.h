#pragma once
// The favourites' own types on a simulated Mac with a virtual clock: the
// platform installed (pointer, buttons, Quick Look, file events and
// downloads), and short helpers for items and tiles named by one letter.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/scheduler.h"
#include "files/favorite_tile.h"
#include "platform/platform.h"
#include "sim/mac.h"
#include "sim/scenario.h"

namespace strandle {

// The file item "/f/<name>".
inline FavoriteItem item(const std::string& name) {
  return FavoriteItem::file(FileURL::fromPath("/f/" + name));
}
// A tile with the id `id` holding the items named by the letters of `names`.
inline FavoriteTile tile(const std::string& id, const std::string& names) {
  FavoriteTile t{id, {}};
  for (const char c : names) t.items.push_back(item(std::string(1, c)));
  return t;
}

class FavoritesFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    mac_ = std::make_unique<sim::SimulatedMac>(sim::Scenario::parse("{}"));
    installed_.emplace(*mac_);
  }
  void TearDown() override {
    installed_.reset();
    mac_.reset();
  }
  void advance(double seconds) { scheduler_.advanceBy(base::Seconds(seconds)); }
  sim::SimulatedMac& mac() { return *mac_; }

  base::Scheduler scheduler_{base::Scheduler::Mode::virtualTime};
  std::unique_ptr<sim::SimulatedMac> mac_;
  std::optional<platform::ScopedPlatform> installed_;
};

// Tiles as text: "A:xy" per tile, a new tile's id shown as "*" (or as it is
// when `keepIDs`), items by their file names.
inline std::string describe(const std::vector<FavoriteTile>& tiles,
                            const std::vector<std::string>& knownIDs, bool keepIDs = false) {
  std::string out;
  for (const FavoriteTile& t : tiles) {
    if (!out.empty()) out += ' ';
    const bool known = std::find(knownIDs.begin(), knownIDs.end(), t.id) != knownIDs.end();
    out += known || keepIDs ? t.id : "*";
    out += ':';
    for (const FavoriteItem& i : t.items) out += i.url().path().substr(3);
  }
  return out;
}

}  // namespace strandle
