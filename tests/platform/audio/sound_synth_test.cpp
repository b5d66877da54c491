/*
 * Checks the synthesiser that turns a text description of a sound into 16-bit samples. Nearly all
 * tests feed it a short description and measure what comes back through small helpers: the number
 * of samples, the loudest sample, or how often the wave changes sign. Tables of cases drive the
 * checks on length, peak, pitch and error messages. The length and error tests also call the
 * planning step, which must agree with the full synthesis. The last tests read the sound files of
 * the data folder, so they depend on its contents and not only on the code.
 */
#include "platform/audio/sound_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace emberfall {
namespace {

// The loudest sample's distance from zero, whichever side it lies on. An empty clip gives 0, the
// same as silence, so callers that care about the difference check the length as well.
int Peak(const SynthClip& clip) {
  int peak = 0;
  for (int16_t s : clip.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak;
}

// Sign changes, counting only samples clear of zero so that a sample of exactly 0 is not counted twice.
int ZeroCrossings(const SynthClip& clip) {
  int crossings = 0, sign = 0;
  // The samples 5, 0, -3 count as one crossing: the 0 leaves sign at 1, and -3 then differs from
  // it. The samples 5, 0, 5 count as none. The first sample clear of zero only sets sign.
  for (int16_t s : clip.samples) {
    const int now = s > 0 ? 1 : (s < 0 ? -1 : 0);
    if (now != 0 && sign != 0 && now != sign) ++crossings;
    if (now != 0) sign = now;
  }
  return crossings;
}

// Descriptions in one line, for test names: newlines shown as '/'.
std::string OneLine(const char* text) {
  std::string s(text);
  // Newlines must be replaced before the next step, which drops every character below 32 and would
  // take them out too. A carriage return is dropped, not shown.
  std::replace(s.begin(), s.end(), '\n', '/');
  // Bytes of 128 and up are dropped whether char is signed or not: they compare as negative in one
  // case and as above 126 in the other.
  s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c < 32 || c > 126; }), s.end());
  return s;
}

// Gives the clip of a description that is expected to be valid. A failure is recorded with the
// error and the whole text, and an empty clip is returned so that the calling test can go on to
// its own checks. ASSERT_TRUE would not compile here, since it returns without a value.
SynthClip MustSynthesize(const std::string& text) {
  std::string error;
  const std::optional<SynthClip> clip = SynthesizeSound(text, &error);
  EXPECT_TRUE(clip.has_value()) << error << "\nin:\n" << text;
  return clip.value_or(SynthClip{});
}

struct LengthCase {
  const char* name;
  const char* text;
  // Exact count at 44100 samples a second: 0.25 s is 11025.
  size_t samples;
};

// GoogleTest finds this by its name and argument type when it prints a parameter. Without it, a
// failing case would be shown as the raw bytes of the struct.
void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }

class SynthLength : public testing::TestWithParam<LengthCase> {};

TEST_P(SynthLength, HasTheLengthItsDescriptionAsksFor) {
  const SynthClip clip = MustSynthesize(GetParam().text);
  EXPECT_EQ(clip.sampleRate, 44100);
  EXPECT_EQ(clip.samples.size(), GetParam().samples);
  // Planning knows the length before rendering; the rendering is the same samples.
  const std::optional<SoundPlan> plan = PlanSound(GetParam().text);
  // Has to be an ASSERT, because the lines below dereference the plan.
  ASSERT_TRUE(plan.has_value());
  EXPECT_EQ(plan->samples, GetParam().samples);
  EXPECT_EQ(RenderSound(*plan).samples, clip.samples);
}

