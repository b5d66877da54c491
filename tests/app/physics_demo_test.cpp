// The physics demo scene played headless: bodies collide, triggers fire, a spawned shot bursts.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The simulator program plays the demo scene for three seconds through a shell, and its combined
// output is searched for the expected contact, spawn and destroy lines. A second run must then
// match the first exactly.
std::string RunSim(const std::string& args) {
  std::string out;
  FILE* p = popen((std::string(EMBERFALL_SIM_PATH) + " " + args + " 2>&1").c_str(), "r");
  // A failed start gives an empty text, which the first search then reports.
  if (!p) return out;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
  pclose(p);
  return out;
}

TEST(PhysicsDemo, ShowsCollisionsTriggersAndASpawnedShotBursting) {
  const std::string args = std::string("--scene-file ") + EMBERFALL_DATA_DIR +
                           "/scenes/physics_demo.json --trace spawn --log - --seconds 3";
  const std::string log = RunSim(args);
  // Each search covers the whole log, so the order of the events is not checked.
  EXPECT_NE(log.find("info BallA: collision enter BallB"), std::string::npos) << log;
  EXPECT_NE(log.find("info BallB: collision enter BallA"), std::string::npos) << log;
  EXPECT_NE(log.find("info Lava: trigger enter BallB"), std::string::npos) << log;
  EXPECT_NE(log.find("info Lava: trigger exit BallB after"), std::string::npos) << log;
  EXPECT_NE(log.find("info spawn Shot"), std::string::npos) << log;
  EXPECT_NE(log.find("info ShotTip: trigger enter WallTop"), std::string::npos) << log;
  EXPECT_NE(log.find("info destroy Shot"), std::string::npos) << log;
  // Standard error is merged into the text, so an error on either stream is caught here.
  EXPECT_EQ(log.find("error"), std::string::npos) << log;
  // The same run twice gives the same log.
  EXPECT_EQ(log, RunSim(args));
}

}  // namespace
