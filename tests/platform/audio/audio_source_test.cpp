#include "platform/audio/audio_source.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/audio_system.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/data_loader.h"
#include "platform/io/app_paths.h"
#include "support/engine_types.h"
#include "support/temp_folder.h"

namespace emberfall {
namespace {

constexpr float kFrame = 1.0f / 60;

// A data folder of its own with two short clips of exact lengths, the log captured, and a world
// with an audio system (silent unless a test asks for the device).
class AudioTest : public testing::Test {
 protected:
  void SetUp() override {
    test::RegisterEngineTypes();
    folder_ = test::FreshTempFolder("emberfall-audio");
    std::filesystem::create_directories(folder_ / "sounds");
    WriteClip("Beep", "duration 0.5\n[layer]\nwave square\nfreq 660\n");
    WriteClip("Hum", "duration 2\n[layer]\nwave sine\nfreq 110\n");
    WriteClip("Broken", "duration 0.5\n[layer]\nwave kazoo\n");
    old_data_ = GameDataPath();
    SetGameDataPath(folder_.string());
    old_sink_ = SetLogSink([this](LogLevel level, std::string_view text) {
      if (level == LogLevel::Error) errors.emplace_back(text);
    });
  }
  void TearDown() override {
    world.reset();
    SetLogSink(old_sink_);
    SetGameDataPath(old_data_);
    std::filesystem::remove_all(folder_);
  }

  void WriteClip(const std::string& name, const std::string& text) {
    std::ofstream(folder_ / "sounds" / (name + ".sfx")) << text;
  }
  void MakeWorld(AudioSystem::Output output = AudioSystem::Output::Silent) {
    world = std::make_unique<World>();
    audio = world->AddSystem(std::make_unique<AudioSystem>(output));
  }
  AudioSource* Source(const std::string& clip, GameObject* object = nullptr) {
    if (!object) object = world->CreateObject("Speaker");
    auto* source = object->Add<AudioSource>();
    source->clip.name = clip;
    return source;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world->Frame(kFrame);
  }

  std::unique_ptr<World> world;
  AudioSystem* audio = nullptr;
  std::vector<std::string> errors;
  std::filesystem::path folder_;

