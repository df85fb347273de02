#include "ui/text.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>

#include "ui/canvas.h"
#include "ui/outline.h"
#include "ui/outside_app_file_limit.h"

namespace ui {

namespace {

// Where the bootstrap's packages put the fonts: the system font's and the
// symbols' stand-ins, then the fallbacks for what Inter cannot draw (the
// scripts of Noto, Symbola's emoji, CJK in Droid Sans Fallback).
constexpr const char* kFontDirs[] = {
    "/usr/share/fonts/opentype/inter", "/usr/share/fonts/truetype/material-design-icons-iconfont",
    "/usr/share/fonts/truetype/noto",  "/usr/share/fonts/truetype/ancient-scripts",
    "/usr/share/fonts/truetype/droid",
};

// Only these fonts are seen, whatever else the machine holds: the user's
// cache folder, so fontconfig need not scan on every start; Arabic in the
// plain Noto face rather than its display ones; and no colour emoji font,
// whose bitmaps cairo draws at their own size, whatever the text's.
constexpr const char* kFontConfig = R"(<?xml version="1.0"?>
<fontconfig>
  <cachedir prefix="xdg">fontconfig</cachedir>
  <cachedir>/tmp/strandle-fontconfig</cachedir>
  <selectfont><rejectfont><glob>*/NotoColorEmoji.ttf</glob></rejectfont></selectfont>
  <alias><family>Inter</family><default><family>Noto Sans Arabic</family></default></alias>
</fontconfig>)";

// The font map and its measuring context, made once: a cache of immutable
// font data, not program state.
//
// Fonts are the system's: on a Mac an app that holds every file it may open
// still has its text drawn. Here the font files are opened in the program's
// process, and not only once: Pango reads each face's tables the first time
// text is set in it, and cairo opens a face again whenever it has closed it to
// keep no more than ten open. So every call below that may set text (measure,
// lay out or draw it) runs outside the app's limit of open files, and none of
// them takes room from the program or fails for want of it. (A face first
// loaded without its file sets empty boxes for the rest of the run; one not
// opened again draws in another face.)
struct Fonts {
  PangoFontMap* map = nullptr;
  PangoContext* context = nullptr;
  cairo_font_options_t* options = nullptr;
  bool available = false;
  std::unordered_map<std::string, base::Size> measured;
  // The fonts text is set in are noted here while a record is made.
  std::set<FontUse>* record = nullptr;

  void noteUse(const char* family, const Font& font, double scale) {
    if (record) record->insert({family, font.size, font.weight, font.design, scale});
  }

  Fonts() {
    const OutsideAppFileLimit room;
    // The machine's own configuration, which Pango loads on a thread of its
    // own as the first font map is made: loaded first, here, its files are
    // read now rather than while the program runs on.
    FcInit();
    FcConfig* config = FcConfigCreate();
    FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kFontConfig), FcFalse);
    bool any = false;
    for (const char* dir : kFontDirs)
      any |= FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(dir)) == FcTrue;
    FcConfigBuildFonts(config);
    available = any;
    map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    if (map && PANGO_IS_FC_FONT_MAP(map))
      pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
    FcConfigDestroy(config);
    // Unhinted outlines and metrics: the same layout at every scale.
    options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    context = makeContext();
  }

  PangoContext* makeContext() const {
    PangoContext* c = pango_font_map_create_context(map);
    pango_cairo_context_set_font_options(c, options);
    pango_cairo_context_set_resolution(c, 72);  // 1 pt = 1 user unit
    return c;
  }

  static Fonts& shared() {
    static Fonts fonts;
    return fonts;
  }
};

PangoWeight pangoWeight(FontWeight w) {
  switch (w) {
    case FontWeight::ultraLight:
      return PANGO_WEIGHT_ULTRALIGHT;
    case FontWeight::thin:
      return PANGO_WEIGHT_THIN;
    case FontWeight::light:
      return PANGO_WEIGHT_LIGHT;
    case FontWeight::regular:
      return PANGO_WEIGHT_NORMAL;
    case FontWeight::medium:
      return PANGO_WEIGHT_MEDIUM;
    case FontWeight::semibold:
      return PANGO_WEIGHT_SEMIBOLD;
    case FontWeight::bold:
      return PANGO_WEIGHT_BOLD;
    case FontWeight::heavy:
      return PANGO_WEIGHT_ULTRABOLD;
    case FontWeight::black:
      return PANGO_WEIGHT_HEAVY;
  }
  return PANGO_WEIGHT_NORMAL;
}

