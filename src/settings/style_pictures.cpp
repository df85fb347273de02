/*
 * Draws two small option pictures, each a `PreviewGlassShape` laid over `desktopBackground()`;
 * both are built afresh from the struct's fields on each call of `body`.
 */
#include "settings/style_pictures.h"

#include "settings/desktop_picture.h"

namespace strandle {

using namespace ui;

View StylePicture::body() const {
  View shape = isIsland ? PreviewGlassShape{glass, 2, 6}.body().frame(64, 13).padding({0, 0, 4, 0})
                        : PreviewGlassShape{glass, 2, 0}.body().frame(
                              {.maxWidth = infinity, .minHeight = 16, .maxHeight = 16});
  return ZStack(Alignment::bottom(), {desktopBackground(), If(isIsland, shape, shape)});
}

View GlassSample::body() const {
  std::vector<View> row;
  // The position serves as the id, so two equal icons still get different ones.
  for (std::size_t i = 0; i < icons.size(); ++i)
    row.push_back(View(Image(icons[i]).resizable().interpolation(Interpolation::high))
                      .frame(22, 22)
                      .id(static_cast<long long>(i)));
  // The default blur of 4.5 gives a strip blur of 2.7.
  View strip = PreviewGlassShape{kind, stripBlur(), 10}
                   .body()
                   .frame({.maxWidth = infinity, .minHeight = 22, .maxHeight = 22})
                   .padding({0, 8, 6, 8});
  return ZStack({desktopBackground(), HStack({.spacing = 6}, std::move(row)).offset(0, -4)})
      .overlay(strip, Alignment::bottom());
}

}  // namespace strandle
