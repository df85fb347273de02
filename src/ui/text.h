#pragma once
// Text as the views set it: the system font (Inter stands in for it) at a
// size, weight and design, with monospaced digits, line limits and
// truncation, measured and drawn with Pango. Fontconfig is pinned to the
// fonts the bootstrap installs (Inter and the Material icons font, and the
// fallbacks for the scripts and emoji Inter lacks), so sizes and pictures
// are the same on every machine. Symbol images are looked up
// by name in a map onto the Material icons font.

#include <compare>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/geometry.h"
#include "ui/color.h"

typedef struct _cairo cairo_t;

namespace ui {

enum class FontWeight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };
enum class FontDesign { standard, rounded, monospaced, serif };

struct Font {
  double size = 13;
  FontWeight weight = FontWeight::regular;
  FontDesign design = FontDesign::standard;
  bool monospacedDigits = false;

  static Font system(double size, FontWeight weight = FontWeight::regular,
                     FontDesign design = FontDesign::standard) {
    return {size, weight, design, false};
  }
  static Font body() { return system(13); }
  static Font caption() { return system(10); }
  static Font headline() { return system(13, FontWeight::bold); }
  Font weighted(FontWeight w) const { return {size, w, design, monospacedDigits}; }
  Font monospacedDigit() const { return {size, weight, design, true}; }

  friend bool operator==(const Font&, const Font&) = default;
};

enum class Truncation { tail, middle, head };
enum class TextAlignment { leading, center, trailing };

struct TextStyle {
  Font font;
  int lineLimit = 0;  // 0: no limit
  Truncation truncation = Truncation::tail;
  TextAlignment alignment = TextAlignment::leading;
  // Text cut by its line limit may shrink down to this share of its size
  // first (1: never shrinks).
  double minimumScaleFactor = 1;
  // Points added between lines (not above the first or below the last).
  double lineSpacing = 0;
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// The text as it is laid out and drawn: a file name may hold bytes that are
// not UTF-8, and each byte that is not part of a valid sequence shows as one
// U+FFFD.
std::string shownText(const std::string& text);

// The size the text takes when laid out in `width` (unlimited when absent):
// wrapped at words, shrunk as far as its minimum scale factor allows to fit
// its line limit, then cut to it with an ellipsis.
base::Size measureText(const std::string& text, const TextStyle& style,
                       std::optional<double> width = std::nullopt);
// The share of its font size the text is set at in `width`: below 1 only
// when it would not fit its line limit at full size.
double textScale(const std::string& text, const TextStyle& style, std::optional<double> width);
// From the top of the text laid out in `width` to the baseline of its first line.
double firstBaseline(const std::string& text, const TextStyle& style, std::optional<double> width);
// From the top of a line of the system font at `size` to its baseline, with
// the font's metrics hinted to whole points (as a label's line box takes them).
double hintedFirstBaseline(double size);
// Draws the text laid out in `rect.width` (shrunk as measureText shrinks it), from the rectangle's
// top left, in the current user space of `cr` (y down).
void drawText(cairo_t* cr, const std::string& text, const TextStyle& style, Color color,
              const base::Rect& rect);

// The Material icons glyph that stands for a symbol name ("trash",
// "gearshape.fill", ...), or nullopt for an unknown name.
std::optional<char32_t> symbolCodepoint(std::string_view name);
// Size of a symbol image drawn at a font size.
base::Size measureSymbol(char32_t codepoint, const Font& font);
void drawSymbol(cairo_t* cr, char32_t codepoint, const Font& font, Color color,
                const base::Rect& rect);

// Loads the system font in `font`'s size and weight for measuring, and for
// drawing at each of `scales`: loading a font takes the text system most of
// a millisecond (Pango sorts the font set for each new size on threads of
// its own), so the first text set in a prepared font finds it made.
void prepareFont(const Font& font, std::span<const double> scales);
// The same for symbol images in `font`.
void prepareSymbolFont(const Font& font, std::span<const double> scales);

// A font text is set in: the family, size, weight and design, and the scale
// it is drawn at (0 when it is measured).
struct FontUse {
  std::string family;
  double size = 0;
  FontWeight weight = FontWeight::regular;
  FontDesign design = FontDesign::standard;
  double scale = 0;
  friend auto operator<=>(const FontUse&, const FontUse&) = default;
};
// Notes every font text is measured or drawn in while it lives (of records
// alive together, the latest made).
class FontUseRecord {
 public:
  FontUseRecord();
  ~FontUseRecord();
  FontUseRecord(const FontUseRecord&) = delete;
  FontUseRecord& operator=(const FontUseRecord&) = delete;
  const std::set<FontUse>& uses() const { return uses_; }

 private:
  std::set<FontUse> uses_;
  std::set<FontUse>* outer_ = nullptr;
};

// The font families in use and whether fontconfig found the pinned fonts.
inline constexpr const char* kSystemFontFamily = "Inter";
inline constexpr const char* kSymbolFontFamily = "Material Icons";
bool fontsAvailable();
// The families `text` is drawn in, in order (once for runs side by side in
// one): the system font, or the fallback that has a run's script; an empty
// name for a run that no font can draw (it shows as boxes).
std::vector<std::string> familiesDrawing(const std::string& text, const TextStyle& style);

}  // namespace ui
