/*
 * Sends each log line through one replaceable callable, and keeps the set of trace categories that
 * are switched on. A trace in an enabled category becomes an info line, so it reaches a custom
 * sink but is dropped by the default one.
 */
#include "platform/core/log.h"

#include <cstdio>
#include <set>
#include <string>
#include <utility>

namespace emberfall {
namespace {

void DefaultSink(LogLevel level, std::string_view text) {
  if (level == LogLevel::Info) return;
  // The precision argument bounds the read, since a string_view need not end in a zero byte.
  std::fprintf(stderr, "%s %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
}

std::set<std::string, std::less<>>& Traces() {
  static std::set<std::string, std::less<>> traces;
  return traces;
}

LogSink& Sink() {
  static LogSink sink = DefaultSink;
  return sink;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "info";
}

LogSink SetLogSink(LogSink sink) { return std::exchange(Sink(), std::move(sink)); }

void Log(LogLevel level, std::string_view text) {
  // Calling an empty std::function throws, so an empty sink is tested for first.
  if (Sink()) Sink()(level, text);
}
void EnableTrace(std::string_view category) { Traces().emplace(category); }
bool TraceEnabled(std::string_view category) { return Traces().count(category) > 0; }
void Trace(std::string_view category, std::string_view text) {
  if (TraceEnabled(category)) LogInfo(text);
}

void LogInfo(std::string_view text) { Log(LogLevel::Info, text); }
void LogWarning(std::string_view text) { Log(LogLevel::Warning, text); }
void LogError(std::string_view text) { Log(LogLevel::Error, text); }

}  // namespace emberfall
