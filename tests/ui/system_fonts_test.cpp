// The fonts are the system's: text is set in every face the program uses
// whatever the program holds open, whether the text system loads the face
// for the first time or again after it closed it.

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "every_descriptor_taken.h"
#include "ui/text.h"

namespace ui {
namespace {

using strandle::testing_support::EveryDescriptorTaken;

struct Sample {
  std::string name;
  std::string text;  // a symbol's name when `isSymbol`
  Font font;
  bool isSymbol = false;
  // Points wide as the pinned fonts set it: a symbol as wide as its font is
  // large, a text as its letters.
  double width = 0;
};

// Wider than its ink, so that nothing drawn is cut.
constexpr int kCanvas = 400;

// How many pixels `sample` drawn at `size` inks.
int ink(const Sample& sample, double size) {
  const std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kCanvas, kCanvas / 4),
      &cairo_surface_destroy);
  const std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()),
                                                              &cairo_destroy);
  Font font = sample.font;
  font.size = size;
  const base::Rect rect{0, 0, kCanvas, kCanvas / 4};
  if (sample.isSymbol)
    drawSymbol(cr.get(), *symbolCodepoint(sample.text), font, Color::black(), rect);
  else
    drawText(cr.get(), sample.text, TextStyle{font, 1}, Color::black(), rect);
  cairo_surface_flush(surface.get());
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  int inked = 0;
  for (int y = 0; y < kCanvas / 4; ++y)
    for (int x = 0; x < kCanvas; ++x)
      inked += reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] >> 24 != 0;
  return inked;
}

// The stack panel's header as it first opens: its folder name, its sort
// title and their symbols.
std::vector<Sample> headerSamples() {
  return {
      {"FolderName", "Downloads", Font::system(13, FontWeight::semibold), false, 69},
      {"SortTitle", "Name", Font::system(12, FontWeight::medium), false, 34},
      {"OpenSymbol", "arrow.up.forward", Font::system(9, FontWeight::bold), true, 9},
      {"SortSymbol", "arrow.up.arrow.down", Font::system(10, FontWeight::semibold), true, 10},
      {"LayoutSymbol", "square.grid.2x2", Font::system(12, FontWeight::semibold), true, 12},
  };
}

// The first text the program sets in a face may come while it holds every
// descriptor: the stack panel opened from a bar of 260 watched folders. In a
// process of its own (the death test's, started afresh), so that no face is
// loaded before.
TEST(SystemFontsTest, AFaceFirstLoadedWithEveryDescriptorTakenSetsItsText) {
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::vector<base::Size> sizes;
        std::vector<int> inks;
        {
          const EveryDescriptorTaken taken;
          for (const Sample& s : headerSamples()) {
            sizes.push_back(s.isSymbol ? measureSymbol(*symbolCodepoint(s.text), s.font)
                                       : measureText(s.text, TextStyle{s.font, 1}));
            inks.push_back(ink(s, s.font.size));
          }
        }
        int wrong = 0;
        const auto samples = headerSamples();
        for (std::size_t i = 0; i < samples.size(); ++i) {
          const Sample& s = samples[i];
          if (sizes[i].width != s.width || inks[i] == 0) {
            std::fprintf(stderr, "%s: %g pt wide (not %g), %d px of ink\n", s.name.c_str(),
                         sizes[i].width, s.width, inks[i]);
            ++wrong;
          }
        }
        std::exit(wrong);
      },
      testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

// Cairo keeps no more than ten faces open and opens a closed one again when
// text is next drawn in it at a new size: with every descriptor taken, each
// face the program may draw in still draws its text, in that face.
TEST(SystemFontsTest, AFaceOpenedAgainWithEveryDescriptorTakenDrawsItsText) {
  std::vector<Sample> samples;
  for (const FontWeight weight : {FontWeight::ultraLight, FontWeight::thin, FontWeight::light,
                                  FontWeight::regular, FontWeight::medium, FontWeight::semibold,
                                  FontWeight::bold, FontWeight::heavy, FontWeight::black})
    samples.push_back(
        {"Weight" + std::to_string(int(weight)), "Downloads", Font::system(13, weight)});
  samples.push_back({"Symbol", "folder", Font::system(13), true});
  for (const char* text :
       {"قائمة التسوق", "רשימת קניות", "खरीदारी", "รายการ", "買い物リスト", "🛒"})
    samples.push_back({text, text, Font::system(13)});
  ASSERT_GT(samples.size(), 10u);

  // Drawn once with room: every face loaded, all but ten closed again.
  for (const Sample& s : samples) EXPECT_GT(ink(s, 13), 0) << s.name;
  // Then at sizes no text was drawn at, so that each face is needed again:
  // with every descriptor taken, and with room again (a face that failed
  // draws in another, or not at all).
  std::vector<int> taken, room;
  {
    const EveryDescriptorTaken everyDescriptor;
    for (const Sample& s : samples) taken.push_back(ink(s, 27.25));
  }
  for (const Sample& s : samples) room.push_back(ink(s, 27.26));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    SCOPED_TRACE(samples[i].name);
    EXPECT_GT(room[i], 0);
    EXPECT_NEAR(taken[i], room[i], room[i] * 0.02);
  }
}

}  // namespace
}  // namespace ui
