#pragma once
// What one window card shows: the window and its picture (none for a card
// waiting in the pool), the app's icon, and the key of the group of cards
// while the card is raised (none while it falls away). The card view that
// hosts a WindowCard owns one and hands it window after window; the card
// redraws when it tells of a change: every new preview tells, a new icon or
// key only when it differs from the old one. The picture is turned into a
// drawable bitmap once per picture, not on every body evaluation, so that
// what is kept with it (its halvings) stays. Main thread.

#include <functional>
#include <optional>
#include <string>

#include "base/observable.h"
#include "platform/workspace.h"
#include "previews/preview_model.h"
#include "ui/bitmap.h"

namespace strandle {

class CardContent {
 public:
  const std::optional<WindowPreview>& preview() const { return preview_; }
  void setPreview(std::optional<WindowPreview> preview) {
    preview_ = std::move(preview);
    const platform::ImageRef image = preview_ ? preview_->image : nullptr;
    if (image != pictureImage_) {
      picture_ = ui::Bitmap::fromImage(image);
      pictureImage_ = image;
    }
    changed_.emit();
  }
  // The preview's picture as the views draw it (scale 1); empty without one.
  const ui::Bitmap& picture() const { return picture_; }
  const std::optional<platform::Icon>& icon() const { return icon_; }
  void setIcon(std::optional<platform::Icon> icon) {
    if (icon == icon_) return;
    icon_ = std::move(icon);
    changed_.emit();
  }
  const std::optional<std::string>& key() const { return key_; }
  void setKey(std::optional<std::string> key) {
    if (key == key_) return;
    key_ = std::move(key);
    changed_.emit();
  }

  [[nodiscard]] base::Subscription observe(std::function<void()> observer) {
    return changed_.observe(std::move(observer));
  }

 private:
  std::optional<WindowPreview> preview_;
  platform::ImageRef pictureImage_;
  ui::Bitmap picture_;
  std::optional<platform::Icon> icon_;
  std::optional<std::string> key_;
  base::Signal<> changed_;
};

}  // namespace strandle
