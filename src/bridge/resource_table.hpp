#pragma once

// Shell-side objects that a web view's pages refer to by number (a pending update, a downloaded
// package). Each web view has its own table, so a page can reach only what its own web view
// created; ids are drawn at random, so a page cannot walk the table by counting. A lookup names
// the kind it expects and finds nothing under an id of another kind.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include "platform/result.hpp"

namespace parvane::bridge {

using ResourceId = std::uint32_t;

class ResourceTable {
 public:
  template <class T>
  Result<ResourceId> add(std::shared_ptr<T> object) {
    return add_entry(std::type_index(typeid(T)), std::move(object));
  }

  // Null when `id` is unknown or holds another kind.
  template <class T>
  std::shared_ptr<T> get(ResourceId id) const {
    return std::static_pointer_cast<T>(find_entry(std::type_index(typeid(T)), id));
  }

  // Removes whatever `id` holds; false when it holds nothing.
  bool close(ResourceId id);
  std::size_t size() const;

 private:
  struct Entry {
    std::type_index kind;
    std::shared_ptr<void> object;
  };
  Result<ResourceId> add_entry(std::type_index kind, std::shared_ptr<void> object);
  std::shared_ptr<void> find_entry(std::type_index kind, ResourceId id) const;

  mutable std::mutex mutex_;
  std::unordered_map<ResourceId, Entry> entries_;
};

// The tables of all web views; a web view's table goes when the web view ends.
class ResourceTables {
 public:
  // Created on first use.
  std::shared_ptr<ResourceTable> of(std::string_view webview_label);
  void release_webview(std::string_view webview_label);

 private:
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<ResourceTable>, std::less<>> tables_;
};

// The page-visible error for an id that is unknown, stale or of another kind.
std::string invalid_resource_text(ResourceId id);

}  // namespace parvane::bridge
