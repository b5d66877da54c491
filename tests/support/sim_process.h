#pragma once
// The built emberfall-sim as a separate process, for tests that drive the runner as a player's
// script would: its standard output collected, its exit status as pclose gives it.

#include <cstdio>
#include <string>

namespace emberfall::test {

struct SimRun {
  int status = 0;  // as pclose gives it: 0 for a clean exit, WEXITSTATUS for the code
  std::string out;
};

/// Runs `emberfall-sim ARGS` (`args` as a shell would split them) and waits for it.
inline SimRun RunSimProcess(const std::string& args) {
  const std::string command = std::string(EMBERFALL_SIM_PATH) + " " + args;
  SimRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    run.status = -1;
    return run;
  }
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.out.append(buffer, n);
  run.status = pclose(pipe);
  return run;
}

/// A script of tests/scenarios/scripts by file name.
inline std::string ScenarioScript(const char* name) {
  return std::string(EMBERFALL_TEST_DIR) + "/scenarios/scripts/" + name;
}

}  // namespace emberfall::test
