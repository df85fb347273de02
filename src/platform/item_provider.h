#pragma once
// An item provider: what one dragged item can hand over, type by type, as
// Foundation's item providers do. Whoever makes it registers, for each type,
// a load handler that produces the data when asked and calls back once it
// has it (at once, or later from any thread). Whoever takes a drop asks for
// one type's data and hears the answer on the provider's own serial queue,
// never inside the call that asked: the work that asked has returned before
// any answer runs. A type the provider does not have, or a load that fails,
// answers with no data.
//
//   ItemProvider p;
//   p.registerData("public.file-url", "file:///Users/me/a.txt");
//   p.loadDataRepresentation("public.file-url", [](std::optional<std::string> data) {
//     // on the provider's queue
//   });
//
// Copies share one provider, as references to the Foundation object do. Its
// types are registered before it is handed on; after that it is only read,
// and loads may be asked from any thread. Its queue is made at the first load,
// so a provider nobody asks costs no thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ItemProvider {
 public:
  // The data of one type, or none (an error, or no such type).
  using Completion = std::function<void(std::optional<std::string> data)>;
  // Produces the data of its type and hands it to `done`, once.
  using LoadHandler = std::function<void(Completion done)>;

  ItemProvider();

  // registerDataRepresentation(forTypeIdentifier:visibility:loadHandler:).
  void registerDataRepresentation(std::string type, LoadHandler load);
  // The same with the data at hand: the load answers with it at once.
  void registerData(std::string type, std::string data);

  // The registered types, in the order of registration.
  std::vector<std::string> registeredTypeIdentifiers() const;
  // Whether a registered type conforms to `type` (is it, or is one of its
  // kinds: every type is a "public.item", a file URL is a "public.url").
  bool hasItemConformingToTypeIdentifier(std::string_view type) const;
  // loadDataRepresentation(for:completionHandler:): loads the first
  // registered type that conforms to `type`; `completion` runs on the
  // provider's queue.
  void loadDataRepresentation(const std::string& type, Completion completion) const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// Whether `type` is `parent` or one of its kinds, as far as drags need it.
bool typeConforms(std::string_view type, std::string_view parent);

}  // namespace platform
