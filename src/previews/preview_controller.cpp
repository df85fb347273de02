#include "previews/preview_controller.h"

#include "model/dock_item.h"

namespace strandle {

PreviewController::PreviewController(DockStore& store, ThumbnailService& thumbnails,
                                     TipController& tips)
    : store_(store), thumbnails_(thumbnails), tips_(tips) {}

void PreviewController::prepareNearPointer(base::Point location) {
  preparedNear = location;
}

void PreviewController::dismiss() {
  hovered.reset();
  cards_.foldAll();
  panel_.fold();
}

void PreviewController::labelHovered(base::Rect anchor, std::string title,
                                     std::optional<LabelMark> mark, std::optional<BarTip> tip) {
  isIconHovered = true;
  hovered = Hover{std::move(title), mark, tip, anchor, false, std::nullopt};
  panel_.isFolded = false;
}

void PreviewController::iconHovered(base::Rect anchor, const DockItem& item,
                                    const DisplayGroup* group, std::optional<BarTip> tip) {
  isIconHovered = true;
  hovered = Hover{item.id,
                  std::nullopt,
                  tip,
                  anchor,
                  true,
                  group ? std::optional<std::string>(std::to_string(group->slot.display) + ":" +
                                                     std::to_string(group->slot.space.value_or(0)))
                        : std::nullopt};
  cards_.isFolded = false;
}

void PreviewController::iconLeft() {
  isIconHovered = false;
  hovered.reset();
}

void PreviewController::removeLeaveMonitors() {}

}  // namespace strandle
