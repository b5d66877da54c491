#pragma once
// Reading authored JSON files (scenes, templates, records, the scene index, the physics settings).
// Every error is one line that starts with the file and, for text that is not JSON, gives the
// line and column of the fault.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace emberfall {

/// The JSON document in the file at `path`. On failure nullopt, and *error (when given) is set to
/// "PATH: cannot open the file" or "PATH: line L, column C: syntax error ...".
std::optional<nlohmann::json> ReadJsonFile(const std::string& path, std::string* error);

/// The JSON document in `text`, read from `origin` (a path, for the error line). On failure
/// nullopt, and *error (when given) is set to "ORIGIN: line L, column C: ...".
std::optional<nlohmann::json> ParseJson(std::string_view text, const std::string& origin, std::string* error);

}  // namespace emberfall
