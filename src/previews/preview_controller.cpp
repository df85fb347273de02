#include "previews/preview_controller.h"

namespace strandle {

PreviewController::PreviewController(DockStore& store, ThumbnailService& thumbnails,
                                     TipController& tips)
    : store_(store), thumbnails_(thumbnails), tips_(tips) {}

void PreviewController::prepareNearPointer(base::Point /*location*/) {}

void PreviewController::dismiss() {}

}  // namespace strandle
