#include "barview/bar_view.h"

#include "ui/text.h"

namespace strandle {

BarView::BarView(DockStore& store, AppController& app, base::Rect barFrame,
                 std::optional<std::string> warning, std::shared_ptr<IconBouncer> bouncer)
    : store_(&store),
      app_(&app),
      barFrame_(barFrame),
      warning_(std::move(warning)),
      bouncer_(std::move(bouncer)) {}

ui::View BarView::body() const {
  const ui::FrameSpec fill{.maxWidth = ui::infinity, .maxHeight = ui::infinity};
  if (!warning_) return ui::EmptyView().frame(fill);
  return ui::Text(*warning_)
      .font(ui::Font::system(13, ui::FontWeight::medium))
      .foregroundColor(ui::Color::primaryLabel())
      .multilineTextAlignment(ui::TextAlignment::center)
      .padding(ui::EdgeInsets::horizontal(24))
      .accessibilityIdentifier("dockWarning")
      .frame(fill);
}

}  // namespace strandle
