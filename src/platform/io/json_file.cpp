#include "platform/io/json_file.h"

#include <fstream>
#include <sstream>

namespace emberfall {
namespace {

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

}  // namespace

std::optional<nlohmann::json> ParseJson(std::string_view text, const std::string& origin,
                                        std::string* error) {
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    // e.byte counts the characters read up to and including the one at fault.
    std::string what = e.what();
    if (auto p = what.find("syntax error"); p != std::string::npos) what = what.substr(p);
    SetError(error, origin + ": " + LineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0) + ": " + what);
    return std::nullopt;
  }
}

std::optional<nlohmann::json> ReadJsonFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    SetError(error, path + ": cannot open the file");
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  return ParseJson(text.str(), path, error);
}

}  // namespace emberfall
