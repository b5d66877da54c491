// Determinism pinned: the state dump of a scripted arena run with the bot hashes to a value
// checked in here. Any change of what the game does in that run (spawns, physics, damage, the
// bot's choices, the random sequence) changes the hash. The hash is of the dump text as the
// runner prints it; floating-point printing is the same on every machine with the same
// compiler and libraries.

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "support/sim_process.h"

namespace {

// When a change of behaviour is meant, put the hash the failing test prints here.
constexpr uint64_t kPinnedDumpHash = 0xfee32524ec180c16;
constexpr int kPinnedDumpHashLine = __LINE__ - 1;

constexpr const char* kPinnedRun = "--scene 4 --bot --seconds 60 --seed 5 --dump-state -";

/// 64-bit FNV-1a: the same value on every platform, unlike std::hash.
uint64_t Fnv1a(const std::string& text) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : text) h = (h ^ c) * 0x100000001b3ull;
  return h;
}

std::string Hex(uint64_t v) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%016" PRIx64, v);
  return text;
}

TEST(Fnv1a, MatchesThePublishedValues) {
  EXPECT_EQ(Fnv1a(""), 0xcbf29ce484222325ull);
  EXPECT_EQ(Fnv1a("a"), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(Fnv1a("foobar"), 0x85944171f73967e8ull);
}

TEST(Determinism, TheBotsArenaRunGivesThePinnedDump) {
  const emberfall::test::SimRun run = emberfall::test::RunSimProcess(kPinnedRun);
  ASSERT_EQ(run.status, 0) << kPinnedRun;
  const std::string& dump = run.out;
  ASSERT_FALSE(dump.empty());

  const uint64_t hash = Fnv1a(dump);
  if (hash == kPinnedDumpHash) return;
  const std::string kept = ::testing::TempDir() + "pinned_run_dump.json";
  std::ofstream(kept, std::ios::binary) << dump;
  ADD_FAILURE() << "The dump of the pinned run changed.\n"
                << "  run:    emberfall-sim " << kPinnedRun << "\n"
                << "  pinned: " << Hex(kPinnedDumpHash) << "\n"
                << "  now:    " << Hex(hash) << "\n"
                << "  dump:   " << kept << " (compare it with the same run of the build before the change)\n"
                << "If the change of behaviour is meant, set kPinnedDumpHash at " << __FILE__ << ":"
                << kPinnedDumpHashLine << " to " << Hex(hash) << " and say in the commit what changed.";
}

}  // namespace
