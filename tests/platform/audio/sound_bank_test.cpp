#include "platform/audio/sound_bank.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/sound_synth.h"
#include "support/temp_folder.h"

namespace emberfall {
namespace {

// A folder of descriptions of its own. The bank lives for the whole test program and keys its
// clips by text, so every description carries the test's name in a comment: no other test can
// have rendered it before.
class SoundBankTest : public testing::Test {
 protected:
  void SetUp() override {
    name_ = testing::UnitTest::GetInstance()->current_test_info()->name();
    folder_ = test::FreshTempFolder("emberfall-bank");
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  /// Writes NAME.sfx and returns its path and text.
  std::string Write(const std::string& name, const std::string& body) {
    const std::string path = (folder_ / (name + ".sfx")).string();
    std::ofstream(path) << Text(body);
    return path;
  }
  std::string Text(const std::string& body) const { return "# " + name_ + "\n" + body; }

  SoundBank bank;  // its own bank: counts start at zero and its worker ends with the test
  std::filesystem::path folder_;
  std::string name_;
};

TEST_F(SoundBankTest, LengthsAreKnownBeforeRenderingAndTheSamplesAreTheSynthesisersOwn) {
  struct Case {
    const char* name;
    const char* body;
    size_t samples;
  };
  const Case cases[] = {
      {"Beep", "duration 0.5\n[layer]\nwave square\nfreq 660\n", 22050},
      {"Tune", "tempo 240\n[track]\nwave triangle\nnotes C4 E4 G4 C5\n", 0},  // length from its notes
      {"Noise", "seed 7\n[layer]\nwave noise\nlength 0.25\nadsr 0 0 1 0.05\n", 0},
  };
  for (const Case& c : cases) {
    const std::string path = Write(c.name, c.body);
    const SynthClip expected = *SynthesizeSound(Text(c.body));
    const SoundBank::Clip* clip = bank.Load(path);
    ASSERT_NE(clip, nullptr) << c.name;
    EXPECT_FALSE(clip->ready()) << c.name << ": nothing is rendered by loading";
    EXPECT_EQ(clip->sample_count(), expected.samples.size()) << c.name;
    if (c.samples) {
      EXPECT_EQ(clip->sample_count(), c.samples) << c.name;
    }
    EXPECT_EQ(clip->samples(), expected.samples) << c.name;
    EXPECT_TRUE(clip->ready());
  }
  EXPECT_EQ(bank.rendered(), 3);
}

TEST_F(SoundBankTest, TheSameTextIsOneClipRenderedOnceWhereverItIsRead) {
  const std::string body = "duration 0.2\n[layer]\nwave saw\nfreq 220\n";
  const SoundBank::Clip* a = bank.Load(Write("A", body));
  const SoundBank::Clip* b = bank.Load(Write("B", body));
  const SoundBank::Clip* other = bank.Load(Write("C", body + "volume 0.5\n"));
  ASSERT_TRUE(a && b && other);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, other);
  bank.Request(*a);
  bank.Request(*b);  // queued once
  EXPECT_EQ(a->samples().size(), 8820u);
  EXPECT_EQ(b->samples().size(), 8820u);
  EXPECT_EQ(bank.rendered(), 1);
  // Edited in place, the file is another clip.
  std::ofstream(folder_ / "A.sfx") << Text(body + "peak 0.5\n");
  EXPECT_NE(bank.Load((folder_ / "A.sfx").string()), a);
}

TEST_F(SoundBankTest, ErrorsReadAsTheSynthesisersAndNothingIsKeptOfThem) {
  const std::string bad = Write("Bad", "duration 0.5\n[layer]\nwave kazoo\n");
  std::string expected, error;
  EXPECT_FALSE(SynthesizeSoundFile(bad, &expected));
  EXPECT_EQ(bank.Load(bad, &error), nullptr);
  EXPECT_EQ(error, expected);
  EXPECT_NE(error.find("line 4"), std::string::npos) << error;

  const std::string missing = (folder_ / "Missing.sfx").string();
  expected.clear(), error.clear();
  EXPECT_FALSE(SynthesizeSoundFile(missing, &expected));
  EXPECT_EQ(bank.Load(missing, &error), nullptr);
  EXPECT_EQ(error, expected);
  EXPECT_FALSE(error.empty());

  // Mended, it loads: a failure is not remembered.
  Write("Bad", "duration 0.5\n[layer]\nwave sine\n");
  EXPECT_NE(bank.Load(bad, &error), nullptr);
}

TEST_F(SoundBankTest, OnlyShortClipsAreRenderedWhenAskedToRenderIfShort) {
  const SoundBank::Clip* shorter = bank.Load(Write("Short", "duration 0.1\n[layer]\nwave sine\n"));
  const SoundBank::Clip* longer = bank.Load(Write("Long", "duration 3\n[layer]\nwave sine\n"));
  ASSERT_TRUE(shorter && longer);
  EXPECT_FALSE(longer->RenderIfShort(44100));
  EXPECT_FALSE(longer->ready());
  EXPECT_TRUE(shorter->RenderIfShort(44100));
  EXPECT_EQ(shorter->samples().size(), 4410u);
  EXPECT_EQ(bank.rendered(), 1);
  EXPECT_EQ(longer->samples().size(), 132300u);  // waited for, here: rendered on this thread
  EXPECT_TRUE(longer->RenderIfShort(0)) << "ready clips are ready whatever their length";
}

TEST_F(SoundBankTest, PreloadReadsEveryDescriptionOfAFolderAndTheWorkerRendersThem) {
  const std::string beep = Write("Beep", "duration 0.3\n[layer]\nwave square\n");
  const std::string hum = Write("Hum", "duration 1\n[layer]\nwave sine\nfreq 110\n");
  Write("Broken", "[layer]\nwave kazoo\n");  // left for Load to report
  std::ofstream(folder_ / "README.md") << "not a sound\n";
  bank.Preload(folder_.string());
  const SoundBank::Clip* a = bank.Load(beep);
  const SoundBank::Clip* b = bank.Load(hum);
  ASSERT_TRUE(a && b);
  // Whoever gets to them first, the worker or this thread, they are rendered once each.
  EXPECT_EQ(a->samples(), SynthesizeSound(Text("duration 0.3\n[layer]\nwave square\n"))->samples);
  EXPECT_EQ(b->samples().size(), 44100u);
  EXPECT_EQ(bank.rendered(), 2);
  std::string error;
  EXPECT_EQ(bank.Load((folder_ / "Broken.sfx").string(), &error), nullptr);
  EXPECT_NE(error.find("kazoo"), std::string::npos) << error;
}

TEST_F(SoundBankTest, ClipsRequestedFromSeveralThreadsAreEachRenderedOnce) {
  std::vector<const SoundBank::Clip*> clips;
  for (int i = 1; i <= 8; ++i) {
    std::string body = "duration ";
    body += std::to_string(0.1 * i);
    body += "\n[layer]\nwave triangle\n";
    clips.push_back(bank.Load(Write(std::to_string(i), body)));
  }
  for (const SoundBank::Clip* c : clips) bank.Request(*c);
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t)
    readers.emplace_back([&] {
      for (const SoundBank::Clip* c : clips) EXPECT_EQ(c->samples().size(), c->sample_count());
    });
  for (std::thread& r : readers) r.join();
  EXPECT_EQ(bank.rendered(), 8);
}

}  // namespace
}  // namespace emberfall