using LayoutPtr = std::unique_ptr<PangoLayout, decltype(&g_object_unref)>;

// The largest size text is measured at, in points: a glyph of it is larger
// than any screen, and the font system takes no size far past it (its sizes
// are whole 1,024ths of a point in an int). A larger font measures as this.
constexpr double kLargestFontSize = 16384;
// The largest size text is drawn at, in pixels: a glyph of it is taller than
// any screen's pixels, and the font system makes no glyphs much past it. A
// larger font is drawn at this size, from where its text starts.
constexpr double kLargestDrawnFontSize = 4096;

// The height of one line in the layout's font, spacing left out.
double lineHeightOf(PangoLayout* layout) {
  LayoutPtr probe(pango_layout_new(pango_layout_get_context(layout)), &g_object_unref);
  pango_layout_set_font_description(probe.get(), pango_layout_get_font_description(layout));
  pango_layout_set_text(probe.get(), " ", 1);
  PangoRectangle logical;
  pango_layout_get_extents(probe.get(), nullptr, &logical);
  return logical.height / static_cast<double>(PANGO_SCALE);
}

LayoutPtr makeLayout(PangoContext* context, const std::string& text, const TextStyle& style,
                     std::optional<double> width, const char* family) {
  LayoutPtr layout(pango_layout_new(context), &g_object_unref);
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, family);
  pango_font_description_set_weight(desc, pangoWeight(style.font.weight));
  pango_font_description_set_absolute_size(
      desc, std::min(style.font.size, kLargestFontSize) * PANGO_SCALE);
  pango_layout_set_font_description(layout.get(), desc);
  pango_font_description_free(desc);
  PangoAttrList* attrs = pango_attr_list_new();
  if (style.font.monospacedDigits || style.font.design == FontDesign::monospaced)
    pango_attr_list_insert(attrs, pango_attr_font_features_new("tnum"));
  pango_layout_set_attributes(layout.get(), attrs);
  pango_attr_list_unref(attrs);
  // A file name may hold bytes that are not UTF-8, which the layout would refuse.
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    pango_layout_set_text(layout.get(), text.c_str(), static_cast<int>(text.size()));
  } else {
    const std::string valid = shownText(text);
    pango_layout_set_text(layout.get(), valid.c_str(), static_cast<int>(valid.size()));
  }
  if (style.lineSpacing > 0)
    pango_layout_set_spacing(layout.get(), static_cast<int>(style.lineSpacing * PANGO_SCALE));
  if (width) {
    pango_layout_set_width(layout.get(), static_cast<int>(std::max(0.0, *width) * PANGO_SCALE));
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
  }
  const bool oneLine = style.lineLimit == 1;
  if (style.lineLimit > 0 && width) {
    if (text.find('\n') == std::string::npos) {
      pango_layout_set_height(layout.get(), -style.lineLimit);
    } else {
      // A negative height limits each paragraph alone: the limit of the
      // whole text is a height, half a line short of one more line.
      const double line = lineHeightOf(layout.get());
      const double limit = style.lineLimit * (line + style.lineSpacing) - style.lineSpacing;
      pango_layout_set_height(layout.get(), static_cast<int>((limit + line / 2) * PANGO_SCALE));
    }
    PangoEllipsizeMode mode = style.truncation == Truncation::head     ? PANGO_ELLIPSIZE_START
                              : style.truncation == Truncation::middle ? PANGO_ELLIPSIZE_MIDDLE
                                                                       : PANGO_ELLIPSIZE_END;
    pango_layout_set_ellipsize(layout.get(), mode);
  }
  if (oneLine && !width) pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
  pango_layout_set_alignment(layout.get(),
                             style.alignment == TextAlignment::center     ? PANGO_ALIGN_CENTER
                             : style.alignment == TextAlignment::trailing ? PANGO_ALIGN_RIGHT
                                                                          : PANGO_ALIGN_LEFT);
  return layout;
}

