/*
 * Skips the inside of each listed literal as the text is read; progress through the list lives in
 * the shared owner, so only one pass works.
 */
#include "update/json_stand_in_text.hpp"

#include <utility>

namespace parvane::update {

JsonStandInText::JsonStandInText(std::string_view text, std::vector<JsonStringLiteral> literals)
    : text_(text), literals_(std::move(literals)) {}

char JsonStandInText::Iterator::operator*() const {
  return owner_->text_[at_];
}

JsonStandInText::Iterator& JsonStandInText::Iterator::operator++() {
  JsonStandInText& owner = *owner_;
  owner.stand_in_just_read_ = false;
  if (owner.next_ < owner.literals_.size()) {
    const JsonStringLiteral& literal = owner.literals_[owner.next_];
    if (at_ == literal.begin) {
      // With begin 10 and end 5010, this goes from 10 to 5009, the closing quote.
      at_ = literal.end - 1;
      return *this;
    }
    if (at_ == literal.end - 1) {
      owner.stand_in_just_read_ = true;
      ++owner.next_;
    }
  }
  ++at_;
  return *this;
}

std::optional<JsonStringLiteral> JsonStandInText::just_read() const {
  if (!stand_in_just_read_) {
    return std::nullopt;
  }
  // The flag is set only as next_ advances, so next_ is at least 1.
  return literals_[next_ - 1];
}

}  // namespace parvane::update
