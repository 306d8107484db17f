#pragma once

// Errors are values: an operation returns a Result<T>, which holds either its value or an Error.

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace parvane {

// A display text plus the chain of underlying causes, outermost first. Dialogs show message()
// alone; logs show full_text().
class Error {
 public:
  explicit Error(std::string message) : message_(std::move(message)) {}
  Error(std::string message, std::vector<std::string> causes)
      : message_(std::move(message)), causes_(std::move(causes)) {}

  const std::string& message() const { return message_; }
  const std::vector<std::string>& causes() const { return causes_; }

  // Returns a copy whose cause chain ends with `cause` and its own causes.
  Error caused_by(const Error& cause) const {
    Error copy = *this;
    copy.causes_.push_back(cause.message_);
    copy.causes_.insert(copy.causes_.end(), cause.causes_.begin(), cause.causes_.end());
    return copy;
  }

  // The message, then ": " and each cause's message in order.
  std::string full_text() const {
    std::string text = message_;
    for (const std::string& cause : causes_) {
      text += ": ";
      text += cause;
    }
    return text;
  }

  friend bool operator==(const Error&, const Error&) = default;

 private:
  std::string message_;
  std::vector<std::string> causes_;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const Error& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)) {}

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Error& error() const { return *error_; }

 private:
  std::optional<Error> error_;
};

}  // namespace parvane

// Early return for Result, so that a sequence of fallible steps reads top to bottom:
//   PARVANE_TRY(check(input));                       // returns the error, if any
//   PARVANE_TRY_ASSIGN(const Key key, parse(input));  // declares `key` from the value
// Both may only be used in a function that returns a Result.
#define PARVANE_TRY_CONCAT_INNER(a, b) a##b
#define PARVANE_TRY_CONCAT(a, b) PARVANE_TRY_CONCAT_INNER(a, b)
#define PARVANE_TRY(expression)                                        \
  if (auto&& parvane_try_result = (expression); !parvane_try_result) { \
    return parvane_try_result.error();                                 \
  }
#define PARVANE_TRY_ASSIGN(declaration, expression)                                       \
  PARVANE_TRY_ASSIGN_IMPL(PARVANE_TRY_CONCAT(parvane_try_result_, __LINE__), declaration, \
                          expression)
#define PARVANE_TRY_ASSIGN_IMPL(result, declaration, expression) \
  auto result = (expression);                                    \
  if (!result) {                                                 \
    return result.error();                                       \
  }                                                              \
  declaration = std::move(result).value()
