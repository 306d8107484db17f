// On Windows libcurl is linked statically (there is no system libcurl to load, and a static
// library costs nothing at start-up): its entry points are bound directly.
#include "platform/curl_library.hpp"

namespace parvane {

Result<const CurlLibrary*> curl_library() {
  static const CurlLibrary* const library = [] {
    static const CurlLibrary bound{
        .global_init = &::curl_global_init,
        .free = &::curl_free,
        .url = &::curl_url,
        .url_cleanup = &::curl_url_cleanup,
        .url_set = &::curl_url_set,
        .url_get = &::curl_url_get,
        .url_strerror = &::curl_url_strerror,
        .easy_init = &::curl_easy_init,
        .easy_cleanup = &::curl_easy_cleanup,
        .easy_setopt = &::curl_easy_setopt,
        .easy_getinfo = &::curl_easy_getinfo,
        .easy_perform = &::curl_easy_perform,
        .easy_strerror = &::curl_easy_strerror,
        .slist_append = &::curl_slist_append,
        .slist_free_all = &::curl_slist_free_all,
    };
    bound.global_init(CURL_GLOBAL_DEFAULT);
    return &bound;
  }();
  return library;
}

}  // namespace parvane
