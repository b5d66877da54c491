#pragma once
// Test support for the engine tests, on the engine alone: a behaviour that writes every hook it
// receives into one shared log ("Name.hook", Name being its scene object's name) and runs
// per-test actions from its hooks, a throw-away data folder for scene, template and record
// files, and a log capture.

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/type_registry.h"
#include "platform/core/world.h"
#include "platform/data/record.h"
#include "support/engine_types.h"

namespace emberfall::test {

/// An asset record for reference fields.
struct ProbeRecord : Record {
  int damage = 0;
  void Fields(FieldList& f) override { f.Add("damage", damage); }
};

class Probe : public Behaviour {
 public:
  using Action = std::function<void(Probe&)>;

  /// Every hook received since the last Reset, in order.
  static std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
  }
  /// Actions by "Name.hook", run after the hook is logged; set before the object exists.
  static std::map<std::string, Action>& Actions() {
    static std::map<std::string, Action> actions;
    return actions;
  }
  /// An empty action removes the one set before.
  static void On(const std::string& name_hook, Action action) {
    if (action)
      Actions()[name_hook] = std::move(action);
    else
      Actions().erase(name_hook);
  }
  static void Reset() {
    Log().clear();
    Actions().clear();
  }
  /// Appends a line of the test's own to the log (a sequence step, a call).
  void Note(const std::string& what) { Log().push_back(game_object().name() + "." + what); }

  int value = 0;
  float speed = 0;
  float radius = 0;  // declared with a range
  std::string text;
  Handle<GameObject> target;
  Handle<Probe> peer;
  std::vector<Handle<GameObject>> targets;
  ProbeRecord* record = nullptr;
  int physics_ticks = 0;
  float last_physics_delta = 0;

  void Fields(FieldList& f) override {
    f.Add("value", value);
    f.Add("speed", speed);
    f.Add("radius", radius, kDistanceRange);
    f.Add("text", text);
    f.Add("target", target);
    f.Add("peer", peer);
    f.Add("targets", targets);
    f.Add("record", record);
  }
  const std::string* DisplayText() const override { return text.empty() ? nullptr : &text; }

  void OnCreate() override { Hook("create"); }
  void OnStart() override { Hook("start"); }
  void OnPhysics() override {
    ++physics_ticks;
    last_physics_delta = world().clock().delta;
    Hook("physics");
  }
  void OnFrame() override { Hook("frame"); }
  void OnLateFrame() override { Hook("late"); }
  void OnDestroyed() override { Hook("destroyed"); }
  void OnEnable() override { Hook("enable"); }
  void OnDisable() override { Hook("disable"); }

 private:
  void Hook(const char* hook) {
    const std::string key = game_object().name() + "." + hook;
    Log().push_back(key);
    auto it = Actions().find(key);
    if (it != Actions().end()) {
      Action action = it->second;  // the action may replace itself
      action(*this);
    }
  }
};

/// Registers the engine's types and the probe types (once per process).
inline void RegisterProbeTypes() {
  static const bool done = [] {
    RegisterEngineTypes();
    TypeRegistry::Get().Register<Probe>("Probe");
    TypeRegistry::Get().RegisterRecord<ProbeRecord>("ProbeRecord");
    return true;
  }();
  (void)done;
}

/// A data folder (scenes/, templates/, records/) under the system's temporary folder, removed
/// with everything in it.
class TempDataDir {
 public:
  TempDataDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "emberfall-core-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempDataDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }
  /// A FIFO (with no writer) at `relative`, in place of a file; returns the full path.
  std::string MakeFifo(const std::string& relative) const {
    const std::filesystem::path full = std::filesystem::path(path_) / relative;
    std::filesystem::create_directories(full.parent_path());
    ::mkfifo(full.c_str(), 0600);
    return full.string();
  }
  /// A folder at `relative`, in place of a file; returns the full path.
  std::string MakeFolder(const std::string& relative) const {
    const std::filesystem::path full = std::filesystem::path(path_) / relative;
    std::filesystem::create_directories(full);
    return full.string();
  }
  /// Writes `text` to `relative` (e.g. "templates/Spark.json"), making folders as needed;
  /// returns the full path.
  std::string Write(const std::string& relative, const std::string& text) const {
    const std::filesystem::path full = std::filesystem::path(path_) / relative;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary | std::ios::trunc) << text;
    return full.string();
  }

 private:
  std::string path_;
};

/// Collects the log lines written while it lives.
class LogCapture {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };
  LogCapture() {
    previous_ = SetLogSink([this](LogLevel level, std::string_view text) {
      lines_.push_back({level, std::string(text)});
    });
  }
  ~LogCapture() { SetLogSink(std::move(previous_)); }
  const std::vector<Line>& lines() const { return lines_; }
  std::vector<std::string> errors() const {
    std::vector<std::string> out;
    for (const Line& l : lines_)
      if (l.level == LogLevel::Error) out.push_back(l.text);
    return out;
  }

 private:
  LogSink previous_;
  std::vector<Line> lines_;
};

}  // namespace emberfall::test
