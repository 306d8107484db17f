/*
 * Lets through documents not at http(s) and the application's own pages, then refuses commands
 * missing from the open list.
 */
#include "framework/early_refusal.hpp"

#include <algorithm>

namespace parvane::framework {

bool refused_before_sending(const EarlyRefusalRules& rules, std::string_view document_url,
                            std::string_view command) {
  if (!document_url.starts_with("http://") && !document_url.starts_with("https://")) {
    return false;
  }
  if (is_app_origin(document_url, rules.app_origin)) {
    return false;
  }
  // The binary search relies on `open_to_remote` being sorted; out of order, a listed command
  // could be missed and refused.
  return !std::binary_search(rules.open_to_remote.begin(), rules.open_to_remote.end(), command);
}

}  // namespace parvane::framework
