#pragma once
// Reading authored JSON files (scenes, templates, records, the scene index, the physics settings).
// Every error is one line that starts with the file and, for text that is not JSON, gives the
// line and column of the fault.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace emberfall {

/// Lists and objects nested deeper than this are refused (the shipped files nest a dozen deep):
/// the readers of a document walk it recursively.
inline constexpr int kMaxJsonDepth = 100;

/// The JSON document in the file at `path`, read through ReadDataFile (regular files of a sane
/// size only). On failure nullopt, and *error (when given) is set to one line: ReadDataFile's,
/// or "PATH: line L, column C: syntax error ..." (also for a number too large, a nesting too deep).
std::optional<nlohmann::json> ReadJsonFile(const std::string& path, std::string* error);

/// The JSON document in `text`, read from `origin` (a path, for the error line). Never throws.
/// On failure nullopt, and *error (when given) is set to "ORIGIN: line L, column C: ...".
std::optional<nlohmann::json> ParseJson(std::string_view text, const std::string& origin, std::string* error);

}  // namespace emberfall
