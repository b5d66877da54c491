#include "platform/io/json_file.h"

#include <exception>

#include "platform/io/read_file.h"

namespace emberfall {
namespace {

using nlohmann::json;

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

/// "line L, column C" of the character at byte `offset` (0-based) of `text`.
std::string LineAndColumn(std::string_view text, size_t offset) {
  size_t line = 1, col = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n')
      ++line, col = 1;
    else
      ++col;
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

/// The offset of the bracket that opens one level more than `max_depth`, or npos. Brackets
/// inside strings do not count.
size_t TooDeepAt(std::string_view text, int max_depth) {
  int depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > max_depth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string_view::npos;
}

/// Builds the document as the library's own reader does, but keeps where an error happened:
/// the library's exceptions for a number too large (1e400) carry no position.
class Reader {
 public:
  explicit Reader(json& out) : dom_(out, false) {}

  bool null() { return dom_.null(); }
  bool boolean(bool v) { return dom_.boolean(v); }
  bool number_integer(json::number_integer_t v) { return dom_.number_integer(v); }
  bool number_unsigned(json::number_unsigned_t v) { return dom_.number_unsigned(v); }
  bool number_float(json::number_float_t v, const json::string_t& s) { return dom_.number_float(v, s); }
  bool string(json::string_t& v) { return dom_.string(v); }
  bool binary(json::binary_t& v) { return dom_.binary(v); }
  bool start_object(std::size_t n) { return dom_.start_object(n); }
  bool key(json::string_t& v) { return dom_.key(v); }
  bool end_object() { return dom_.end_object(); }
  bool start_array(std::size_t n) { return dom_.start_array(n); }
  bool end_array() { return dom_.end_array(); }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
    position_ = position;
    what_ = e.what();
    return false;
  }

  size_t position() const { return position_; }
  /// The library's message without its "[json.exception...]" prefix.
  std::string what() const {
    if (auto p = what_.find("syntax error"); p != std::string::npos) return what_.substr(p);
    if (auto p = what_.find("] "); p != std::string::npos) return what_.substr(p + 2);
    return what_;
  }

 private:
  nlohmann::detail::json_sax_dom_parser<json> dom_;
  size_t position_ = 0;
  std::string what_;
};

}  // namespace

std::optional<json> ParseJson(std::string_view text, const std::string& origin, std::string* error) {
  if (const size_t at = TooDeepAt(text, kMaxJsonDepth); at != std::string_view::npos) {
    SetError(error, origin + ": " + LineAndColumn(text, at) + ": nested more than " +
                        std::to_string(kMaxJsonDepth) + " lists and objects deep");
    return std::nullopt;
  }
  try {
    json out;
    Reader reader(out);
    if (!json::sax_parse(text, &reader)) {
      // The position counts the characters read up to and including the one at fault.
      const size_t p = reader.position();
      SetError(error, origin + ": " + LineAndColumn(text, p > 0 ? p - 1 : 0) + ": " + reader.what());
      return std::nullopt;
    }
    return out;
  } catch (const std::exception& e) {
    SetError(error, origin + ": cannot read the JSON: " + e.what());
  } catch (...) {
    SetError(error, origin + ": cannot read the JSON");
  }
  return std::nullopt;
}

std::optional<json> ReadJsonFile(const std::string& path, std::string* error) {
  std::optional<std::string> text = ReadDataFile(path, error);
  if (!text) return std::nullopt;
  return ParseJson(*text, path, error);
}

}  // namespace emberfall
