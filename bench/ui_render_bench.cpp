// Drawing a bar: a 1512-point-wide bar panel with 40 app tiles (icons,
// running dots, badges) rendered at scale 2, measured against the 8.33 ms
// frame of a 120 Hz screen. The counter "frameFraction" is the share of one
// frame that a render takes (below 1 fits in a frame). Also the blurred
// backdrops of a bar's glass and of a fan of window cards' material.

#include <benchmark/benchmark.h>

#include <cairo.h>

#include "base/scheduler.h"
#include "thread_clock.h"
#include "ui/backdrop.h"
#include "ui/effect_views.h"
#include "ui/hosting_view.h"
#include "ui/renderer.h"
#include "ui/view.h"
#include "ui/window.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 120;

ui::View tile(int i) {
  const double s = 45;
  const ui::Color color =
      ui::Color::rgb((i * 37 % 255) / 255.0, (i * 91 % 255) / 255.0, (i * 53 % 255) / 255.0);
  ui::View icon = ui::Image(ui::Bitmap::solid({s, s}, color, 2))
                      .resizable()
                      .interpolation(ui::Interpolation::high)
                      .frame(s, s);
  if (i % 3 == 0)
    icon = icon.overlay(ui::Text(std::to_string(i))
                            .font(ui::Font::system(10, ui::FontWeight::semibold))
                            .foregroundColor(ui::Color::white())
                            .padding(ui::EdgeInsets::horizontal(3.6))
                            .frame(ui::FrameSpec{.minWidth = 15.3, .minHeight = 15.3})
                            .background(ui::Capsule().fill(ui::Color::red()))
                            .offset(4.5, -2.7),
                        ui::Alignment::topTrailing());
  const ui::View dot =
      ui::Capsule()
          .fill(ui::Color::blue())
          .overlay(ui::Capsule().strokeBorder(
              ui::LinearGradient{
                  ui::evenStops({ui::Color::white().opacity(0.4), ui::Color::white().opacity(0.1)}),
                  ui::UnitPoint::topLeading(), ui::UnitPoint::bottomTrailing()},
              1))
          .frame(i % 7 == 0 ? 18 : 5, 5)
          .shadow(ui::Color::black().opacity(0.35), 2, 0, 0.5)
          .offset(0, -1);
  return icon.scaleEffect(1, ui::UnitPoint::bottom())
      .padding(ui::EdgeInsets{5.4, 6.3, 5.4, 6.3})
      .background(ui::RoundedRectangle(9).fill(ui::Color::clear()))
      .contentShape(ui::Shape::roundedRectangle(9))
      .overlay(dot, ui::Alignment::bottom())
      .accessibilityLabel("App " + std::to_string(i));
}

void BM_RenderBarPanel(benchmark::State& state) {
  base::Scheduler scheduler;
  ui::Window panel("bar");
  panel.setFrame({0, 0, 1512, 72});
  panel.setOpaque(false);
  panel.setHasShadow(false);
  std::vector<ui::View> tiles;
  for (int i = 0; i < 40; ++i) tiles.push_back(tile(i));
  auto host = std::make_shared<ui::HostingView>(
      ui::HStack({.spacing = 2}, tiles)
          .frame(ui::FrameSpec{.maxWidth = ui::infinity, .maxHeight = ui::infinity}));
  panel.setContentView(host);
  panel.orderFront();
  host->update();
  ui::renderWindow(panel, 2);  // warm the font caches
  double seconds = 0;
  for (auto _ : state) {
    // The whole bar drawn again (the window keeps no picture in between).
    panel.backingStore().forget();
    const auto start = bench::threadSeconds();
    ui::Bitmap picture = ui::renderWindow(panel, 2);
    benchmark::DoNotOptimize(picture);
    seconds += (bench::threadSeconds() - start);
  }
  state.counters["frameFraction"] =
      seconds / static_cast<double>(state.iterations()) / kFrameSeconds;
}
BENCHMARK(BM_RenderBarPanel)->Unit(benchmark::kMillisecond);

// Resolving and laying the same bar out again (what a model change costs).
void BM_LayoutBarPanel(benchmark::State& state) {
  base::Scheduler scheduler;
  std::vector<ui::View> tiles;
  for (int i = 0; i < 40; ++i) tiles.push_back(tile(i));
  auto host = std::make_shared<ui::HostingView>(ui::HStack({.spacing = 2}, tiles));
  host->setFrame({0, 0, 1512, 72});
  double seconds = 0;
  for (auto _ : state) {
    const auto start = bench::threadSeconds();
    host->invalidate();
    host->update();
    seconds += (bench::threadSeconds() - start);
  }
  state.counters["frameFraction"] =
      seconds / static_cast<double>(state.iterations()) / kFrameSeconds;
}
BENCHMARK(BM_LayoutBarPanel)->Unit(benchmark::kMillisecond);

