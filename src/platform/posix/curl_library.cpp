#include "platform/curl_library.hpp"

#include <dlfcn.h>

#include <string>

namespace parvane {
namespace {

// The library's ABI name: version 4 since curl 7.16, through every release of curl 8.
constexpr const char* kCurlLibraryFile = "libcurl.so.4";

Error cannot_load(const char* why) {
  return Error(std::string("cannot load libcurl: ") + (why != nullptr ? why : "unknown error"));
}

template <class Function>
bool bind(void* handle, const char* name, Function& target) {
  void* symbol = dlsym(handle, name);
  target = reinterpret_cast<Function>(symbol);
  return symbol != nullptr;
}

Result<const CurlLibrary*> load() {
  // Never closed: the process keeps using it, and libcurl cannot be unloaded once initialised.
  void* handle = dlopen(kCurlLibraryFile, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    return cannot_load(dlerror());
  }
  static CurlLibrary library{};
  const bool complete = bind(handle, "curl_global_init", library.global_init) &&
                        bind(handle, "curl_free", library.free) &&
                        bind(handle, "curl_url", library.url) &&
                        bind(handle, "curl_url_cleanup", library.url_cleanup) &&
                        bind(handle, "curl_url_set", library.url_set) &&
                        bind(handle, "curl_url_get", library.url_get) &&
                        bind(handle, "curl_url_strerror", library.url_strerror) &&
                        bind(handle, "curl_easy_init", library.easy_init) &&
                        bind(handle, "curl_easy_cleanup", library.easy_cleanup) &&
                        bind(handle, "curl_easy_setopt", library.easy_setopt) &&
                        bind(handle, "curl_easy_getinfo", library.easy_getinfo) &&
                        bind(handle, "curl_easy_perform", library.easy_perform) &&
                        bind(handle, "curl_easy_strerror", library.easy_strerror) &&
                        bind(handle, "curl_slist_append", library.slist_append) &&
                        bind(handle, "curl_slist_free_all", library.slist_free_all);
  if (!complete) {
    return cannot_load(dlerror());
  }
  // Before any other call and once per process, as libcurl requires: curl_library() runs this
  // function once, whichever thread comes first.
  library.global_init(CURL_GLOBAL_DEFAULT);
  return &library;
}

}  // namespace

Result<const CurlLibrary*> curl_library() {
  static const Result<const CurlLibrary*> loaded = load();
  return loaded;
}

}  // namespace parvane
