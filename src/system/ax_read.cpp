/*
 * Reads single attributes of Accessibility elements into typed optionals. Every reader goes
 * through `detail::timedCopy`, directly or by way of the header's `axAttribute` template, so the
 * copy is timed and recorded before its type is looked at. An empty result can mean a failed copy
 * or a value of another kind, and callers cannot tell the two apart.
 */
#include "system/ax_read.h"

namespace strandle {

namespace detail {

std::optional<platform::AXValue> timedCopy(const std::string& attribute,
                                           const platform::AXElement& element) {
  const double start = base::mediaTime();
  auto result =
      platform::Platform::current().accessibility().copyAttributeValue(element, attribute);
  // Failed reads count too: a hung app costs its full time-out.
  Diagnostics::recordAXCall(element, start);
  if (!result.ok()) return std::nullopt;
  return std::move(result.value);
}

}  // namespace detail

std::optional<std::vector<platform::AXElement>> axElementsAttribute(
    const std::string& attribute, const platform::AXElement& element) {
  auto value = detail::timedCopy(attribute, element);
  if (!value) return std::nullopt;
  return value->elementArray();
}

std::optional<std::string> axStringAttribute(const std::string& attribute,
                                             const platform::AXElement& element) {
  return axAttribute<std::string>(attribute, element);
}

std::optional<bool> axBoolAttribute(const std::string& attribute,
                                    const platform::AXElement& element) {
  auto value = detail::timedCopy(attribute, element);
  if (!value) return std::nullopt;
  const auto& v = value->storage();
  // A stored bool is taken as it is. Numbers pass only when they are exactly 0 or 1: integer 1
  // gives true and 0.0 gives false, while 2 and 0.5 fall through to nothing.
  if (const bool* b = std::get_if<bool>(&v)) return *b;
  if (const std::int64_t* i = std::get_if<std::int64_t>(&v)) {
    if (*i == 0 || *i == 1) return *i == 1;
  }
  if (const double* d = std::get_if<double>(&v)) {
    if (*d == 0.0 || *d == 1.0) return *d == 1.0;
  }
  return std::nullopt;
}

std::optional<platform::AXElement> axElementAttribute(const std::string& attribute,
                                                      const platform::AXElement& element) {
  return axAttribute<platform::AXElement>(attribute, element);
}

std::optional<platform::AXValue> axValueAttribute(const std::string& attribute,
                                                  const platform::AXElement& element) {
  auto value = detail::timedCopy(attribute, element);
  if (!value) return std::nullopt;
  const auto& v = value->storage();
  // The value is handed back still wrapped, so the caller has to unwrap the kind it wants and cope
  // with getting another of the three.
  if (std::holds_alternative<base::Point>(v) || std::holds_alternative<base::Size>(v) ||
      std::holds_alternative<base::Rect>(v))
    return value;
  return std::nullopt;
}

}  // namespace strandle
