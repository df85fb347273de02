/*
 * Probes the platform step by step for the filter class, an instance and its type method, and
 * returns no filter as soon as one is absent.
 */
#include "flights/blur_filter.h"

#include "platform/platform.h"
#include "platform/private_functions.h"

namespace strandle {

std::optional<ui::Filter> blurFilter(double radius) {
  if (!platform::Platform::isInstalled()) return std::nullopt;
  const auto cls = platform::Platform::current().symbols().lookupClass(platform::sym::kFilterClass);
  if (!cls || !cls->alloc) return std::nullopt;
  const std::shared_ptr<platform::RuntimeObject> filterClass = cls->alloc();
  if (!filterClass) return std::nullopt;
  const auto withType =
      filterClass->method<platform::FilterWithType>(platform::sym::kFilterWithTypeSelector);
  // The probe's filter is tested and dropped; the one returned is built separately below.
  if (!withType || !(*withType)("gaussianBlur")) return std::nullopt;
  // Named "blur", with the given input radius.
  return ui::blurFilter(radius);
}

}  // namespace strandle
