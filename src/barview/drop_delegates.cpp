#include "barview/drop_delegates.h"

#include <algorithm>

#include "model/dock_store.h"

namespace strandle {

std::optional<IconPayload> iconPayload(const ui::DragItem& item) {
  for (const auto& [type, data] : item.representations) {
    if (type != droptype::kIcon) continue;
    const auto newline = data.find('\n');
    if (newline == std::string::npos) return std::nullopt;
    return IconPayload{data.substr(0, newline), data.substr(newline + 1)};
  }
  return std::nullopt;
}

ui::DropDelegate AppDropDelegate::delegate() const {
  const AppDropDelegate self = *this;
  auto mark = [self](const ui::DropInfo&) {
    if (self.target.get() != self.key) self.target.set(self.key);
  };
  auto clear = [self] {
    if (self.target.get() == self.key) self.target.set(std::nullopt);
  };
  return ui::DropDelegate{
      .validateDrop = [](const ui::DropInfo&) { return true; },
      .dropEntered = mark,
      .dropUpdated =
          [mark](const ui::DropInfo& info) {
            mark(info);
            return std::optional(ui::DropOperation::copy);
          },
      .dropExited = [clear](const ui::DropInfo&) { clear(); },
      .performDrop =
          [clear](const ui::DropInfo&) {
            clear();
            return false;
          },
  };
}

ui::DropDelegate SpaceDropDelegate::delegate() const {
  const bool files = takesFiles;
  return ui::DropDelegate{
      .validateDrop =
          [files](const ui::DropInfo& info) {
            if (!info.item.hasType(droptype::kFileURL) && iconPayload(info.item)) return true;
            return files && info.item.hasType(droptype::kFileURL);
          },
      .performDrop = [](const ui::DropInfo&) { return false; },
  };
}

ui::DropDelegate TrashDropDelegate::delegate() const {
  const TrashDropDelegate self = *this;
  return ui::DropDelegate{
      .validateDrop = [](const ui::DropInfo&) { return true; },
      .dropEntered = [self](const ui::DropInfo&) { self.isTargeted.set(true); },
      .dropExited = [self](const ui::DropInfo&) { self.isTargeted.set(false); },
      .performDrop =
          [self](const ui::DropInfo& info) {
            self.isTargeted.set(false);
            const auto payload = iconPayload(info.item);
            if (!payload || !payload->groupID.empty() || !self.store) return false;
            const auto& pinned = self.store->pinnedIDs;
            if (std::find(pinned.begin(), pinned.end(), payload->itemID) == pinned.end())
              return false;
            self.store->unpin(payload->itemID);
            return true;
          },
  };
}

}  // namespace strandle