 private:
  std::string old_data_;
  LogSink old_sink_;
};

TEST_F(AudioTest, ClipsAreMadeInTheFrameTheirSourcesJoinNotWhenFirstPlayed) {
  MakeWorld();
  AudioSource* beep = Source("Beep");
  AudioSource* hum = Source("Hum");
  hum->pitch = 2;
  Source("Broken");
  EXPECT_EQ(audio->clips_made(), 0);
  Frames(1);
  EXPECT_EQ(audio->clips_made(), 2) << "Beep, and Hum at twice the speed";
  EXPECT_EQ(errors.size(), 1u) << "the broken one is reported at once, not at its first play";
  // The files are not read again: playing needs nothing more from the data folder.
  std::filesystem::remove_all(folder_ / "sounds");
  beep->Play();
  hum->Play();
  Frames(1);
  EXPECT_TRUE(beep->isPlaying());
  EXPECT_TRUE(hum->isPlaying());
  EXPECT_EQ(audio->clips_made(), 2);
  // A source that joins later (a spawned object's) is made ready in its first frame too.
  Source("Gone");
  Frames(1);
  EXPECT_EQ(errors.size(), 2u);
}

TEST_F(AudioTest, PlayingAgainRestartsTheSameVoice) {
  MakeWorld();
  AudioSource* source = Source("Beep");
  source->Play();
  Frames(12);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NEAR(source->time(), 12 * kFrame, 1e-6);

  source->Play();
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(source->time(), 0);
  EXPECT_EQ(audio->voice_count(), 1);
  EXPECT_EQ(audio->channel_count(), 1);

  // Heard from the restart: it ends 0.5 s after the second Play, not the first.
  Frames(25);
  EXPECT_TRUE(source->isPlaying());
  Frames(6);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(audio->voice_count(), 0);
}

TEST_F(AudioTest, DifferentSourcesPlayTogetherOnTheirOwnChannels) {
  MakeWorld();
  AudioSource* beep = Source("Beep");
  AudioSource* hum = Source("Hum");
  AudioSource* again = Source("Beep");  // the same clip on another source is another voice
  beep->Play();
  Frames(3);
  hum->Play();
  again->Play();
  EXPECT_EQ(audio->voice_count(), 3);
  EXPECT_NE(beep->channel(), hum->channel());
  EXPECT_NE(beep->channel(), again->channel());
  EXPECT_NE(hum->channel(), again->channel());
  EXPECT_NEAR(beep->time(), 3 * kFrame, 1e-6);
  EXPECT_EQ(hum->time(), 0);
  hum->Stop();
  EXPECT_FALSE(hum->isPlaying());
  EXPECT_EQ(audio->voice_count(), 2);
}

struct TimingCase {
  const char* name;
  float pitch;
  bool loop;
  int frames;  // 1/60 s each
  bool playing;
  double time;  // seconds into the clip as heard
};

void PrintTo(const TimingCase& c, std::ostream* os) { *os << c.name; }

class AudioTiming : public AudioTest, public testing::WithParamInterface<TimingCase> {};

TEST_P(AudioTiming, PitchAndLoopSetHowLongAClipPlays) {
  const TimingCase& c = GetParam();
  MakeWorld();
  AudioSource* source = Source("Beep");  // 0.5 s at pitch 1
  source->pitch = c.pitch;
  source->loop = c.loop;
  source->Play();
  Frames(c.frames);
  EXPECT_EQ(source->isPlaying(), c.playing);
  EXPECT_NEAR(source->time(), c.time, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    Clips, AudioTiming,
    testing::Values(TimingCase{"pitch1_before_end", 1, false, 29, true, 29 / 60.0},
                    TimingCase{"pitch1_after_end", 1, false, 31, false, 0},
                    TimingCase{"pitch2_halves_the_length", 2, false, 14, true, 14 / 60.0},
                    TimingCase{"pitch2_after_end", 2, false, 16, false, 0},
                    TimingCase{"pitch_half_doubles_it", 0.5f, false, 59, true, 59 / 60.0},
                    TimingCase{"pitch_half_after_end", 0.5f, false, 61, false, 0},
                    TimingCase{"pitch_above_3_is_3", 10, false, 9, true, 9 / 60.0},
                    TimingCase{"pitch_3_after_end", 10, false, 11, false, 0},
                    TimingCase{"loop_wraps", 1, true, 45, true, 45 / 60.0 - 0.5},
                    TimingCase{"loop_wraps_again", 1, true, 147, true, 0.45}),
    [](const testing::TestParamInfo<TimingCase>& info) { return std::string(info.param.name); });

TEST_F(AudioTest, ClipLengthsMatchTheirDescriptionsAtEveryPitch) {
  MakeWorld();
  struct Case {
    const char* clip;
    float pitch;
    size_t samples;
  };
  for (const Case& c : {Case{"Beep", 1, 22050}, Case{"Beep", 2, 11025}, Case{"Beep", 0.5f, 44100},
                        Case{"Hum", 1, 88200}, Case{"Hum", 0.05f, 882000}, Case{"Hum", 4, 29400}}) {
    const AudioClipData* clip = audio->Clip(c.clip, c.pitch);
    ASSERT_NE(clip, nullptr) << c.clip;
    // The length known before rendering is the length rendered.
    EXPECT_EQ(clip->sample_count, c.samples) << c.clip << " at pitch " << c.pitch;
    EXPECT_EQ(clip->samples().size(), c.samples) << c.clip << " at pitch " << c.pitch;
    EXPECT_DOUBLE_EQ(clip->seconds, c.samples / 44100.0);
  }
  // Cached: the same clip and pitch is the same data.
  EXPECT_EQ(audio->Clip("Beep", 2), audio->Clip("Beep", 2.0001f));
  EXPECT_NE(audio->Clip("Beep", 2), audio->Clip("Beep", 1));
  EXPECT_TRUE(errors.empty());
}

TEST_F(AudioTest, ResamplingKeepsTheWaveShapeAtTheNewSpeed) {
  MakeWorld();
  const AudioClipData* normal = audio->Clip("Hum", 1);
  const AudioClipData* fast = audio->Clip("Hum", 2);
  ASSERT_TRUE(normal && fast);
  // At double speed sample i is sample 2i of the original.
  for (size_t i = 100; i < 20000; i += 997) EXPECT_EQ(fast->samples()[i], normal->samples()[2 * i]) << i;
}

TEST_F(AudioTest, AClipThatCannotBeMadeLogsOneErrorAndPlaysNothing) {
  MakeWorld();
  for (const char* clip : {"NoSuchClip", "Broken"}) {
    errors.clear();
    AudioSource* a = Source(clip);
    AudioSource* b = Source(clip);
    a->Play();
    a->Play();
    b->Play();
    b->pitch = 2;
    b->Play();
    Frames(2);
    EXPECT_FALSE(a->isPlaying());
    EXPECT_FALSE(b->isPlaying());
    ASSERT_EQ(errors.size(), 1u) << clip;
    EXPECT_NE(errors[0].find(clip), std::string::npos) << errors[0];
  }
  // A source without a clip is silent and no error.
  errors.clear();
  AudioSource* none = Source("");
  none->Play();
  EXPECT_FALSE(none->isPlaying());
  EXPECT_TRUE(errors.empty());
}

TEST_F(AudioTest, DeactivatingOrDestroyingStopsAndPlayOnAwakeStartsOnActivation) {
  MakeWorld();
  GameObject* speaker = world->CreateObject("Speaker");
  AudioSource* source = Source("Hum", speaker);
  source->playOnAwake = true;
  EXPECT_FALSE(source->isPlaying());  // added in code: the flag was set after it entered

  source->Play();
  speaker->SetActive(false);
  EXPECT_FALSE(source->isPlaying());
  speaker->SetActive(true);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(source->time(), 0);

  const int channel = source->channel();
  world->Destroy(speaker);
  EXPECT_EQ(audio->voice_count(), 0);
  Frames(1);
  // The freed channel goes to the next source.
  EXPECT_EQ(Source("Beep")->channel(), channel);
  EXPECT_EQ(audio->channel_count(), 1);
}

TEST_F(AudioTest, SoundsCarryOnThroughAPause) {
  MakeWorld();
  AudioSource* source = Source("Beep");
  source->Play();
  world->clock().time_scale = 0;
  Frames(10);
  EXPECT_NEAR(source->time(), 10 * kFrame, 1e-6);
}

TEST_F(AudioTest, SceneFilesSetTheFieldsAndPlayOnAwakeStartsTheSource) {
  MakeWorld();
  std::ofstream(folder_ / "scene.json") << R"({"objects": [
      {"name": "Music", "components": [{"type": "AudioSource", "clip": "Hum", "volume": 0.25,
                                        "pitch": 2, "loop": true, "playOnAwake": true}]},
      {"name": "Quiet", "active": false,
       "components": [{"type": "AudioSource", "clip": "Beep", "playOnAwake": true}]}]})";
  DataLoader loader(folder_.string());
  ASSERT_TRUE(loader.LoadSceneFile(*world, (folder_ / "scene.json").string())) << loader.last_error();
  auto* music = world->FindByName("Music")->Get<AudioSource>();
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(music->clip.name, "Hum");
  EXPECT_FLOAT_EQ(music->volume, 0.25f);
  EXPECT_FLOAT_EQ(music->pitch, 2);
  EXPECT_TRUE(music->loop);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_EQ(audio->voice_count(), 1);  // the inactive object's source waits
  Frames(90);                          // 1.5 s of a clip that lasts 1 s at pitch 2, looping
  EXPECT_TRUE(music->isPlaying());
  EXPECT_NEAR(music->time(), 0.5, 1e-4);
}

