#pragma once
// What the clipboard history keeps. A `ClipboardCapture` is the result of one
// read of the general pasteboard: files, a text or a picture (as PNG bytes).
// A `ClipboardEntry` is a stored capture: its own identity, when it was
// stored, the app it was copied in, its content (a picture by the name of
// its PNG file in the clipboard folder) and the key by which equal content
// is found.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/time.h"
#include "files/file_url.h"

namespace strandle {

// A copied text, immutable and shared by every copy of the value: the
// history's lists, and the cards and actions of the panel, hold one text
// of up to 200,000 characters without copying it. Equal when the
// characters are (at once when both share one text).
class SharedText {
 public:
  SharedText() = default;
  SharedText(std::string text) : text_(std::make_shared<const std::string>(std::move(text))) {}

  const std::string& str() const { return text_ ? *text_ : empty(); }
  operator const std::string&() const { return str(); }

  friend bool operator==(const SharedText& a, const SharedText& b) {
    return a.text_ == b.text_ || a.str() == b.str();
  }

 private:
  static const std::string& empty() {
    static const std::string none;
    return none;
  }
  std::shared_ptr<const std::string> text_;
};

struct ClipboardEntry {
  // What was copied: `text`, `image` or `files`.
  class Content {
   public:
    struct Text {
      SharedText text;  // UTF-8
      friend bool operator==(const Text&, const Text&) = default;
    };
    struct Image {
      std::string file;  // name of the PNG file in the clipboard folder
      int width = 0;     // pixels
      int height = 0;
      friend bool operator==(const Image&, const Image&) = default;
    };
    struct Files {
      std::vector<FileURL> urls;  // in pasteboard order
      friend bool operator==(const Files&, const Files&) = default;
    };

    Content() = default;
    static Content text(std::string text) { return Content(Text{std::move(text)}); }
    static Content image(std::string file, int width, int height) {
      return Content(Image{std::move(file), width, height});
    }
    static Content files(std::vector<FileURL> urls) { return Content(Files{std::move(urls)}); }

    const Text* asText() const { return std::get_if<Text>(&value_); }
    const Image* asImage() const { return std::get_if<Image>(&value_); }
    const Files* asFiles() const { return std::get_if<Files>(&value_); }

    friend bool operator==(const Content&, const Content&) = default;

   private:
    explicit Content(std::variant<Text, Image, Files> value) : value_(std::move(value)) {}
    std::variant<Text, Image, Files> value_;
  };

  std::string id;  // UUID, canonical upper-case form
  base::Date date;
  std::optional<std::string> appID;
  Content content;
  std::string key;

  friend bool operator==(const ClipboardEntry&, const ClipboardEntry&) = default;
};

// One read of the pasteboard; never stored as such.
class ClipboardCapture {
 public:
  struct Text {
    std::string text;  // already cut to 200,000 characters
  };
  struct Image {
    std::vector<std::uint8_t> png;
    int width = 0;  // pixels
    int height = 0;
  };
  struct Files {
    std::vector<FileURL> urls;  // never empty
  };

  static ClipboardCapture text(std::string text) { return ClipboardCapture(Text{std::move(text)}); }
  static ClipboardCapture image(std::vector<std::uint8_t> png, int width, int height) {
    return ClipboardCapture(Image{std::move(png), width, height});
  }
  static ClipboardCapture files(std::vector<FileURL> urls) {
    return ClipboardCapture(Files{std::move(urls)});
  }

  const Text* asText() const { return std::get_if<Text>(&value_); }
  const Image* asImage() const { return std::get_if<Image>(&value_); }
  const Files* asFiles() const { return std::get_if<Files>(&value_); }

  // How the log line of a read describes the capture: "text of 12
  // characters", "a 640×480 picture, 35 KB as PNG,", "3 files".
  std::string summary() const;

 private:
  explicit ClipboardCapture(std::variant<Text, Image, Files> value) : value_(std::move(value)) {}
  std::variant<Text, Image, Files> value_;
};

}  // namespace strandle
