#pragma once

// libcurl, loaded the first time something needs it. Linked into the executable, it would be
// loaded with some thirty libraries of its own (TLS, Kerberos, LDAP, SSH, IDN) and their
// constructors before main() runs: several milliseconds on every start, before the server can be
// started, for a library that most starts never use.

#include <curl/curl.h>

#include "platform/result.hpp"

namespace parvane {

// The entry points of libcurl that the shell calls.
struct CurlLibrary {
  decltype(&::curl_global_init) global_init;
  decltype(&::curl_free) free;
  decltype(&::curl_url) url;
  decltype(&::curl_url_cleanup) url_cleanup;
  decltype(&::curl_url_set) url_set;
  decltype(&::curl_url_get) url_get;
  decltype(&::curl_url_strerror) url_strerror;
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_perform) easy_perform;
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
};

// Loads libcurl on the first call (from any thread) and returns it for the rest of the process;
// "cannot load libcurl: <why>" when it is missing or lacks an entry point.
Result<const CurlLibrary*> curl_library();

}  // namespace parvane
