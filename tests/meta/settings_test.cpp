// The settings file: round trip, defaults for a missing or damaged file, ranges, and that the
// save file is never touched.

#include "meta/settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "meta/save_system.h"
#include "platform/core/log.h"
#include "support/temp_folder.h"

namespace emberfall {
namespace {

namespace fs = std::filesystem;

// Collects what is logged during a test, leaving out Info lines, so an empty list means that
// nothing of another level was reported.
class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::FreshTempFolder("settings");
    // The sink captures this fixture, so TearDown has to put the previous one back before the
    // fixture is destroyed; otherwise a later log line would reach a dead object.
    previous_ = SetLogSink([this](LogLevel level, std::string_view text) {
      if (level != LogLevel::Info) lines_.emplace_back(text);
    });
  }
  void TearDown() override {
    SetLogSink(previous_);
    fs::remove_all(dir_);
  }
  // Goes around SaveSettings so that a test can place text it would not write. Opening the stream
  // truncates the file, so nothing of an earlier text remains.
  void Write(const std::string& text) { std::ofstream(SettingsFilePath(dir_.string())) << text; }
  std::string folder() const { return dir_.string(); }

  fs::path dir_;
  LogSink previous_;
  std::vector<std::string> lines_;
};

// The values set here all differ from the defaults, so a field lost in writing or reading cannot
// pass unnoticed.
TEST_F(SettingsFile, WhatIsSavedIsReadBackBesideTheSaveFile) {
  Settings s;
  s.musicVolume = 0.3f, s.effectsVolume = 0.7f, s.cameraShake = 0, s.stickSize = 1.4f, s.stickOpacity = 0.5f;
  s.fullscreen = true, s.dragStick = true;
  ASSERT_TRUE(SaveSettings(folder(), s, nullptr));
  EXPECT_EQ(fs::path(SettingsFilePath(folder())).parent_path(),
            fs::path(SaveFilePath(folder())).parent_path());
  EXPECT_EQ(LoadSettings(folder()), s);
  EXPECT_TRUE(lines_.empty());
}

TEST_F(SettingsFile, AMissingFileGivesTheDefaultsQuietly) {
  EXPECT_EQ(LoadSettings(folder()), Settings{});
  EXPECT_TRUE(lines_.empty());
}

TEST_F(SettingsFile, ADamagedFileGivesTheDefaultsWithOneWarning) {
  // The damaged texts are mostly built from this valid one, each with a single defect. The
  // oversized text is still valid JSON behind its spaces, so only its length can get it refused.
  const std::string good =
      R"({"musicVolume": 0.5, "effectsVolume": 0.5, "cameraShake": 0.5, "stickSize": 1, "stickOpacity": 1,
          "fullscreen": false, "movementStick": "drag"})";
  // clang-format off
  const std::string damaged[] = {
      "", "not json", "[1, 2]", std::string(good, 0, good.size() / 2),
      R"({"musicVolume": 0.5})",                                     // fields missing
      std::string(good).replace(good.find("0.5"), 3, "\"loud\""),    // a text for a number
      std::string(good).replace(good.find("false"), 5, "1"),         // a number for a flag
      std::string(good).replace(good.find("drag"), 4, "wobbly"),     // no such stick
      std::string(100000, ' ') + good,                               // far too large
  };
  // clang-format on
  Write(good);
  // Proves that the base text itself loads. The drag stick is not the default, so true can only
  // come from the file.
  EXPECT_TRUE(LoadSettings(folder()).dragStick);
  for (const std::string& text : damaged) {
    lines_.clear();
    Write(text);
    // The whole result must equal the defaults: a readable field beside the defect, such as a
    // volume of 0.5, is not kept. The message is cut to 60 characters because one text is over
    // 100000 long.
    EXPECT_EQ(LoadSettings(folder()), Settings{}) << text.substr(0, 60);
    // Has to stop the test on a mismatch, since the next line reads the first element.
    ASSERT_EQ(lines_.size(), 1u) << text.substr(0, 60);
    EXPECT_EQ(lines_[0], "Settings: " + SettingsFilePath(folder()) + " is damaged, using the defaults");
  }
}

// A number outside its range is clamped and does not make the file damaged: a stick size of 9
// becomes 1.5, and an opacity of 0 becomes 0.2, the lower limit.
TEST_F(SettingsFile, ValuesOutOfRangeAreBroughtIntoRange) {
  Write(R"({"musicVolume": 3, "effectsVolume": -1, "cameraShake": 2, "stickSize": 9, "stickOpacity": 0,
            "fullscreen": true, "movementStick": "fixed"})");
  const Settings s = LoadSettings(folder());
  EXPECT_FLOAT_EQ(s.musicVolume, 1);
  EXPECT_FLOAT_EQ(s.effectsVolume, 0);
  EXPECT_FLOAT_EQ(s.cameraShake, 1);
  EXPECT_FLOAT_EQ(s.stickSize, 1.5f);
  EXPECT_FLOAT_EQ(s.stickOpacity, 0.2f);
  // True is not the default, so this also shows that the file was used and not replaced by the
  // defaults.
  EXPECT_TRUE(s.fullscreen);
  EXPECT_FALSE(s.dragStick);
}

TEST_F(SettingsFile, SavingSettingsLeavesTheSaveFileAsItWas) {
  ASSERT_TRUE(SavePlayerData(folder(), NewPlayerData(1234, 5), nullptr));
  std::ifstream before_in(SaveFilePath(folder()), std::ios::binary);
  // Takes the bytes before the settings are written, in binary mode so that no line ending is
  // translated. The parentheses around the first iterator keep the line from being parsed as a
  // function declaration.
  const std::string before((std::istreambuf_iterator<char>(before_in)), {});
  Settings s;
  s.musicVolume = 0;
  ASSERT_TRUE(SaveSettings(folder(), s, nullptr));
  std::ifstream after_in(SaveFilePath(folder()), std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after_in)), {}), before);
}

TEST_F(SettingsFile, AFailedWriteSaysWhyAndKeepsTheOldFile) {
  ASSERT_TRUE(SaveSettings(folder(), Settings{}, nullptr));
  std::string error;
  EXPECT_FALSE(SaveSettings(folder() + "/no/such/folder", Settings{}, &error));
  // Only the presence of a reason is checked, not its wording.
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(LoadSettings(folder()), Settings{});
}

}  // namespace
}  // namespace emberfall
