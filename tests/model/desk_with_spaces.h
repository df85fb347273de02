#pragma once
// One display with three desktops and an app in each state a tile click
// meets: Safari in front on the shown desktop, Mail behind it, Music hidden,
// TextEdit with its only window minimised, Editor on the second desktop,
// Notes on the third, and Sketch pinned but not running. Helpers find an
// app's tile as the model last built it.

#include <optional>
#include <string>
#include <utility>

#include "model/model_fixture.h"

namespace strandle {

inline constexpr const char* kDeskWithSpaces = R"({
  "permissions": {"accessibility": true, "screenRecording": true},
  "displays": [{"id": 1, "frame": [0, 0, 1512, 982],
                "spaces": [{"id": 1}, {"id": 2}, {"id": 3}], "current": 1}],
  "dock": {"persistent-apps": ["com.apple.finder", "com.example.Sketch"]},
  "apps": [
    {"bundle": "com.apple.mail", "name": "Mail", "path": "/Applications/Mail.app",
     "windows": [{"title": "Inbox", "frame": [200, 200, 800, 500], "space": 1}]},
    {"bundle": "com.apple.Music", "name": "Music", "path": "/Applications/Music.app",
     "hidden": true,
     "windows": [{"title": "Library", "frame": [150, 150, 700, 500], "space": 1}]},
    {"bundle": "com.apple.TextEdit", "name": "TextEdit", "path": "/Applications/TextEdit.app",
     "windows": [{"title": "Draft", "frame": [300, 300, 600, 400], "space": 1,
                  "minimized": true}]},
    {"bundle": "com.example.Editor", "name": "Editor", "path": "/Applications/Editor.app",
     "windows": [{"title": "Doc", "frame": [250, 150, 600, 400], "space": 2}]},
    {"bundle": "com.apple.Notes", "name": "Notes", "path": "/Applications/Notes.app",
     "windows": [{"title": "List", "frame": [300, 200, 600, 500], "space": 3}]},
    {"bundle": "com.example.Sketch", "name": "Sketch", "path": "/Applications/Sketch.app",
     "running": false},
    {"bundle": "com.apple.Safari", "name": "Safari", "path": "/Applications/Safari.app",
     "windows": [{"title": "Start", "frame": [100, 100, 800, 600], "space": 1}]}
  ],
  "pointer": [700, 500]
})";

class DeskTest : public ModelTest {
 protected:
  void SetUp() override {
    boot(kDeskWithSpaces);
    start();
    advance(base::Seconds(0.6));  // the first window read and regroup
  }

  struct Tile {
    DockItem item;
    std::optional<DisplayGroup> group;
    const DisplayGroup* groupPtr() const { return group ? &*group : nullptr; }
  };
  // The app's tile: its window-app tile, else its background or pinned one.
  Tile tile(const std::string& id) {
    for (const DisplayGroup& g : *store().windowAppGroups)
      for (const DockItem& i : g.items)
        if (i.id == id) return {i, g};
    for (const DockItem& i : *store().backgroundItems)
      if (i.id == id) return {i, std::nullopt};
    for (const DockItem& i : *store().pinnedItems)
      if (i.id == id) return {i, std::nullopt};
    ADD_FAILURE() << "no tile for " << id;
    return {};
  }
  void click(const std::string& id) {
    const Tile t = tile(id);
    store().click(t.item, t.groupPtr(), base::Rect{10, 10, 40, 40});
  }

  std::int32_t pid(const std::string& bundle) { return mac().app(bundle)->pid; }
  bool isHidden(const std::string& bundle) { return mac().app(bundle)->hidden; }
  bool isMinimized(const std::string& bundle, const std::string& title) {
    return mac().windows().at(*mac().findWindow(bundle, title)).minimized;
  }
  std::string front() { return mac().frontmostBundle().value_or(""); }
  std::uint64_t currentSpace() { return mac().displays().front().current; }
  // The Mission Control key presses posted so far: 123 left, 124 right.
  std::vector<int> presses() {
    std::vector<int> out;
    for (const auto& [pid, key] : mac().postedKeys())
      if (key.keyDown) out.push_back(key.virtualKey);
    return out;
  }
};

}  // namespace strandle
