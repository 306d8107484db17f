#pragma once

#include <string_view>

namespace parvane {

// The name of T as the compiler spells it, for messages about managed state.
template <class T>
constexpr std::string_view type_name() {
  std::string_view name = __PRETTY_FUNCTION__;
  // GCC and Clang both write "... [with T = Name; ...]" or "... [T = Name]".
  const std::size_t start = name.find("T = ") + 4;
  const std::size_t end = name.find_first_of(";]", start);
  return name.substr(start, end - start);
}

}  // namespace parvane