base::Size layoutSize(PangoLayout* layout) {
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  // Rounded up to quarter points: stable under tiny floating differences.
  auto up = [](double v) { return std::ceil(v * 4 - 1e-6) / 4; };
  return {up(logical.width / static_cast<double>(PANGO_SCALE)),
          up(logical.height / static_cast<double>(PANGO_SCALE))};
}

std::string cacheKey(const std::string& text, const TextStyle& s, std::optional<double> w,
                     const char* family) {
  std::string k = text;
  k += '\x1f';
  k += family;
  k += '\x1f' + std::to_string(s.font.size) + ',' + std::to_string(int(s.font.weight)) + ',' +
       std::to_string(int(s.font.design)) + ',' + std::to_string(s.font.monospacedDigits) + ',' +
       std::to_string(s.lineLimit) + ',' + std::to_string(int(s.truncation)) + ',' +
       std::to_string(s.lineSpacing) + ',' + (w ? std::to_string(*w) : "-");
  return k;
}

// A line limit over several paragraphs cuts the text even where no width
// wraps it: that takes a layout of a width (Pango limits lines by height
// only in a layout of a width).
bool limitsParagraphs(const std::string& text, const TextStyle& style) {
  return style.lineLimit > 0 && text.find('\n') != std::string::npos;
}

base::Size measureWith(const std::string& text, const TextStyle& style, std::optional<double> width,
                       const char* family) {
  if (!width && limitsParagraphs(text, style)) {
    // Unwrapped, each paragraph is one line: the limit shows as many
    // paragraphs as it has lines, and only those set the width (the ones
    // it hides are never laid out for it).
    std::size_t shown = std::string::npos, from = 0;
    for (int i = 0; i < style.lineLimit && from <= text.size(); ++i) {
      shown = text.find('\n', from);
      if (shown == std::string::npos) break;
      from = shown + 1;
    }
    TextStyle unlimited = style;
    unlimited.lineLimit = 0;
    width = measureWith(shown == std::string::npos ? text : text.substr(0, shown), unlimited,
                        std::nullopt, family)
                .width +
            0.5;
  }
  Fonts& fonts = Fonts::shared();
  fonts.noteUse(family, style.font, 0);
  const std::string key = cacheKey(text, style, width, family);
  if (auto it = fonts.measured.find(key); it != fonts.measured.end()) return it->second;
  const OutsideAppFileLimit room;
  auto layout = makeLayout(fonts.context, text, style, width, family);
  base::Size size = layoutSize(layout.get());
  if (width) size.width = std::min(size.width, std::max(0.0, *width));
  if (fonts.measured.size() > 20000) fonts.measured.clear();
  fonts.measured.emplace(key, size);
  return size;
}

void drawWith(cairo_t* cr, const std::string& text, const TextStyle& style, Color color,
              const base::Rect& rect, const char* family) {
  const OutsideAppFileLimit room;
  Fonts& fonts = Fonts::shared();
  PangoContext* context = fonts.makeContext();
  pango_cairo_update_context(cr, context);
  // Text that fits on one line as measured is drawn unconstrained, so that
  // rounding never cuts it with an ellipsis.
  const base::Size natural = measureWith(text, style, std::nullopt, family);
  const bool fits = natural.width <= rect.width() + 0.5 && natural.height <= rect.height() + 0.5;
  double x = rect.minX();
  if (fits && style.alignment == TextAlignment::center) x += (rect.width() - natural.width) / 2;
  if (fits && style.alignment == TextAlignment::trailing) x += rect.width() - natural.width;
  std::optional<double> width;
  if (!fits) width = rect.width();
  if (fits && limitsParagraphs(text, style)) width = natural.width + 0.5;
  // Text that lies wholly past what can show of the target, or where no
  // number reaches, is not laid out for Cairo: its glyphs would be placed
  // past what Cairo's coordinates hold.
  const base::Rect box{x, rect.minY(), width.value_or(natural.width), natural.height};
  if (!isFiniteRect(box) || !deviceBox(cr, box).intersects(Outline::reachOf(cr))) {
    g_object_unref(context);
    return;
  }
  cairo_matrix_t device;
  cairo_get_matrix(cr, &device);
  const double scale = std::hypot(device.xx, device.yx);
  double surfaceScale = 1, unused = 1;
  cairo_surface_get_device_scale(cairo_get_group_target(cr), &surfaceScale, &unused);
  TextStyle drawn = style;
  drawn.font.size = std::min(style.font.size, kLargestFontSize);
  const double pixels = drawn.font.size * scale * surfaceScale;
  if (pixels > kLargestDrawnFontSize) drawn.font.size *= kLargestDrawnFontSize / pixels;
  auto layout = makeLayout(context, text, drawn, width, family);
  if (fonts.record) fonts.noteUse(family, style.font, scale);
  cairo_save(cr);
  cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
  cairo_move_to(cr, x, rect.minY());
  pango_cairo_show_layout(cr, layout.get());
  cairo_restore(cr);
  g_object_unref(context);
}