// Note lengths are fractions of a whole note, which lasts four beats. At tempo 120 a whole note is
// 2 s, so C4:4. is 0.75 s, C4:8 is 0.25 s and r:2.. is 1.75 s: together 2.75 s, or 121275 samples.
// In the repeated groups each round is 0.25 s plus two sixteenths of 0.125 s, so four rounds and a
// whole rest make 4 s, or 176400 samples.
INSTANTIATE_TEST_SUITE_P(
    Cases, SynthLength,
    testing::Values(
        LengthCase{"ClipDuration", "duration 0.5\n[layer]\nwave sine\n", 22050},
        LengthCase{"LayerLength", "[layer]\nwave saw\nlength 0.25\n", 11025},
        LengthCase{"LayerStartPlusLength", "[layer]\nstart 0.1\nlength 0.2\n[layer]\nlength 0.05\n", 13230},
        LengthCase{"DurationCutsContent", "duration 0.1\n[layer]\nlength 2\n", 4410},
        // 120 BPM: a beat is 0.5 s; 1 + 1 + 2 beats = 2 s.
        LengthCase{"LoopTrackIsItsNotes", "tempo 120\nloop\n[track]\nnotes C4:4 D4:4 E4:2\n", 88200},
        // Without loop the last release (0.25 s) rings on after the notes.
        LengthCase{"TrackPlusRelease", "tempo 120\n[track]\nadsr 0 0 1 0.25\nnotes C4:4 D4:4 E4:2\n", 99225},
        LengthCase{"RestsCount", "tempo 60\n[track]\nadsr 0 0 1 0\nnotes C4 r r:2\n", 176400},
        LengthCase{"DottedNotes", "tempo 120\nloop\n[track]\nnotes C4:4. C4:8 r:2..\n", 121275},
        LengthCase{"DefaultLength", "tempo 240\nloop\n[track]\nlen 16\nnotes C4 D4 | E4 F4\n", 11025},
        LengthCase{"RepeatedGroups", "tempo 120\nloop\n[track]\nnotes (C4:8 (x:16)*2)*4 r:1\n", 176400},
        LengthCase{"LongestTrackWins", "tempo 120\nloop\n[track]\nnotes C4:1\n[track]\nnotes x:2\n", 88200},
        // Echoes at 0.2 of the one before fall below -60 dB after 5 repeats: 0.5 s of tail.
        LengthCase{"EchoTailRingsOn", "[layer]\nlength 0.1\necho 0.1 0.2\n", 26460}),
    [](const testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.name); });

struct PeakCase {
  const char* text;
  // A fraction of full scale, 32767: a peak of 0.5 asks for a loudest sample of about 16384.
  double peak;
};

void PrintTo(const PeakCase& c, std::ostream* os) { *os << OneLine(c.text); }

class SynthPeak : public testing::TestWithParam<PeakCase> {};

