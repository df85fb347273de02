/*
 * Keeps the registered loads in one list shared by a provider's copies and answers requests
 * through one serial queue. A request picks the first conforming load, runs it on that queue and
 * posts its answer there as a further block. Only the queue's creation is locked; the list is not,
 * so registering must be over before other threads ask.
 */
#include "platform/item_provider.h"

#include <algorithm>
#include <utility>

#include "base/dispatch.h"
#include "base/lock.h"
#include "platform/pasteboards.h"

namespace platform {

namespace {

constexpr std::string_view kItem = "public.item";

}  // namespace

bool typeConforms(std::string_view type, std::string_view parent) {
  return type == parent || parent == kItem || (type == pbtype::kFileURL && parent == pbtype::kURL);
}

struct ItemProvider::State {
  std::vector<std::pair<std::string, LoadHandler>> loads;
  base::Locked<std::optional<base::DispatchQueue>> queue;
};

ItemProvider::ItemProvider() : state_(std::make_shared<State>()) {}

void ItemProvider::registerDataRepresentation(std::string type, LoadHandler load) {
  state_->loads.emplace_back(std::move(type), std::move(load));
}

void ItemProvider::registerData(std::string type, std::string data) {
  // The handler keeps the data and passes on a copy, so the same type can be loaded repeatedly.
  registerDataRepresentation(std::move(type),
                             [data = std::move(data)](Completion done) { done(data); });
}

std::vector<std::string> ItemProvider::registeredTypeIdentifiers() const {
  std::vector<std::string> types;
  for (const auto& [type, load] : state_->loads) types.push_back(type);
  return types;
}

bool ItemProvider::hasItemConformingToTypeIdentifier(std::string_view type) const {
  return std::any_of(state_->loads.begin(), state_->loads.end(),
                     [&](const auto& load) { return typeConforms(load.first, type); });
}

void ItemProvider::loadDataRepresentation(const std::string& type, Completion completion) const {
  // The queue is copied out, so the lock is not held while a load runs.
  const base::DispatchQueue queue = state_->queue.withLock([](auto& q) {
    if (!q) q.emplace("com.apple.item-provider", base::QoS::userInitiated);
    return *q;
  });
  // Registration order decides: with a file URL registered before a plain URL, asking for the URL
  // type loads the file URL.
  const auto found = std::find_if(state_->loads.begin(), state_->loads.end(),
                                  [&](const auto& load) { return typeConforms(load.first, type); });
  if (found == state_->loads.end()) {
    queue.async([completion = std::move(completion)] { completion(std::nullopt); });
    return;
  }
  // The load runs on the provider's queue, and its answer, from wherever it
  // comes, is handed on there too.
  queue.async([load = found->second, completion = std::move(completion), queue] {
    // The load may answer after this block has returned, so its callback holds its own copies of
    // the queue and completion.
    load([completion, queue](std::optional<std::string> data) {
      queue.async([completion, data = std::move(data)] { completion(data); });
    });
  });
}

}  // namespace platform
