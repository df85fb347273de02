#pragma once
// An order-dependent mix of what a look is drawn from: two looks that mix
// to the same value draw the same. The kept window pictures and the live
// window's damage compare looks by it. A value type, any thread.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/geometry.h"
#include "ui/color.h"
#include "ui/layer.h"

namespace ui {

class LookHash {
 public:
  LookHash& add(std::uint64_t v) {
    h_ ^= v + 0x9E3779B97F4A7C15ull + (h_ << 6) + (h_ >> 2);
    return *this;
  }
  LookHash& add(double v) { return add(std::bit_cast<std::uint64_t>(v == 0 ? 0.0 : v)); }
  LookHash& add(bool v) { return add(static_cast<std::uint64_t>(v)); }
  LookHash& add(int v) { return add(static_cast<std::uint64_t>(static_cast<std::int64_t>(v))); }
  LookHash& add(const void* p) {
    return add(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)));
  }
  LookHash& add(std::string_view s) {
    add(static_cast<std::uint64_t>(s.size()));
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
      std::uint64_t w;
      std::memcpy(&w, s.data() + i, 8);
      add(w);
    }
    for (; i < s.size(); ++i) add(static_cast<std::uint64_t>(static_cast<unsigned char>(s[i])));
    return *this;
  }
  LookHash& add(const base::Point& p) { return add(p.x).add(p.y); }
  LookHash& add(const base::Rect& r) {
    return add(r.minX()).add(r.minY()).add(r.width()).add(r.height());
  }
  LookHash& add(const Color& c) { return add(c.r).add(c.g).add(c.b).add(c.a); }
  // Everything of a layer's own state that shows.
  LookHash& add(const LayerState& s) {
    add(s.position).add(s.bounds).add(s.anchorPoint);
    add(s.transform.translateX).add(s.transform.translateY).add(s.transform.scaleX);
    add(s.transform.scaleY).add(s.transform.rotation).add(s.opacity).add(s.hidden);
    add(s.zPosition).add(static_cast<const void*>(s.contents.surface()));
    add(static_cast<std::uint64_t>(s.contentsGravity)).add(s.backgroundColor).add(s.borderColor);
    add(s.borderWidth).add(s.cornerRadius).add(static_cast<std::uint64_t>(s.cornerCurve));
    add(s.masksToBounds).add(s.shadow.color).add(s.shadow.opacity).add(s.shadow.radius);
    add(s.shadow.offset.width).add(s.shadow.offset.height);
    for (const auto& f : s.filters) add(std::string_view(f.type)).add(f.inputRadius);
    return *this;
  }
  std::uint64_t value() const { return h_; }

 private:
  std::uint64_t h_ = 0xCBF29CE484222325ull;
};

}  // namespace ui