TEST_P(SynthPeak, IsNormalisedToThePeakLevel) {
  const SynthClip clip = MustSynthesize(GetParam().text);
  // One step of tolerance covers the rounding to whole samples, as 0.9 * 32767 is 29490.3.
  EXPECT_NEAR(Peak(clip), GetParam().peak * 32767, 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SynthPeak,
    testing::Values(
        PeakCase{"[layer]\nlength 0.2\n", 0.9}, PeakCase{"peak 0.5\n[layer]\nlength 0.2\nvolume 0.01\n", 0.5},
        PeakCase{"peak 1\n[layer]\nwave square\nlength 0.2\n", 1.0},
        // Many loud layers on top of each other still do not clip.
        PeakCase{"peak 0.8\n[layer]\nwave saw\nlength 0.3\n[layer]\nwave square\nlength 0.3\n"
                 "[layer]\nwave noise\nlength 0.3\n[layer]\nfreq 55\nlength 0.3\n",
                 0.8},
        PeakCase{"peak 0.7\ntempo 300\nloop\n[track]\nwave saw\necho 0.05 0.9\nnotes (C3 G3 C4)*8\n", 0.7}));

// Silence has no peak to scale up from, so normalising must leave it at zero. The four texts reach
// silence by a layer's volume, with and without a clip duration, by a track's volume, and by an
// envelope that is zero throughout.
TEST(SynthSilence, ZeroVolumeGivesSilenceOfTheRightLength) {
  for (const char* text : {"duration 0.3\n[layer]\nvolume 0\n", "[layer]\nwave noise\nvolume 0\nlength 0.3\n",
                           "tempo 400\nloop\n[track]\nvolume 0\nnotes C4:4 r:4\n",
                           "duration 0.3\n[layer]\nwave saw\nadsr 0 0 0 0\n"}) {
    const SynthClip clip = MustSynthesize(text);
    // All four last 0.3 s. In the track, a beat at tempo 400 is 0.15 s, and there is one note and
    // one rest of a beat each.
    EXPECT_EQ(clip.samples.size(), 13230u) << text;
    EXPECT_EQ(Peak(clip), 0) << text;
  }
}

struct PitchCase {
  const char* text;
  int crossingsPerSecond;  // two per cycle
};

void PrintTo(const PitchCase& c, std::ostream* os) { *os << OneLine(c.text); }

class SynthPitch : public testing::TestWithParam<PitchCase> {};

TEST_P(SynthPitch, CrossesZeroAtTheExpectedRate) {
  const SynthClip clip = MustSynthesize(GetParam().text);
  const double seconds = static_cast<double>(clip.samples.size()) / clip.sampleRate;
  // The rate is scaled by the clip's real length: A5 is 880 Hz, so 1760 crossings a second, and
  // its half second should hold 880. The tolerance of 2 allows for the clip's ends and the joins
  // between notes.
  EXPECT_NEAR(ZeroCrossings(clip), GetParam().crossingsPerSecond * seconds, 2.0) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Cases, SynthPitch,
                         testing::Values(PitchCase{"[layer]\nwave sine\nfreq 1000\nlength 1\n", 2000},
                                         PitchCase{"[layer]\nwave sine\nfreq 250\nlength 2\n", 500},
                                         PitchCase{"[layer]\nwave triangle\nfreq 440\nlength 1\n", 880},
                                         PitchCase{"[layer]\nwave sine\nfreq A4\nlength 1\n", 880},
                                         PitchCase{"[layer]\nwave sine\nfreq A5\nlength 0.5\n", 1760},
                                         PitchCase{"tempo 60\nloop\n[track]\nnotes A3:4 A3:4\n", 440}));

// Shares its name with the parameterised suite without a clash, since the instances of that one
// run as Cases/SynthPitch.
TEST(SynthPitch, ExponentialSlideHasTheMeanPitchOfItsEnds) {
  // From 200 to 800 Hz over 1 s exponentially: cycles = (800 - 200) / ln(4) = 432.8.
  const SynthClip clip = MustSynthesize("[layer]\nwave sine\nfreq 200 800\nlength 1\n");
  // A linear slide would average 500 Hz and cross zero about 1000 times, far outside this
  // tolerance around 865.6.
  EXPECT_NEAR(ZeroCrossings(clip), 2 * 432.8, 3.0);
}

// Noise is the wave that depends on the seed, so it is the one to test. The second text differs in
// the seed alone, which shows that the seed reaches the samples.
TEST(SynthDeterminism, SameTextGivesSameSamples) {
  const char* text = "seed 7\n[layer]\nwave noise\nlength 0.2\nlowpass 3000 500\ncrush 6 8000\n";
  EXPECT_EQ(MustSynthesize(text).samples, MustSynthesize(text).samples);
  const SynthClip other =
      MustSynthesize("seed 8\n[layer]\nwave noise\nlength 0.2\nlowpass 3000 500\ncrush 6 8000\n");
  EXPECT_NE(MustSynthesize(text).samples, other.samples);
}

TEST(SynthLoop, TailsWrapToTheStart) {
  // The one note's long release runs past the loop's end and is heard again at its start.
  const SynthClip clip = MustSynthesize("tempo 120\nloop\n[track]\nadsr 0 0 1 0.4\nnotes r:4 A4:4\n");
  // A rest and a note of 0.5 s each make a loop of exactly 1 s: the release must not lengthen it.
  ASSERT_EQ(clip.samples.size(), 44100u);
  int startPeak = 0;
  // The first 0.1 s lies inside the opening rest, so anything heard there can only be the release,
  // which runs 0.4 s past the end and wraps round.
  for (size_t n = 0; n < 4410; ++n)
    startPeak = std::max(startPeak, std::abs(static_cast<int>(clip.samples[n])));
  EXPECT_GT(startPeak, 1000);
}

struct ErrorCase {
  const char* text;
  // Counted from 1. A fault in a setting is expected at that setting's line, while a fault of a
  // whole section, such as a layer without a length, is expected at its header.
  int line;
  const char* words;  // part of the message
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << OneLine(c.text); }

class SynthError : public testing::TestWithParam<ErrorCase> {};

TEST_P(SynthError, NamesTheLineAndTheProblem) {
  std::string error;
  EXPECT_FALSE(SynthesizeSound(GetParam().text, &error).has_value());
  EXPECT_EQ(error.rfind("line " + std::to_string(GetParam().line) + ": ", 0), 0u) << error;
  EXPECT_NE(error.find(GetParam().words), std::string::npos) << error;
  // Refused while planning, with the same words: rendering never fails.
  std::string planned;
  EXPECT_FALSE(PlanSound(GetParam().text, &planned).has_value());
  EXPECT_EQ(planned, error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SynthError,
    testing::Values(ErrorCase{"", 1, "nothing to play"},
                    ErrorCase{"# only a comment\n\npeak 0.5\n", 3, "nothing to play"},
                    ErrorCase{"[layer]\nwave sinus\nlength 1\n", 2, "unknown wave 'sinus'"},
                    ErrorCase{"[layer]\nlength 1\nvolume 2\n", 3, "out of range"},
                    ErrorCase{"[layer]\nlength abc\n", 2, "must be a number"},
                    ErrorCase{"[layer]\nlength 1\nfreq\n", 3, "expected 'freq"},
                    ErrorCase{"[layer]\nlength 1\nfrequency 440\n", 3, "unknown setting 'frequency'"},
                    ErrorCase{"[layer]\nlength 1\nfreq 440\nfreq 220\n", 4, "given twice"},
                    ErrorCase{"[layer]\n", 1, "needs a length"},
                    ErrorCase{"duration 1\n[layer]\nstart 2\n", 2, "starts at or after"},
                    ErrorCase{"[layer]\nlength 1\nnotes C4\n", 3, "belongs in a [track]"},
                    ErrorCase{"[layer]\nlength 1\ntempo 100\n", 3, "before the first section"},
                    ErrorCase{"volume 1\n[layer]\nlength 1\n", 1, "belongs in a [layer] or [track]"},
                    ErrorCase{"[sound]\n", 1, "unknown section"}, ErrorCase{"[track\n", 1, "ends with ']'"},
                    ErrorCase{"[track]\nwave saw\n", 1, "no notes"},
                    ErrorCase{"[track]\nnotes C4 H4\n", 2, "unknown note 'H4'"},
                    ErrorCase{"[track]\nnotes C4:0\n", 2, "bad note length"},
                    ErrorCase{"[track]\nnotes C4:4x\n", 2, "bad note length"},
                    ErrorCase{"[track]\nnotes (C4 D4\n", 2, "without its ')'"},
                    ErrorCase{"[track]\nnotes C4 D4)*2\n", 2, "')' without"},
                    ErrorCase{"[track]\nnotes (C4)*0\n", 2, "repeat"},
                    ErrorCase{"tempo 120\n[track]\nnotes ((((C4:1)*256)*256)*256)\n", 3,
                              "notes in one track"},
                    ErrorCase{"tempo 10\n[track]\nnotes (C4:1)*100\n", 3, "longer than"},
                    ErrorCase{"[track]\nadsr 0 0 1 10\nnotes ((x:64)*64)*50\n", 1, "too much to render"},
                    ErrorCase{"[layer]\nwave saw 0.5\nlength 1\n", 2, "only a square"},
                    ErrorCase{"[track]\nfreq 100 200\nnotes x\n", 2, "freq takes one value"},
                    ErrorCase{"[layer]\nlength inf\n", 2, "must be a number"},
                    ErrorCase{"peak 0\n[layer]\nlength 1\n", 1, "out of range"},
                    ErrorCase{"loop yes\n", 1, "expected 'loop'"}, ErrorCase{"seed -1\n", 1, "seed must be"},
                    ErrorCase{"[layer]\r\nlength 1\r\ncrush 4.5\r\n", 3, "whole number"}));

// The whole message is compared, so the second call must replace the text left in error by the
// first and not add to it.
TEST(SynthError, FileThatCannotBeReadSaysSo) {
  std::string error;
  EXPECT_FALSE(SynthesizeSoundFile("/nonexistent/none.sfx", &error).has_value());
  EXPECT_EQ(error, "/nonexistent/none.sfx: cannot open the file: No such file or directory");
  // A folder in the sound's place is refused before any read.
  EXPECT_FALSE(SynthesizeSoundFile("/tmp", &error).has_value());
  EXPECT_EQ(error, "/tmp: not a regular file (a folder)");
}

TEST(SynthError, GarbageNeverCrashes) {
  // Every line of a real description replaced in turn by a variety of bad or odd words.
  const std::string base =
      "peak 0.8\ntempo 200\n[layer]\nwave square 0.3\nfreq 800 200\nlength 0.1\nvibrato 5 1\n"
      "[track]\nwave noise\nlowpass 3000 100\ncrush 4 1000\nnotes C4:16 (x:32)*3\n";
  // Some of these are malformed and others are well-formed settings with extreme values or in the
  // wrong section. A few may still give a valid description, depending on the line they replace.
  const char* junk[] = {"",
                        "[",
                        "]",
                        "notes",
                        "freq -1",
                        "adsr 1 2 3",
                        "(",
                        ")*9",
                        "\x01\xff\x80",
                        "notes ((((((",
                        "len 0",
                        "tremolo 1e308 1",
                        "crush 0",
                        "lowpass 5 5",
                        "echo 2 0.95",
                        "duration 1e-9",
                        "notes :4.",
                        "slide 96"};
  std::vector<std::string> lines;
  std::istringstream in(base);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  for (size_t i = 0; i < lines.size(); ++i) {
    for (const char* j : junk) {
      std::string text;
      // Rebuilds the text with only line i swapped. Each line gets back the newline that getline
      // removed, so the number of lines stays the same.
      for (size_t k = 0; k < lines.size(); ++k) text += (k == i ? std::string(j) : lines[k]) + "\n";
      std::string error;
      const std::optional<SynthClip> clip = SynthesizeSound(text, &error);
      if (!clip) {
        // Either outcome is accepted, but it must be a proper one: an error that names a line, or
        // a clip with at least one sample. A duration of 1e-9 s, for instance, must not come back
        // as an empty clip.
        EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
      } else {
        EXPECT_FALSE(clip->samples.empty());
      }
    }
  }
}

// The fourteen sound names of the catalogue.
const char* const kCatalogue[] = {"SoundTheme",       "ButtonClick",      "CollectItem",     "FillSkillMax",
                                  "ShootSenjataBiru", "ShootSenjataPink", "ShootSenjataApi", "HitSenjataBiru",
                                  "ShootEnemy",       "HitEnemy",         "AlarmModeRame",   "EffekSkillDash",
                                  "EffekSkillKebal1", "EffekSkillKebal2"};

// Unlike a check on fixed names, this also covers files added later. If the folder is missing,
// directory_iterator throws and the test fails; it is not skipped.
TEST(SynthData, EveryFileInDataSoundsParses) {
  const std::filesystem::path dir = std::filesystem::path(EMBERFALL_DATA_DIR) / "sounds";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".sfx") continue;
    ++files;
    std::string error;
    const std::optional<SynthClip> clip = SynthesizeSoundFile(entry.path().string(), &error);
    ASSERT_TRUE(clip.has_value()) << error;
    EXPECT_FALSE(clip->samples.empty()) << entry.path();
    // Catches a file that parses but is silent or almost so.
    EXPECT_GT(Peak(*clip), 1000) << entry.path();
  }
  // At least one file for each catalogue name; more are allowed.
  EXPECT_GE(files, 14);
}

TEST(SynthData, EveryCatalogueNameHasAFittingSound) {
  const std::filesystem::path dir = std::filesystem::path(EMBERFALL_DATA_DIR) / "sounds";
  for (const char* name : kCatalogue) {
    std::string error;
    const std::optional<SynthClip> clip =
        SynthesizeSoundFile((dir / (std::string(name) + ".sfx")).string(), &error);
    // Stops at the first name whose file is missing or refused, because the clip is dereferenced
    // next.
    ASSERT_TRUE(clip.has_value()) << error;
    const double seconds = static_cast<double>(clip->samples.size()) / clip->sampleRate;
    // The theme is held to a range of 15 to 30 s, while the other names have only an upper limit.
    if (std::string(name) == "SoundTheme") {
      EXPECT_GE(seconds, 15.0);
      EXPECT_LE(seconds, 30.0);
    } else {
      EXPECT_LE(seconds, 1.5) << name;  // effects are played often; most are far shorter
    }
  }
}

}  // namespace
}  // namespace emberfall
