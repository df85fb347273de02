#include "previews/preview_controller.h"

#include "model/dock_item.h"

namespace strandle {

PreviewController::PreviewController(DockStore& store, ThumbnailService& thumbnails,
                                     TipController& tips)
    : store_(store), thumbnails_(thumbnails), tips_(tips) {}

void PreviewController::prepareNearPointer(base::Point /*location*/) {}

void PreviewController::dismiss() {
  hovered.reset();
}

void PreviewController::labelHovered(base::Rect anchor, std::string title,
                                     std::optional<LabelMark> mark, std::optional<BarTip> tip) {
  hovered = Hover{std::move(title), mark, tip, anchor, false, std::nullopt};
}

void PreviewController::iconHovered(base::Rect anchor, const DockItem& item,
                                    const DisplayGroup* group, std::optional<BarTip> tip) {
  hovered = Hover{item.id,
                  std::nullopt,
                  tip,
                  anchor,
                  true,
                  group ? std::optional<std::string>(std::to_string(group->slot.display) + ":" +
                                                     std::to_string(group->slot.space.value_or(0)))
                        : std::nullopt};
}

void PreviewController::iconLeft() {
  hovered.reset();
}

}  // namespace strandle