std::string utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

}  // namespace

bool fontsAvailable() {
  return Fonts::shared().available;
}

std::vector<std::string> familiesDrawing(const std::string& text, const TextStyle& style) {
  std::vector<std::string> out;
  if (text.empty()) return out;
  const OutsideAppFileLimit room;
  auto layout = makeLayout(Fonts::shared().context, text, style, std::nullopt, kSystemFontFamily);
  PangoLayoutIter* it = pango_layout_get_iter(layout.get());
  do {
    const PangoLayoutRun* run = pango_layout_iter_get_run_readonly(it);
    if (!run) continue;
    bool boxes = false;
    for (int i = 0; i < run->glyphs->num_glyphs; ++i)
      boxes = boxes || (run->glyphs->glyphs[i].glyph & PANGO_GLYPH_UNKNOWN_FLAG) != 0;
    std::string family;
    if (!boxes && run->item->analysis.font) {
      PangoFontDescription* description = pango_font_describe(run->item->analysis.font);
      if (const char* name = pango_font_description_get_family(description)) family = name;
      pango_font_description_free(description);
    }
    if (out.empty() || out.back() != family) out.push_back(std::move(family));
  } while (pango_layout_iter_next_run(it));
  pango_layout_iter_free(it);
  return out;
}

double textScale(const std::string& text, const TextStyle& style, std::optional<double> width) {
  if (style.minimumScaleFactor >= 1 || style.lineLimit <= 0 || !width || !std::isfinite(*width) ||
      text.empty())
    return 1;
  const double floor = std::max(0.01, style.minimumScaleFactor);
  const double w = std::max(0.0, *width);
  auto scaled = [&](double scale) {
    TextStyle s = style;
    s.font.size *= scale;
    return s;
  };
  if (style.lineLimit == 1) {
    // One line: the width shrinks with the font, so the share is a ratio,
    // tried again where kerning makes the smaller font a hair wider.
    double scale = 1;
    for (int i = 0; i < 3; ++i) {
      const double natural =
          measureWith(text, scaled(scale), std::nullopt, kSystemFontFamily).width;
      if (natural <= w + 0.01) return scale;
      scale = std::max(floor, scale * w / natural);
      if (scale <= floor) return floor;
    }
    return scale;
  }
  // Several lines: the largest size whose words wrap into the limit.
  for (double scale = 1; scale > floor; scale -= 0.02) {
    TextStyle s = scaled(scale);
    const double limit = s.lineLimit;
    s.lineLimit = 0;
    const double lineHeight = measureWith(" ", s, std::nullopt, kSystemFontFamily).height;
    const double allowed = lineHeight * limit + s.lineSpacing * (limit - 1) + 0.5;
    if (measureWith(text, s, w, kSystemFontFamily).height <= allowed) return scale;
  }
  return floor;
}

namespace {

// The style the text is set in at `width`: shrunk when it must be.
TextStyle fittedStyle(const std::string& text, const TextStyle& style,
                      std::optional<double> width) {
  TextStyle s = style;
  s.font.size *= textScale(text, style, width);
  s.minimumScaleFactor = 1;
  return s;
}

}  // namespace

std::string shownText(const std::string& text) {
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string shown(valid);
  g_free(valid);
  return shown;
}

base::Size measureText(const std::string& text, const TextStyle& style,
                       std::optional<double> width) {
  if (text.empty()) {
    // An empty text still has the line height of its font.
    return {0, measureWith(" ", style, std::nullopt, kSystemFontFamily).height};
  }
  return measureWith(text, fittedStyle(text, style, width), width, kSystemFontFamily);
}