TEST_F(AudioTest, TheDeviceGetsTheVolumeAndOneChannelPerSource) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);  // tests have no sound card
  MakeWorld(AudioSystem::Output::Device);
  if (!audio->has_device()) GTEST_SKIP() << "no audio device, not even SDL's dummy driver";
  // More sources than SDL_mixer's first channels: the channels grow.
  std::vector<AudioSource*> sources;
  for (int i = 0; i < 20; ++i) sources.push_back(Source(i % 2 ? "Beep" : "Hum"));
  // Looping, so that what the device has played by now does not matter.
  for (AudioSource* s : sources) s->loop = true;
  EXPECT_GE(Mix_AllocateChannels(-1), 20);
  AudioSource* source = sources.back();
  source->volume = 0.5f;
  source->Play();
  source->Play();
  EXPECT_EQ(Mix_Playing(-1), 1);
  EXPECT_EQ(Mix_Playing(source->channel()), 1);
  EXPECT_EQ(Mix_Volume(source->channel(), -1), MIX_MAX_VOLUME / 2);
  source->volume = 0.25f;
  Frames(1);
  EXPECT_EQ(Mix_Volume(source->channel(), -1), MIX_MAX_VOLUME / 4);
  sources[0]->Play();
  EXPECT_EQ(Mix_Playing(-1), 2);
  source->Stop();
  EXPECT_EQ(Mix_Playing(source->channel()), 0);
  EXPECT_TRUE(errors.empty());
}

