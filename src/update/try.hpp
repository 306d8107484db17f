#pragma once

// Early return on an error, so that a sequence of fallible steps reads top to bottom.

#include "platform/result.hpp"

// Evaluates `expression` (a Result<T>); on error returns its Error, else assigns the value to
// `target`.
#define PARVANE_TRY_ASSIGN(target, expression)      \
  do {                                              \
    auto parvane_try_result = (expression);         \
    if (!parvane_try_result) {                      \
      return parvane_try_result.error();            \
    }                                               \
    target = std::move(parvane_try_result).value(); \
  } while (false)

// Evaluates `expression` (any Result) and returns its Error if it failed; a value is dropped.
#define PARVANE_TRY(expression)             \
  do {                                      \
    auto parvane_try_result = (expression); \
    if (!parvane_try_result) {              \
      return parvane_try_result.error();    \
    }                                       \
  } while (false)