// The blurred backdrop of a full-width bar's glass (1512 × 72 points at
// scale 2, the system's radius) over a screen of windows and a Dock strip:
// blurred afresh when what lies behind changed (argument 1), only put down
// when it did not (argument 0).
void BM_BarBackdrop(benchmark::State& state) {
  base::Scheduler scheduler;
  const bool changes = state.range(0) != 0;
  ui::ScreenScene scene{{0, 0, 1512, 982}, 2, ui::Color::rgb(0.18, 0.29, 0.42), {}};
  for (int i = 0; i < 4; ++i)
    scene.items.push_back({ui::ForeignWindow{{60.0 + 280 * i, 20.0 + 40 * i, 720, 460}, "Window"}});
  const ui::Backdrop bar{{0, 982 - 72, 1512, 72}, 0, ui::GlassEffectView::kSystemBlurRadius};
  ui::Behind behind;
  behind.screen = {0, 0, 1512, 982};
  behind.paint = [&](cairo_t* g) {
    ui::drawSceneBehind(g, scene);
    cairo_set_source_rgba(g, 0.12, 0.12, 0.14, 0.55);  // the Dock's strip
    cairo_rectangle(g, 560, 982 - 24, 392, 24);
    cairo_fill(g);
  };
  ui::Bitmap screen = ui::Bitmap::create(3024, 1964, 2);
  cairo_t* cr = cairo_create(screen.surface());
  cairo_scale(cr, 2, 2);
  std::uint64_t generation = 0;
  double seconds = 0;
  for (auto _ : state) {
    if (changes) ++generation;
    behind.key = generation;
    const auto start = bench::threadSeconds();
    ui::drawBackdrop(cr, bar, {0, 0}, behind);
    seconds += (bench::threadSeconds() - start);
  }
  cairo_destroy(cr);
  state.counters["frameFraction"] =
      seconds / static_cast<double>(state.iterations()) / kFrameSeconds;
}
BENCHMARK(BM_BarBackdrop)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The material behind a fan of five window cards (228 × 174 points each, in
// the clear window that carries them, at scale 2) over the same screen:
// blurred afresh when what lies behind changed (argument 1), only put down
// when it did not (argument 0).
void BM_CardsBackdrop(benchmark::State& state) {
  base::Scheduler scheduler;
  const bool changes = state.range(0) != 0;
  ui::ScreenScene scene{{0, 0, 1512, 982}, 2, ui::Color::rgb(0.18, 0.29, 0.42), {}};
  for (int i = 0; i < 4; ++i)
    scene.items.push_back({ui::ForeignWindow{{60.0 + 280 * i, 20.0 + 40 * i, 720, 460}, "Window"}});
  ui::Window cards("cards");
  cards.setFrame({0, 80, 1512, 860});
  cards.setOpaque(false);
  cards.setBackgroundColor(ui::Color::clear());
  std::vector<ui::View> faces;
  for (int i = 0; i < 5; ++i)
    faces.push_back(ui::RoundedRectangle(16).fill(ui::Material::regular).frame(228, 174));
  auto host = std::make_shared<ui::HostingView>(
      ui::HStack({.spacing = 12}, faces)
          .frame(ui::FrameSpec{.maxWidth = ui::infinity,
                               .maxHeight = ui::infinity,
                               .alignment = ui::Alignment::bottom()}));
  cards.setContentView(host);
  cards.orderFront();
  host->update();
  const std::vector<ui::Backdrop> backdrops = ui::backdropsOf(cards);
  if (backdrops.size() != 5) {
    state.SkipWithError("the cards' material is not put down behind the window");
    return;
  }
  ui::Behind behind;
  behind.screen = {0, 0, 1512, 982};
  behind.paint = [&](cairo_t* g) { ui::drawSceneBehind(g, scene); };
  ui::Bitmap screen = ui::Bitmap::create(3024, 1964, 2);
  cairo_t* cr = cairo_create(screen.surface());
  cairo_scale(cr, 2, 2);
  const base::Point origin{0, 982 - 940};
  std::uint64_t generation = 0;
  double seconds = 0;
  for (auto _ : state) {
    if (changes) ++generation;
    behind.key = generation;
    const auto start = bench::threadSeconds();
    ui::drawBackdrops(cr, backdrops, origin, behind);
    seconds += (bench::threadSeconds() - start);
  }
  cairo_destroy(cr);
  state.counters["frameFraction"] =
      seconds / static_cast<double>(state.iterations()) / kFrameSeconds;
}
BENCHMARK(BM_CardsBackdrop)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
