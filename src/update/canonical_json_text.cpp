#include "update/canonical_json_text.hpp"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

#include "update/json_stand_in_text.hpp"
#include "update/long_json_strings.hpp"

namespace parvane::update {
namespace {

using Json = nlohmann::ordered_json;

// The JSON library's own writer, appending to `out`, with the bridge's settings: numbers are
// written exactly as the bridge would write them.
class ScalarWriter {
 public:
  explicit ScalarWriter(std::string& out)
      : writer_(nlohmann::detail::output_adapter<char>(out), ' ',
                nlohmann::detail::error_handler_t::replace) {}
  void write(const Json& value) { writer_.dump(value, false, false, 0); }

 private:
  nlohmann::detail::serializer<Json> writer_;
};

// Writes the parser's events as text. A key seen twice in one object would need the value
// built (its last value stands in its first place), so the writer only notes that it happened,
// by a hash of each key; the caller then writes the value the slow way.
class CanonicalWriter : public JsonEventTypes {
 public:
  CanonicalWriter(std::string& out, const JsonStandInText& stand_ins)
      : out_(out), scalars_(out), stand_ins_(stand_ins) {}

  bool null() { return scalar(nullptr); }
  bool boolean(bool value) { return scalar(value); }
  bool number_integer(number_integer_t value) { return scalar(value); }
  bool number_unsigned(number_unsigned_t value) { return scalar(value); }
  bool number_float(number_float_t value, const string_t&) { return scalar(value); }
  bool string(string_t& value) {
    separate();
    // A long one is written from the text, never decoded: its value could be as long as it.
    if (const std::optional<JsonStringLiteral> stand_in = stand_ins_.just_read()) {
      append_json_string(stand_ins_.text(), *stand_in, out_);
    } else {
      append_json_string(value, out_);
    }
    return true;
  }
  bool binary(binary_t&) { return false; }  // JSON text holds none

  bool start_object(std::size_t) { return open('{'); }
  bool start_array(std::size_t) { return open('['); }
  bool end_object() { return close('}'); }
  bool end_array() { return close(']'); }

  bool key(string_t& key) {
    separate();
    const std::optional<JsonStringLiteral> stand_in = stand_ins_.just_read();
    const std::string name =
        stand_in ? decode_json_string(stand_ins_.text(), *stand_in) : std::move(key);
    open_.back().key_hashes.push_back(std::hash<std::string>{}(name));
    append_json_string(name, out_);
    out_ += ':';
    after_key_ = true;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

  bool key_repeated() const { return key_repeated_; }

 private:
  struct Open {
    bool first = true;
    std::vector<std::size_t> key_hashes;  // objects only
  };

  // The comma before a member or element that is not its container's first.
  void separate() {
    if (after_key_) {
      after_key_ = false;
      return;
    }
    if (!open_.empty()) {
      if (!open_.back().first) {
        out_ += ',';
      }
      open_.back().first = false;
    }
  }

  bool scalar(Json value) {
    separate();
    scalars_.write(value);
    return true;
  }

  bool open(char bracket) {
    separate();
    out_ += bracket;
    open_.emplace_back();
    return true;
  }

  bool close(char bracket) {
    std::vector<std::size_t>& hashes = open_.back().key_hashes;
    std::ranges::sort(hashes);
    if (std::ranges::adjacent_find(hashes) != hashes.end()) {
      key_repeated_ = true;
      return false;  // the rest is written the slow way
    }
    open_.pop_back();
    out_ += bracket;
    return true;
  }

  std::string& out_;
  ScalarWriter scalars_;
  const JsonStandInText& stand_ins_;
  std::vector<Open> open_;
  bool after_key_ = false;
  bool key_repeated_ = false;
};

}  // namespace

void append_canonical_json_text(std::string_view text, std::string& out) {
  const std::size_t start = out.size();
  JsonStandInText stand_ins(text, find_long_json_strings(text));
  CanonicalWriter writer(out, stand_ins);
  if (Json::sax_parse(stand_ins.begin(), stand_ins.end(), &writer)) {
    return;
  }
  // A repeated key (two keys of one hash are taken for one): the value is built, and written.
  out.resize(start);
  ScalarWriter(out).write(Json::parse(text));
}

}  // namespace parvane::update
