#pragma once

// Ownership of GLib references. The C libraries hand out references that the receiver must give
// back exactly once; holding them in a type makes that automatic on every path, errors and
// fatal errors included.

#include <glib-object.h>

#include <utility>

namespace parvane::framework::gtk {

// Owns one reference to `T`, released with `Release` (g_object_unref, g_bytes_unref, ...).
template <class T, auto Release>
class GRef {
 public:
  GRef() = default;
  GRef(const GRef&) = delete;
  GRef& operator=(const GRef&) = delete;
  GRef(GRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GRef& operator=(GRef&& other) noexcept {
    if (this != &other) {
      reset();
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }
  ~GRef() { reset(); }

  // Takes over a reference the caller owns (the "transfer full" result of a constructor or
  // getter).
  static GRef adopt(T* object) {
    GRef owned;
    owned.object_ = object;
    return owned;
  }

  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

  void reset() {
    if (T* object = std::exchange(object_, nullptr)) {
      Release(object);
    }
  }

 private:
  T* object_ = nullptr;
};

template <class T>
using GObjectRef = GRef<T, g_object_unref>;

}  // namespace parvane::framework::gtk
