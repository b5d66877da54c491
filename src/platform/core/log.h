#pragma once
// The engine log: information, warning and error lines to one replaceable sink.

#include <functional>
#include <string>
#include <string_view>

namespace emberfall {

enum class LogLevel { Info, Warning, Error };

/// "info", "warning" or "error".
const char* LogLevelName(LogLevel level);

/// Receives every log line. The default sink writes errors and warnings to stderr.
using LogSink = std::function<void(LogLevel, std::string_view)>;

/// Replaces the sink and returns the previous one. An empty sink drops every line.
LogSink SetLogSink(LogSink sink);

void LogInfo(std::string_view text);
void LogWarning(std::string_view text);
void LogError(std::string_view text);
void Log(LogLevel level, std::string_view text);

/// Event traces ("sound", "scene", "spawn", "anim") that the headless runner can switch on; a trace line
/// is an information line. Off by default.
void EnableTrace(std::string_view category);
bool TraceEnabled(std::string_view category);
/// Logs `text` at level info when `category` is switched on.
void Trace(std::string_view category, std::string_view text);

}  // namespace emberfall
