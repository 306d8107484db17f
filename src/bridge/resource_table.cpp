/*
 * Keeps shared objects under random numeric ids, in one table per web view label. Objects are
 * stored with their type erased beside a type tag, which a lookup must match before the pointer is
 * cast back. Each table has its own mutex, separate from the one guarding the map of tables.
 */
#include "bridge/resource_table.hpp"

#include <array>
#include <cstring>

#include "platform/os.hpp"

namespace parvane::bridge {

std::string invalid_resource_text(ResourceId id) {
  return "The resource id " + std::to_string(id) + " is invalid.";
}

Result<ResourceId> ResourceTable::add_entry(std::type_index kind, std::shared_ptr<void> object) {
  const std::lock_guard lock(mutex_);
  // Draws again when the id is taken, so an existing entry is never replaced. `object` is copied,
  // not moved, so that it survives a failed attempt.
  for (;;) {
    std::array<std::uint8_t, sizeof(ResourceId)> bytes{};
    PARVANE_TRY(os::fill_random(bytes));
    ResourceId id = 0;
    std::memcpy(&id, bytes.data(), sizeof id);
    if (entries_.try_emplace(id, Entry{kind, object}).second) {
      return id;
    }
  }
}

std::shared_ptr<void> ResourceTable::find_entry(std::type_index kind, ResourceId id) const {
  const std::lock_guard lock(mutex_);
  const auto found = entries_.find(id);
  if (found == entries_.end() || found->second.kind != kind) {
    return nullptr;
  }
  return found->second.object;
}

bool ResourceTable::close(ResourceId id) {
  const std::lock_guard lock(mutex_);
  return entries_.erase(id) > 0;
}

std::size_t ResourceTable::size() const {
  const std::lock_guard lock(mutex_);
  return entries_.size();
}

std::shared_ptr<ResourceTable> ResourceTables::of(std::string_view webview_label) {
  const std::lock_guard lock(mutex_);
  auto found = tables_.find(webview_label);
  if (found == tables_.end()) {
    found = tables_.emplace(std::string(webview_label), std::make_shared<ResourceTable>()).first;
  }
  return found->second;
}

// Anyone still holding the table's shared pointer keeps it alive; a later of() with this label
// starts an empty one.
void ResourceTables::release_webview(std::string_view webview_label) {
  const std::lock_guard lock(mutex_);
  if (const auto found = tables_.find(webview_label); found != tables_.end()) {
    tables_.erase(found);
  }
}

}  // namespace parvane::bridge