double firstBaseline(const std::string& text, const TextStyle& style, std::optional<double> width) {
  const TextStyle fitted = fittedStyle(text.empty() ? " " : text, style, width);
  const OutsideAppFileLimit room;
  auto layout = makeLayout(Fonts::shared().context, text.empty() ? " " : text, fitted, width,
                           kSystemFontFamily);
  return pango_layout_get_baseline(layout.get()) / static_cast<double>(PANGO_SCALE);
}

double hintedFirstBaseline(double size) {
  Fonts& fonts = Fonts::shared();
  const OutsideAppFileLimit room;
  std::unique_ptr<cairo_font_options_t, decltype(&cairo_font_options_destroy)> options(
      cairo_font_options_copy(fonts.options), &cairo_font_options_destroy);
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_ON);
  std::unique_ptr<PangoContext, decltype(&g_object_unref)> context(fonts.makeContext(),
                                                                   &g_object_unref);
  pango_cairo_context_set_font_options(context.get(), options.get());
  TextStyle style;
  style.font = Font::system(size);
  auto layout = makeLayout(context.get(), "Ag", style, std::nullopt, kSystemFontFamily);
  return pango_layout_get_baseline(layout.get()) / static_cast<double>(PANGO_SCALE);
}

void drawText(cairo_t* cr, const std::string& text, const TextStyle& style, Color color,
              const base::Rect& rect) {
  if (text.empty()) return;
  drawWith(cr, text, fittedStyle(text, style, rect.width()), color, rect, kSystemFontFamily);
}

base::Size measureSymbol(char32_t codepoint, const Font& font) {
  TextStyle style{font, 1};
  return measureWith(utf8(codepoint), style, std::nullopt, kSymbolFontFamily);
}

void drawSymbol(cairo_t* cr, char32_t codepoint, const Font& font, Color color,
                const base::Rect& rect) {
  TextStyle style{font, 1};
  const base::Size natural = measureSymbol(codepoint, font);
  // Centred in the rectangle, scaled down when it is smaller than the glyph.
  const double scale = std::min({1.0, rect.width() / std::max(natural.width, 1e-6),
                                 rect.height() / std::max(natural.height, 1e-6)});
  const double x = rect.midX() - natural.width * scale / 2;
  const double y = rect.midY() - natural.height * scale / 2;
  if (!allFinite(x, y, scale)) return;
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, scale, scale);
  drawWith(cr, utf8(codepoint), style, color, {0, 0, natural.width + 1, natural.height},
           kSymbolFontFamily);
  cairo_restore(cr);
}

namespace {

// Measures `sample` in the family's font and draws it at each scale.
void prepareWith(const std::string& sample, const Font& font, std::span<const double> scales,
                 const char* family) {
  const TextStyle style{font, 1};
  measureWith(sample, style, std::nullopt, family);
  for (const double scale : scales) {
    const int side = static_cast<int>(std::ceil(font.size * 2 * scale));
    const std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side), &cairo_surface_destroy);
    const std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()),
                                                                &cairo_destroy);
    cairo_scale(cr.get(), scale, scale);
    drawWith(cr.get(), sample, style, Color{0, 0, 0, 1}, {0, 0, font.size * 2, font.size * 2},
             family);
  }
}

}  // namespace

void prepareFont(const Font& font, std::span<const double> scales) {
  // A letter, a digit and a mark: the shaping plan and the common glyphs'
  // metrics come with the font.
  prepareWith("Aa1.", font, scales, kSystemFontFamily);
}

void prepareSymbolFont(const Font& font, std::span<const double> scales) {
  prepareWith(utf8(symbolCodepoint("folder").value_or(U'?')), font, scales, kSymbolFontFamily);
}

FontUseRecord::FontUseRecord() : outer_(Fonts::shared().record) {
  Fonts::shared().record = &uses_;
}

FontUseRecord::~FontUseRecord() {
  Fonts::shared().record = outer_;
}

}  // namespace ui

// Fontconfig keeps its font set and pattern caches for the life of the
// process (the pinned font map is one such cache), and the HEVC encoder the
// tests make HEIC pictures with keeps a few tables likewise; the leak checker
// of sanitised builds should not count them.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libx265.so\n";
}
