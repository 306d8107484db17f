#pragma once

// Managed state: one value per type, reached by its type from anywhere that has the application.

#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "platform/panic.hpp"
#include "platform/type_name.hpp"

namespace parvane::framework {

// One value per type, alive as long as the application.
class StateRegistry {
 public:
  template <class T>
  void manage(std::shared_ptr<T> value) {
    if (!values_.emplace(std::type_index(typeid(T)), std::move(value)).second) {
      panic("state for type `" + std::string(type_name<T>()) + "` is already managed");
    }
  }

  template <class T>
  T& get() const {
    const auto found = values_.find(std::type_index(typeid(T)));
    if (found == values_.end()) {
      panic("state not managed for type `" + std::string(type_name<T>()) +
            "`; call manage() before using it");
    }
    return *static_cast<T*>(found->second.get());
  }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};

}  // namespace parvane::framework
