// The sound catalogue: lookup by exact name, one voice per entry, one live catalogue.

#include "presentation/audio_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/type_setup.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace emberfall {
namespace {

// Builds real catalogues in a World and judges them by the state of each entry's source and by the
// log lines gathered in lines_. A test fills a catalogue through Catalogue, runs a frame, plays
// names and then reads both. The log sink is swapped in SetUp and put back in TearDown, so the
// capture lasts for one test.
class AudioManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAllTypes();
    // The lambda holds this, so it must not stay installed after the fixture is gone. The text is
    // copied because a string_view does not own its characters.
    previous_ =
        SetLogSink([this](LogLevel level, std::string_view text) { lines_.push_back(std::string(text)); });
    EnableTrace("sound");
  }
  void TearDown() override { SetLogSink(previous_); }

  /// A catalogue with the given entry names, all on the clip "ButtonClick".
  AudioManager* Catalogue(World& world, std::vector<std::string> names) {
    GameObject* o = world.CreateObject("Catalogue");
    o->SetActive(false);  // fill the entries before the creation step, as a scene file would
    auto* a = world.AddComponent<AudioManager>(*o);
    for (auto& n : names) {
      Sound sound;
      sound.name = n;
      sound.clip = AudioClip{"ButtonClick"};
      a->sounds.push_back(sound);
    }
    o->SetActive(true);
    return a;
  }
  int Count(const std::string& line) const {
    int n = 0;
    // The comparison adds 1 for an equal line and 0 otherwise, so a line that merely contains the
    // text is not counted.
    for (auto& l : lines_) n += l == line;
    return n;
  }

  LogSink previous_;
  std::vector<std::string> lines_;
};

TEST_F(AudioManagerTest, EachEntryGetsItsOwnSourceAndTheThemeStartsOnce) {
  World world;
  AudioManager* a = Catalogue(world, {"SoundTheme", "HitEnemy"});
  world.Frame(1 / 60.f);
  // A fatal check, because the lines below call through this pointer.
  ASSERT_NE(a->sounds[0].source.get(), nullptr);
  // Both entries use the same clip, so different sources show that a voice belongs to the entry
  // and not to the clip.
  EXPECT_NE(a->sounds[0].source.get(), a->sounds[1].source.get());
  EXPECT_TRUE(a->sounds[0].source->isPlaying());
  EXPECT_FALSE(a->sounds[1].source->isPlaying());
  EXPECT_EQ(AudioManager::AuInstance.get(), a);
  EXPECT_EQ(Count("sound SoundTheme"), 1);
}

TEST_F(AudioManagerTest, NamesAreExactAndTheFirstOfTwoEntriesWins) {
  World world;
  AudioManager* a = Catalogue(world, {"HitEnemy", "HitEnemy", "SoundTheme"});
  world.Frame(1 / 60.f);
  lines_.clear();
  // Differs from the entries in case alone; a lookup that ignored case would start entry 0 and log
  // nothing.
  a->Play("hitenemy");
  EXPECT_EQ(Count("Sound: hitenemy not found!"), 1);
  EXPECT_FALSE(a->sounds[0].source->isPlaying());
  a->Play("HitEnemy");
  EXPECT_TRUE(a->sounds[0].source->isPlaying());
  EXPECT_FALSE(a->sounds[1].source->isPlaying());
}

TEST_F(AudioManagerTest, PlayingAgainRestartsTheSameVoice) {
  World world;
  AudioManager* a = Catalogue(world, {"HitEnemy"});
  world.Frame(1 / 60.f);
  a->Play("HitEnemy");
  const int channel = a->sounds[0].source->channel();
  // Lets 3/60 = 0.05 s pass between the two calls, so a voice that was left running would no
  // longer be at its start.
  for (int i = 0; i < 3; ++i) world.Frame(1 / 60.f);
  a->Play("HitEnemy");
  EXPECT_EQ(a->sounds[0].source->channel(), channel);
  EXPECT_NEAR(a->sounds[0].source->time(), 0.0, 1e-6);
}

TEST_F(AudioManagerTest, ASecondCatalogueRemovesItselfAndDoesNotRestartTheTheme) {
  World world;
  AudioManager* first = Catalogue(world, {"SoundTheme"});
  world.Frame(1 / 60.f);
  AudioManager* second = Catalogue(world, {"SoundTheme"});
  // A handle can be tested after the object is destroyed in the next frame, when the raw pointer
  // second must no longer be used.
  Handle<GameObject> second_object = &second->game_object();
  EXPECT_TRUE(second->sounds[0].source.get() == nullptr);  // no voices for a duplicate
  world.Frame(1 / 60.f);
  EXPECT_FALSE(second_object);
  EXPECT_EQ(AudioManager::AuInstance.get(), first);
  EXPECT_EQ(world.FindFirst<AudioManager>(), first);
  // lines_ was not cleared in between, so this one line covers both catalogues.
  EXPECT_EQ(Count("sound SoundTheme"), 1);
}

TEST_F(AudioManagerTest, PlaySoundGoesThroughTheSceneCatalogue) {
  World world;
  AudioManager* a = Catalogue(world, {"CollectItem"});
  world.Frame(1 / 60.f);
  PlaySound("CollectItem");
  EXPECT_TRUE(a->sounds[0].source->isPlaying());
  lines_.clear();
  PlaySound("Nope");
  EXPECT_EQ(Count("Sound: Nope not found!"), 1);
}

}  // namespace
}  // namespace emberfall