TEST_F(AudioTest, HeadlessPlayNeverRendersAndTheDeviceStartsALongClipWhenItsSamplesAreReady) {
  // Text of this test alone: the program's sound bank has rendered nothing of it before.
  WriteClip("Long", "# " + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                        "\nduration 3\n[layer]\nwave sine\nfreq 330\n");
  MakeWorld();
  AudioSource* silent = Source("Long");
  silent->Play();
  Frames(30);
  EXPECT_TRUE(silent->isPlaying());
  EXPECT_NEAR(silent->time(), 30 * kFrame, 1e-6);
  const AudioClipData* clip = audio->Clip("Long", 1);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->sample_count, 132300u);
  EXPECT_FALSE(clip->ready()) << "a world without a device needs no samples";

  setenv("SDL_AUDIODRIVER", "dummy", 0);
  world.reset();
  MakeWorld(AudioSystem::Output::Device);
  if (!audio->has_device()) GTEST_SKIP() << "no audio device, not even SDL's dummy driver";
  AudioSource* source = Source("Long");
  source->loop = true;
  source->Play();  // too long to render here: the play state does not wait for it
  EXPECT_TRUE(source->isPlaying());
  const AudioClipData* on_device = audio->Clip("Long", 1);
  ASSERT_NE(on_device, nullptr);
  EXPECT_EQ(on_device->sample_count, 132300u);
  on_device->samples();  // the worker's rendering, waited for here
  Frames(1);             // which starts it on the device
  EXPECT_EQ(Mix_Playing(source->channel()), 1);
  // The play state keeps the game clock's time from Play on, however late the device began.
  EXPECT_NEAR(source->time(), kFrame, 1e-6);
  // Stopped before its samples were ready, a clip never reaches the device.
  WriteClip("Later", "# " + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                         "\nduration 4\n[layer]\nwave saw\nfreq 110\n");
  AudioSource* stopped = Source("Later");
  stopped->Play();
  stopped->Stop();
  audio->Clip("Later", 1)->samples();
  Frames(2);
  EXPECT_EQ(Mix_Playing(stopped->channel()), 0);
  EXPECT_TRUE(errors.empty());
}

// The game's own clips, when the data folder has them: each one can be made and lasts a while.
TEST(AudioClips, EveryGameSoundCanBeMade) {
  const std::filesystem::path sounds = std::filesystem::path(EMBERFALL_DATA_DIR) / "sounds";
  if (!std::filesystem::is_directory(sounds)) GTEST_SKIP() << "no " << sounds;
  std::vector<std::string> errors;
  LogSink old = SetLogSink([&](LogLevel level, std::string_view text) {
    if (level == LogLevel::Error) errors.emplace_back(text);
  });
  const std::string old_data = GameDataPath();
  SetGameDataPath(EMBERFALL_DATA_DIR);
  AudioSystem audio(AudioSystem::Output::Silent);
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(sounds)) {
    if (entry.path().extension() != ".sfx") continue;
    ++count;
    const AudioClipData* clip = audio.Clip(entry.path().stem().string(), 1);
    ASSERT_NE(clip, nullptr) << entry.path();
    EXPECT_GT(clip->seconds, 0.01) << entry.path();
    EXPECT_LT(clip->seconds, 600) << entry.path();
  }
  SetGameDataPath(old_data);
  SetLogSink(old);
  EXPECT_GT(count, 0);
  EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
}  // namespace emberfall
