#pragma once

// How a command handler answers: once, from any thread, at any time. Move-only, so that a
// second answer cannot be written. A responder destroyed without an answer answers with an
// error itself: a page whose promise never settles is worse than one that hears of a fault.

#include <functional>
#include <string>
#include <utility>

#include "bridge/reply.hpp"
#include "platform/result.hpp"

namespace parvane::bridge {

class Responder {
 public:
  using Sink = std::function<void(CommandOutcome)>;
  Responder(std::string command, Sink sink)
      : command_(std::move(command)), sink_(std::move(sink)) {}
  Responder(Responder&& other) noexcept
      : command_(std::move(other.command_)), sink_(std::exchange(other.sink_, nullptr)) {}
  Responder& operator=(Responder&& other) noexcept;
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;
  ~Responder();

  void resolve(Reply value) &&;
  // `error` is the page-visible error value; a text becomes a JSON string.
  void reject(Json error) &&;
  void reject(const Error& error) && { std::move(*this).reject(Json(error.message())); }
  void answer(Result<Reply> result) &&;

 private:
  void finish(CommandOutcome outcome);

  std::string command_;
  Sink sink_;
};

// The error value of a responder that was destroyed without an answer.
std::string unanswered_command_text(std::string_view command);

}  // namespace parvane::bridge
