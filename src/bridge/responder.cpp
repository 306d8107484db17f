/*
 * Brings a command's outcome to its sink at most once. A non-empty `sink_` means an answer is
 * still owed; answering, being assigned over and being destroyed all settle it through `finish`.
 */
#include "bridge/responder.hpp"

namespace parvane::bridge {

std::string unanswered_command_text(std::string_view command) {
  return "command " + std::string(command) + " ended without an answer";
}

Responder& Responder::operator=(Responder&& other) noexcept {
  if (this != &other) {
    if (sink_) {
      finish({.ok = false, .value = Json(unanswered_command_text(command_))});
    }
    command_ = std::move(other.command_);
    sink_ = std::move(other.sink_);
    // A moved-from `std::function` may still hold something, and `other` would then answer again
    // when destroyed.
    other.sink_ = nullptr;
  }
  return *this;
}

Responder::~Responder() {
  if (sink_) {
    finish({.ok = false, .value = Json(unanswered_command_text(command_))});
  }
}

void Responder::resolve(Reply value) && {
  finish({.ok = true, .value = std::move(value)});
}

void Responder::reject(Json error) && {
  finish({.ok = false, .value = std::move(error)});
}

void Responder::answer(Result<Reply> result) && {
  if (result) {
    std::move(*this).resolve(std::move(result).value());
  } else {
    std::move(*this).reject(result.error());
  }
}

void Responder::finish(CommandOutcome outcome) {
  Sink sink = std::move(sink_);
  // Cleared before the call, so that anything the sink sets off finds this responder already
  // answered.
  sink_ = nullptr;
  if (sink) {
    sink(std::move(outcome));
  }
}

}  // namespace parvane::bridge
