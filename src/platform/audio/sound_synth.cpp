/*
 * Turns a text description of a sound into 16-bit samples in three stages. Parser reads the text
 * line by line into a Description and stops at the first error; Plan fixes the clip's length,
 * turns layers and notes into sounds placed in samples, and refuses too much work; Render mixes
 * those sounds, adds echoes and scales the result. PlanSound runs the first two stages and
 * RenderSound the last, so a caller can learn the length and the errors early and pay for the
 * samples later. Rendering only reads the plan, and its noise comes from seeds in it, so rendering
 * a plan again gives the same samples.
 */
#include "platform/audio/sound_synth.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <utility>

#include "platform/io/read_file.h"

namespace emberfall {
namespace {

constexpr double kRate = kSynthSampleRate;
constexpr double kPi = 3.14159265358979323846;
// Limits that keep bad content from asking for unbounded memory or work.
constexpr double kMaxContentSeconds = 120.0;  // where a layer or track may end
constexpr double kMaxTailSeconds = 10.0;      // a release or an echo tail
constexpr size_t kMaxNotes = 100000;          // per track, after repeats
constexpr double kMaxVoiceSamples = 40e6;     // all notes and layers together (about 15 minutes of sound)
constexpr double kEchoFloor = 0.001;          // an echo tail ends when its repeats fall below this (-60 dB)
constexpr size_t kFilterUpdate = 16;          // samples between coefficient updates of a sweeping filter
constexpr size_t kModulationUpdate = 8;       // samples between updates of vibrato and tremolo (5.5 kHz)
// RenderTone tests for a filter update inside its modulation update. With a period that is not a
// multiple, filters would be retuned only where both periods meet, which is less often than
// kFilterUpdate says.
static_assert(kFilterUpdate % kModulationUpdate == 0, "filters are retuned on modulation updates");

enum class Wave { kSine, kSquare, kSaw, kTriangle, kNoise };

// A value that moves exponentially from `from` to `to` over `seconds` (0: the whole sound), then holds.
struct Sweep {
  // RenderTone reads this for the two filters only; a pitch applies whether or not `on` is set.
  bool on = false;
  double from = 0, to = 0, seconds = 0;
};

// How one section sounds; the fields mirror the keywords of the language.
struct Voice {
  Wave wave = Wave::kSine;
  double duty = 0.5;
  Sweep freq{true, 440, 440, 0};  // layers: the pitch; tracks: the pitch of `x` hits (from only)
  double slideSemitones = 0;      // tracks: each note slides by this much
  double slideSeconds = 0;        // over this time (0: the whole note)
  double volume = 1;
  double attack = 0.002, decay = 0, sustain = 1, release = 0.01;  // seconds, sustain level 0..1
  double vibratoRate = 0, vibratoDepth = 0;                       // Hz, semitones
  double tremoloRate = 0, tremoloDepth = 0;                       // Hz, 0..1
  Sweep lowpass, highpass;                                        // Hz
  int crushBits = 0;                                              // 0: off
  double crushRate = 0;                                           // Hz of the sample-and-hold, 0: off
};

// A beat is a quarter note whatever the tempo, since NoteToken counts 4.0 / N beats for ":N".
// Seconds appear only in PlanTones. An `x` hit keeps 0 here until then, so a track's freq line may
// come after its notes.
struct Note {
  double beat;   // start, in beats from the track's start
  double beats;  // written length
  double hz;     // 0: an `x` hit at the track's freq
};

struct Section {
  bool track = false;
  int line = 0;  // of the [layer] / [track] header
  Voice voice;
  double start = 0;    // seconds
  // Finish replaces -1 by the time from the layer's start to the clip's duration, so PlanTones and
  // Plan see a positive length.
  double length = -1;  // layers, seconds; -1: to the clip's end
  double gate = 1;     // tracks: fraction of each note held before the release
  int defaultLen = 4;  // tracks: the note length written without ":N"
  std::vector<Note> notes;
  double beats = 0;  // tracks: total written length, rests included
  double echoDelay = 0, echoFeedback = 0;
  // Line leaves "notes" out of this list, since a track may spread its notes over several lines.
  std::vector<std::string> keys;  // given so far, to report repeats
};

struct Description {
  double duration = -1;  // seconds; -1: from the content
  double peak = 0.9;
  double tempo = 120;
  bool loop = false;
  uint32_t seed = 1;
  std::vector<Section> sections;
  // The last line that held any words; Finish reports an empty description there rather than at
  // trailing blank lines or comments.
  int lastLine = 1;
};

// Quotes input for an error message. Control and non-ASCII bytes become '?' one by one, and
// anything beyond 32 bytes is cut, so bad content cannot break up or flood the message.
std::string Show(std::string_view s) {
  std::string out;
  for (char c : s.substr(0, 32)) out += (c >= 32 && c < 127) ? c : '?';
  if (s.size() > 32) out += "...";
  return "'" + out + "'";
}

std::string Num(double v) {
  std::ostringstream os;
  os << v;
  return os.str();
}

bool ParseDouble(std::string_view s, double* out) {
  double v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole word must be used up, so "1.5x" fails. from_chars also accepts "inf" and "nan", and
  // a NaN would pass the range test in Number because both of its comparisons are false; hence
  // isfinite.
  if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

bool ParseInt(std::string_view s, long long* out) {
  long long v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return false;
  *out = v;
  return true;
}

// "A4", "C#5", "Eb3" (octaves 0 to 9) to Hz; false if s is not a note name.
bool ParseNoteName(std::string_view s, double* hz) {
  // Indexed by letter, while octaves count from C. A4 gives 12 * (4 + 1) + 9 = 69, the reference
  // for 440 Hz. An accidental may cross the octave: Cb4 has semitone -1 and becomes 59, the same
  // pitch as B3.
  static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G, from C
  if (s.size() < 2 || s[0] < 'A' || s[0] > 'G') return false;
  int semitone = kSemitone[s[0] - 'A'];
  size_t i = 1;
  if (s[i] == '#') {
    ++semitone, ++i;
  } else if (s[i] == 'b') {
    --semitone, ++i;
  }
  // The length test must come first: for "C#", i is already 2, the size of the word, and s[i] must
  // not be read.
  if (i + 1 != s.size() || s[i] < '0' || s[i] > '9') return false;
  const int midi = 12 * (s[i] - '0' + 1) + semitone;
  *hz = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
  return true;
}

// The words are views into `line`, so the text behind it must outlive them. Carriage returns count
// as white space, which lets files with Windows line ends parse unchanged.
std::vector<std::string_view> SplitWords(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    size_t j = i;
    while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
    if (j > i) words.push_back(line.substr(i, j - i));
    i = j;
  }
  return words;
}

// Removes a comment: '#' at the start of a word (so "C#4" is a note, "# text" a comment).
std::string_view StripComment(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1])))) {
      return line.substr(0, i);
    }
  }
  return line;
}

// Its methods return false once an error has been written, so checks chain with && and the first
// failure ends the parse. A Parser serves one text, because line_ counts on from where it stands.
class Parser {
 public:
  explicit Parser(std::string* error) : error_(error) {}

  bool Parse(std::string_view text, Description* d) {
    d_ = d;
    size_t pos = 0;
    // `<=` gives a last line without a newline its turn, and an empty text one empty line. pos
    // then becomes text.size() + 1, which ends the loop.
    while (pos <= text.size()) {
      size_t end = text.find('\n', pos);
      if (end == std::string_view::npos) end = text.size();
      ++line_;
      const std::string_view raw = StripComment(text.substr(pos, end - pos));
      pos = end + 1;
      const std::vector<std::string_view> words = SplitWords(raw);
      if (words.empty()) continue;
      d_->lastLine = line_;
      if (!Line(raw, words)) return false;
    }
    return Finish();
  }

 private:
  bool Fail(const std::string& message) {
    if (error_) *error_ = "line " + std::to_string(line_) + ": " + message;
    return false;
  }
  // For problems found after the reading is over, when line_ stands at the end of the text: it
  // moves line_ back to the line to blame.
  bool FailAt(int line, const std::string& message) {
    line_ = line;
    return Fail(message);
  }

  // A number within [lo, hi] for the value called `what`.
  bool Number(std::string_view word, double lo, double hi, const std::string& what, double* out) {
    double v = 0;
    if (!ParseDouble(word, &v)) return Fail(what + " must be a number, not " + Show(word));
    // Both bounds are inclusive. The positive lower bounds the callers pass for frequencies matter
    // later, because pitch slides and filter sweeps divide by their starting value.
    if (v < lo || v > hi) {
      return Fail(what + " " + Num(v) + " is out of range (" + Num(lo) + " to " + Num(hi) + ")");
    }
    *out = v;
    return true;
  }

  // A frequency in Hz or a note name.
  bool Frequency(std::string_view word, const std::string& what, double* out) {
    // The two forms cannot be confused, since a note name starts with a capital A to G and a
    // number does not.
    if (ParseNoteName(word, out)) return true;
    return Number(word, 1, 20000, what, out);
  }

  // Counts the words after the keyword. It has to run before w[1] and later words are read; the &&
  // chains in the callers rely on that order.
  bool Count(const std::vector<std::string_view>& w, size_t lo, size_t hi, const char* usage) {
    const size_t n = w.size() - 1;
    if (n < lo || n > hi) return Fail("expected '" + std::string(usage) + "'");
    return true;
  }

  bool Line(std::string_view raw, const std::vector<std::string_view>& w) {
    const std::string_view key = w[0];
    if (key.front() == '[') return Header(w);
    // Global settings are accepted only before the first header. The tempo is therefore final when
    // the first notes are read, and Notes can turn beats into seconds at once.
    if (d_->sections.empty()) return GlobalKey(key, w);
    Section& s = d_->sections.back();
    if (key != "notes") {
      if (std::find(s.keys.begin(), s.keys.end(), key) != s.keys.end()) {
        return Fail(Show(key) + " is given twice in this section");
      }
      s.keys.emplace_back(key);
    }
    return SectionKey(raw, key, w, s);
  }

  bool Header(const std::vector<std::string_view>& w) {
    std::string joined;
    // Joining the words with single spaces and splitting again without the brackets lets "[track
    // bass]" and "[ track  bass ]" mean the same. A lone "[" fails the test for ']' below, so
    // substr has at least two characters to drop.
    for (std::string_view x : w) joined += std::string(x) + " ";
    joined.pop_back();
    if (joined.back() != ']') return Fail("a section header ends with ']': " + Show(joined));
    const std::vector<std::string_view> inner =
        SplitWords(std::string_view(joined).substr(1, joined.size() - 2));
    if (inner.empty() || (inner[0] != "layer" && inner[0] != "track") || inner.size() > 2) {
      return Fail("unknown section " + Show(joined) +
                  " (expected [layer], [track] or with a name: [track bass])");
    }
    Section s;
    s.track = inner[0] == "track";
    s.line = line_;
    // Line hands the following settings to sections.back(), so pushing the section is what makes
    // it the current one. Its optional name is checked for word count but not kept.
    d_->sections.push_back(std::move(s));
    return true;
  }

  bool GlobalKey(std::string_view key, const std::vector<std::string_view>& w) {
    if (key == "duration")
      return Count(w, 1, 1, "duration SECONDS") &&
             Number(w[1], 0.001, kMaxContentSeconds, "duration", &d_->duration);
    if (key == "peak") return Count(w, 1, 1, "peak LEVEL") && Number(w[1], 0.01, 1, "peak", &d_->peak);
    if (key == "tempo") return Count(w, 1, 1, "tempo BPM") && Number(w[1], 10, 1000, "tempo", &d_->tempo);
    if (key == "loop") {
      if (!Count(w, 0, 0, "loop")) return false;
      d_->loop = true;
      return true;
    }
    if (key == "seed") {
      long long v = 0;
      if (!Count(w, 1, 1, "seed NUMBER")) return false;
      if (!ParseInt(w[1], &v) || v < 0 || v > 0xffffffffLL)
        return Fail("seed must be a whole number from 0 to 4294967295");
      d_->seed = static_cast<uint32_t>(v);
      return true;
    }
    // Used only for the message: a known keyword in the wrong place gets a hint about where it
    // belongs instead of "unknown setting".
    static constexpr const char* kSectionKeys[] = {
        "wave",  "freq", "volume", "adsr",   "vibrato", "tremolo", "lowpass", "highpass",
        "crush", "echo", "start",  "length", "notes",   "len",     "gate",    "slide"};
    for (const char* k : kSectionKeys) {
      if (key == k) return Fail(Show(key) + " belongs in a [layer] or [track] section");
    }
    return Fail("unknown setting " + Show(key) +
                " (before the first section: duration, peak, tempo, loop, seed)");
  }

  // Reads START [END [SECONDS]]. With `notes` set, note names are accepted and the lower limit is
  // 1 Hz instead of 10. Without a SECONDS word, `seconds` stays 0 and the sweep spans the whole
  // sound.
  bool SweepArgs(const std::vector<std::string_view>& w, const char* usage, Sweep* sweep, bool notes) {
    if (!Count(w, 1, 3, usage)) return false;
    const std::string what = std::string(w[0]);
    sweep->on = true;
    if (notes ? !Frequency(w[1], what, &sweep->from) : !Number(w[1], 10, 20000, what, &sweep->from))
      return false;
    // Without an end value the sweep must stand still; otherwise `to` would keep its default and
    // the sound would drift towards it.
    sweep->to = sweep->from;
    if (w.size() > 2 && (notes ? !Frequency(w[2], what + " end", &sweep->to)
                               : !Number(w[2], 10, 20000, what + " end", &sweep->to))) {
      return false;
    }
    if (w.size() > 3 && !Number(w[3], 0.001, kMaxContentSeconds, what + " time", &sweep->seconds))
      return false;
    return true;
  }

  // Tries the keywords both kinds of section share, then those of the section's own kind, then
  // keywords that belong elsewhere, which get a message of their own. A new keyword needs an entry
  // in kSectionKeys too, or using it before the first header is reported as unknown.
  bool SectionKey(std::string_view raw, std::string_view key, const std::vector<std::string_view>& w,
                  Section& s) {
    Voice& v = s.voice;
    if (key == "wave") {
      if (!Count(w, 1, 2, "wave sine|square|saw|triangle|noise [DUTY]")) return false;
      static constexpr std::pair<const char*, Wave> kWaves[] = {{"sine", Wave::kSine},
                                                                {"square", Wave::kSquare},
                                                                {"saw", Wave::kSaw},
                                                                {"triangle", Wave::kTriangle},
                                                                {"noise", Wave::kNoise}};
      bool found = false;
      for (auto [name, wave] : kWaves) {
        if (w[1] == name) v.wave = wave, found = true;
      }
      if (!found)
        return Fail("unknown wave " + Show(w[1]) + " (expected sine, square, saw, triangle or noise)");
      if (w.size() > 2) {
        if (v.wave != Wave::kSquare) return Fail("only a square wave takes a duty");
        return Number(w[2], 0.01, 0.99, "duty", &v.duty);
      }
      return true;
    }
    if (key == "freq") {
      if (s.track) {
        if (w.size() > 2)
          return Fail("in a track, freq takes one value (the pitch of x hits); slide bends notes");
        // Sets only `from`: PlanTones takes a hit's pitch from it and works out the end pitch from
        // the slide, so `to` is not read for a track.
        return Count(w, 1, 1, "freq HZ") && Frequency(w[1], "freq", &v.freq.from);
      }
      return SweepArgs(w, "freq HZ [END_HZ [SECONDS]]", &v.freq, true);
    }
    if (key == "volume") return Count(w, 1, 1, "volume LEVEL") && Number(w[1], 0, 1, "volume", &v.volume);
    if (key == "adsr") {
      return Count(w, 4, 4, "adsr ATTACK DECAY SUSTAIN RELEASE") &&
             Number(w[1], 0, kMaxTailSeconds, "attack", &v.attack) &&
             Number(w[2], 0, kMaxTailSeconds, "decay", &v.decay) &&
             Number(w[3], 0, 1, "sustain", &v.sustain) &&
             Number(w[4], 0, kMaxTailSeconds, "release", &v.release);
    }
    if (key == "vibrato") {
      return Count(w, 2, 2, "vibrato RATE_HZ SEMITONES") &&
             Number(w[1], 0.01, 100, "vibrato rate", &v.vibratoRate) &&
             Number(w[2], 0, 24, "vibrato depth", &v.vibratoDepth);
    }
    if (key == "tremolo") {
      return Count(w, 2, 2, "tremolo RATE_HZ DEPTH") &&
             Number(w[1], 0.01, 200, "tremolo rate", &v.tremoloRate) &&
             Number(w[2], 0, 1, "tremolo depth", &v.tremoloDepth);
    }
    if (key == "lowpass") return SweepArgs(w, "lowpass HZ [END_HZ [SECONDS]]", &v.lowpass, false);
    if (key == "highpass") return SweepArgs(w, "highpass HZ [END_HZ [SECONDS]]", &v.highpass, false);
    if (key == "crush") {
      double bits = 0;
      if (!Count(w, 1, 2, "crush BITS [HZ]") || !Number(w[1], 1, 16, "crush bits", &bits)) return false;
      // Read as a double so that "7.5" gets this message rather than "must be a number"; "8.0" is
      // accepted.
      if (bits != std::floor(bits)) return Fail("crush bits must be a whole number");
      v.crushBits = static_cast<int>(bits);
      return w.size() < 3 || Number(w[2], 100, kRate, "crush rate", &v.crushRate);
    }
    if (key == "echo") {
      return Count(w, 2, 2, "echo SECONDS FEEDBACK") && Number(w[1], 0.001, 2, "echo delay", &s.echoDelay) &&
             Number(w[2], 0, 0.95, "echo feedback", &s.echoFeedback);
    }
    if (key == "start")
      return Count(w, 1, 1, "start SECONDS") && Number(w[1], 0, kMaxContentSeconds, "start", &s.start);
    if (!s.track) {
      if (key == "length") {
        return Count(w, 1, 1, "length SECONDS") &&
               Number(w[1], 0.001, kMaxContentSeconds, "length", &s.length);
      }
      if (key == "notes" || key == "len" || key == "gate" || key == "slide") {
        return Fail(Show(key) + " belongs in a [track]; a [layer] plays one sound");
      }
    } else {
      if (key == "notes") {
        if (!Count(w, 1, SIZE_MAX, "notes NOTE...")) return false;
        // Notes gets the raw text instead of the words because brackets and bar lines need no
        // spaces around them, as in "(C4 E4)*2". The keyword is the first word, so find stops at
        // it, and 5 is its length.
        const size_t at = raw.find("notes");
        return Notes(raw.substr(at + 5), s);
      }
      if (key == "len") {
        long long n = 0;
        if (!Count(w, 1, 1, "len N")) return false;
        if (!ParseInt(w[1], &n) || n < 1 || n > 64)
          return Fail("len must be a whole number from 1 to 64 (4: quarter)");
        s.defaultLen = static_cast<int>(n);
        return true;
      }
      if (key == "gate") return Count(w, 1, 1, "gate FRACTION") && Number(w[1], 0.01, 1, "gate", &s.gate);
      if (key == "slide") {
        return Count(w, 1, 2, "slide SEMITONES [SECONDS]") &&
               Number(w[1], -96, 96, "slide", &v.slideSemitones) &&
               (w.size() < 3 || Number(w[2], 0.001, kMaxContentSeconds, "slide time", &v.slideSeconds));
      }
      if (key == "length") return Fail("a [track]'s length comes from its notes; 'length' is for a [layer]");
    }
    if (key == "duration" || key == "peak" || key == "tempo" || key == "loop" || key == "seed") {
      return Fail(Show(key) + " belongs before the first section");
    }
    return Fail("unknown setting " + Show(key));
  }

  // One "notes" line: note tokens (C4, D#4:8, Eb3:4., r:2, x:16), '|' bar lines, and groups "( ... )*N".
  bool Notes(std::string_view text, Section& s) {
    // What was already there when a '(' was met: the number of notes and the beat. The stack lets
    // groups nest. In "(C4:4 (E4:8)*2)*3" the inner group adds one copy, giving 3 notes over 2
    // beats; the outer one adds 6 more at offsets of 2 and 4 beats, giving 9 notes over 6 beats.
    struct Open {
      size_t firstNote;
      double beat;
    };
    std::vector<Open> open;
    size_t i = 0;
    auto isBreak = [](char c) {
      return std::isspace(static_cast<unsigned char>(c)) || c == '(' || c == ')' || c == '|';
    };
    while (i < text.size()) {
      const char c = text[i];
      if (std::isspace(static_cast<unsigned char>(c)) || c == '|') {
        ++i;
      } else if (c == '(') {
        open.push_back({s.notes.size(), s.beats});
        ++i;
      } else if (c == ')') {
        if (open.empty()) return Fail("')' without a '(' before it on this line");
        ++i;
        // A ')' without "*N" plays its group once and adds nothing. A '*' with no digits after it
        // leaves an empty string, which ParseInt refuses.
        long long count = 1;
        if (i < text.size() && text[i] == '*') {
          size_t j = ++i;
          while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
          if (!ParseInt(text.substr(i, j - i), &count) || count < 1 || count > 256) {
            return Fail("a group's repeat is ')*N' with N from 1 to 256");
          }
          i = j;
        }
        const Open o = open.back();
        open.pop_back();
        const size_t n = s.notes.size() - o.firstNote;
        const double groupBeats = s.beats - o.beat;
        // Tested before copying, so a large repeat is refused without building it. n is at most
        // kMaxNotes and count at most 256, so the product stays far from overflow.
        if (s.notes.size() + n * static_cast<size_t>(count - 1) > kMaxNotes) {
          return Fail("more than " + std::to_string(kMaxNotes) + " notes in one track");
        }
        for (long long k = 1; k < count; ++k) {
          for (size_t j = 0; j < n; ++j) {
            // Copies go behind the originals, which stay at firstNote onwards. Each is therefore
            // shifted from the original by k whole groups, not from the copy before it.
            Note copy = s.notes[o.firstNote + j];
            copy.beat += static_cast<double>(k) * groupBeats;
            s.notes.push_back(copy);
          }
        }
        // The group's own beats are already counted, so only the repeats are added. Rests count as
        // well: a group of rests adds no notes but still moves the time on.
        s.beats += groupBeats * static_cast<double>(count - 1);
      } else {
        // The current character is not a break here, so a token has at least one character and the
        // outer loop moves forward.
        size_t j = i;
        while (j < text.size() && !isBreak(text[j])) ++j;
        if (!NoteToken(text.substr(i, j - i), s)) return false;
        i = j;
      }
    }
    if (!open.empty()) return Fail("'(' without its ')' (a group closes on the line it opens)");
    // s.beats runs on over all notes lines of the track, so the error names the line that crosses
    // the limit. The start time is left to Finish, because a start line may still follow.
    if (s.beats * 60.0 / d_->tempo > kMaxContentSeconds) {
      return Fail("the track is longer than " + Num(kMaxContentSeconds) + " s");
    }
    return true;
  }

  bool NoteToken(std::string_view token, Section& s) {
    std::string_view name = token;
    int denominator = s.defaultLen;
    int dots = 0;
    if (const size_t colon = token.find(':'); colon != std::string_view::npos) {
      name = token.substr(0, colon);
      std::string_view len = token.substr(colon + 1);
      while (!len.empty() && len.back() == '.') len.remove_suffix(1), ++dots;
      long long n = 0;
      if (!ParseInt(len, &n) || n < 1 || n > 64 || dots > 3) {
        return Fail("bad note length in " + Show(token) +
                    " (expected :N with N from 1 to 64, then up to 3 dots)");
      }
      denominator = static_cast<int>(n);
    }
    double hz = 0;
    if (name == "r" || name == "x") {
      hz = 0;
    } else if (!ParseNoteName(name, &hz)) {
      return Fail("unknown note " + Show(token) +
                  " (expected a name like C4, D#4 or Eb4, r for a rest, x for a hit)");
    }
    // Each dot adds half of the previous addition: no dots give a factor of 1, one 1.5, two 1.75.
    // "D#4:8." is 4 / 8 * 1.5 = 0.75 beats.
    const double beats = 4.0 / denominator * (2.0 - std::pow(0.5, dots));
    if (name != "r") {
      if (s.notes.size() >= kMaxNotes)
        return Fail("more than " + std::to_string(kMaxNotes) + " notes in one track");
      s.notes.push_back({s.beats, beats, hz});
    }
    // Runs for rests too, which have no Note but push later notes back. A rest at the end makes
    // the track longer, which sets the length of a looping clip without a duration.
    s.beats += beats;
    return true;
  }

  // Checks what depends on several settings and so has to wait for the last line, since settings
  // within a section come in any order. It also fills in missing layer lengths: a duration of 2
  // and a start of 0.5 give 1.5 seconds.
  bool Finish() {
    if (d_->sections.empty()) return FailAt(d_->lastLine, "nothing to play: add a [layer] or a [track]");
    for (Section& s : d_->sections) {
      if (s.track) {
        if (s.beats <= 0) return FailAt(s.line, "this track has no notes");
        if (s.start + s.beats * 60.0 / d_->tempo > kMaxContentSeconds) {
          return FailAt(s.line, "this track ends after " + Num(kMaxContentSeconds) + " s");
        }
      } else {
        if (s.length < 0) {
          if (d_->duration < 0) return FailAt(s.line, "this layer needs a length (or the clip a duration)");
          s.length = d_->duration - s.start;
          if (s.length <= 0) return FailAt(s.line, "this layer starts at or after the clip's end");
        }
        if (s.start + s.length > kMaxContentSeconds) {
          return FailAt(s.line, "this layer ends after " + Num(kMaxContentSeconds) + " s");
        }
      }
    }
    return true;
  }

  std::string* error_;
  Description* d_ = nullptr;
  int line_ = 0;
};

// ---- Rendering ----

uint32_t Mix(uint32_t a, uint32_t b) {
  // Unsigned arithmetic wraps by definition, so the same inputs give the same seed on every
  // platform. Changing any constant here changes the noise of every existing description.
  uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  // The noise generator in RenderTone is a xorshift, which would stay at 0 for good if it were
  // seeded with 0.
  return h ? h : 1;
}

// Band-limiting correction for a step in a naive saw or square (PolyBLEP); t is the phase, dt its step.
inline double PolyBlep(double t, double dt) {
  // Smooths one sample on either side of a jump. Just after the wrap the result is near -1 and
  // just before it near +1, so the saw, which subtracts it, meets at 0 from both sides instead of
  // leaping from 1 to -1. The two ranges must not overlap, so dt has to stay below 0.5; maxStep in
  // RenderTone sees to that.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// Two-pole state-variable filter (topology-preserving transform), Butterworth damping.
struct Svf {
  static constexpr double kDamping = 1.41421356237;
  // a1 to a3 are coefficients set by Tune; ic1 and ic2 are the filter's memory. Tune leaves the
  // memory alone, so a sweep can retune in mid-sound without starting the filter afresh.
  double a1 = 0, a2 = 0, a3 = 0, ic1 = 0, ic2 = 0;
  void Tune(double hz) {
    // The tangent runs off to infinity at half the sample rate, so the cutoff is held below it.
    const double g = std::tan(kPi * std::min(hz, 0.45 * kRate) / kRate);
    a1 = 1.0 / (1.0 + g * (g + kDamping));
    a2 = g * a1;
    a3 = g * a2;
  }
  // Returns the low-pass output; *high gets the high-pass output.
  double Step(double v0, double* high) {
    // v1 and v2 must both be worked out from the old memory before either part of it is updated.
    const double v3 = v0 - ic2;
    const double v1 = a1 * ic1 + a2 * v3;
    const double v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2.0 * v1 - ic1;
    ic2 = 2.0 * v2 - ic2;
    *high = v0 - kDamping * v1 - v2;
    return v2;
  }
};

double SweepAt(const Sweep& s, double x) {  // x: 0..1 through the sweep
  // Equal steps in x are equal musical intervals: from 400 to 100 Hz, x = 0.5 gives 200. The min
  // makes the end value hold once the sweep's time is over.
  return s.from == s.to ? s.from : s.from * std::pow(s.to / s.from, std::min(x, 1.0));
}

// sin(2 pi p) for a phase p in [0, 1): an odd polynomial after folding to a quarter wave (error < 4e-6).
inline double SinTurns(double p) {
  // Folding uses the symmetry about the quarter turns: p = 0.4 becomes 0.1 and p = 0.7 becomes
  // -0.2, which have the same sines. The polynomial is accurate only on that short range.
  double q = p < 0.5 ? p : p - 1.0;  // [-0.5, 0.5)
  if (q > 0.25) {
    q = 0.5 - q;
  } else if (q < -0.25) {
    q = -0.5 - q;
  }
  const double x = 2.0 * kPi * q;
  const double x2 = x * x;
  return x * (1.0 + x2 * (-1.0 / 6 + x2 * (1.0 / 120 + x2 * (-1.0 / 5040 + x2 * (1.0 / 362880)))));
}

// Rounds to the nearest sample. Negative times become 0, since converting them to size_t would
// give a huge or undefined length.
size_t ToSamples(double seconds) { return static_cast<size_t>(std::llround(std::max(0.0, seconds) * kRate)); }

// The attack-decay-sustain-release shape of one sound, in samples: attack linear, decay and release curved
// (fast, then slow), the release starting from the level the held part reached.
struct Envelope {
  size_t attack, decayEnd, gate, total;
  // gateLevel must stay the last member: members are initialised in the order declared, and Held
  // reads the attack, decay and sustain values.
  double invAttack, invDecay, invRelease, sustain, gateLevel;
  Envelope(const Voice& v, size_t gateSamples, size_t releaseSamples)
      : attack(ToSamples(v.attack)),
        decayEnd(attack + ToSamples(v.decay)),
        gate(gateSamples),
        total(gateSamples + releaseSamples),
        invAttack(attack > 0 ? 1.0 / static_cast<double>(attack) : 0.0),
        invDecay(decayEnd > attack ? 1.0 / static_cast<double>(decayEnd - attack) : 0.0),
        invRelease(releaseSamples > 0 ? 1.0 / static_cast<double>(releaseSamples) : 0.0),
        sustain(v.sustain),
        gateLevel(Held(gateSamples)) {}
  double Held(size_t i) const {
    if (i < attack) return static_cast<double>(i) * invAttack;
    if (i < decayEnd) {
      // x falls from 1 to 0 over the decay and is squared for the curve. With a sustain of 0.5,
      // the level halfway through is 0.5 + 0.5 * 0.25 = 0.625.
      const double x = 1.0 - static_cast<double>(i - attack) * invDecay;
      return sustain + (1.0 - sustain) * x * x;
    }
    return sustain;
  }
  // Starting from gateLevel avoids a jump when the gate ends early: with an attack of 100 samples
  // and a gate of 50, the release starts at 0.5, not at 1. i must be below total; with no release
  // samples the second branch is then not reached.
  double At(size_t i) const {
    if (i < gate) return Held(i);
    const double r = 1.0 - static_cast<double>(i - gate) * invRelease;
    return gateLevel * r * r;
  }
  // Samples after which the sound is silent for good.
  size_t Audible() const {
    if (sustain > 0) return total;
    return std::min(total, decayEnd + 1);  // no sustain: silent once the decay is over (a drum hit)
  }
};

// What differs between the sounds of one section; the settings they share stay in Voice. Both
// frequencies must be above 0, since the slide is a ratio.
struct Tone {
  double f0, f1;        // Hz, exponential slide from f0 to f1
  size_t slideSamples;  // over this many samples, then f1 holds
  size_t gate;          // samples held before the release
  size_t release;       // samples of release after the gate
  uint32_t seed;
};

// Renders one sound of voice v into *out (resized to the audible part of the sound).
void RenderTone(const Voice& v, const Tone& t, std::vector<float>* out) {
  const Envelope env(v, t.gate, t.release);
  // A silent voice yields an empty buffer, which AddInto then adds as nothing. Callers reuse one
  // buffer for many sounds, and leftovers in it do no harm because the loop writes every element.
  const size_t total = v.volume > 0 ? env.Audible() : 0;
  out->resize(total);
  if (total == 0) return;
  float* dst = out->data();
  // Multiplying the step by a constant factor per sample gives an even slide in pitch without a
  // pow call for each one. From 440 to 880 Hz over 100 samples the factor is 2^(1/100), about
  // 1.00696.
  const double ratio =
      t.slideSamples > 0 ? std::pow(t.f1 / t.f0, 1.0 / static_cast<double>(t.slideSamples)) : 1.0;
  const double maxStep = 0.45;  // of a cycle per sample: keeps the pitch below the Nyquist frequency
  const double vibratoStep = 2.0 * kPi * v.vibratoRate / kRate;
  const double tremoloStep = 2.0 * kPi * v.tremoloRate / kRate;
  // The number of steps on each side of zero: 4 bits give 8, so a value of 0.3 becomes round(2.4)
  // / 8 = 0.25.
  const double crushLevels = v.crushBits > 0 ? std::ldexp(1.0, v.crushBits - 1) : 0.0;
  // With a duty of 0.25 the wave is +1 for a quarter of the cycle and -1 for the rest, a mean of
  // -0.5, which is 2 * 0.25 - 1.
  const double dutyOffset = 2.0 * v.duty - 1.0;  // the square's mean, removed so it carries no DC
  const double lowSweep =
      v.lowpass.seconds > 0 ? v.lowpass.seconds * kRate : static_cast<double>(t.gate + t.release);
  const double highSweep =
      v.highpass.seconds > 0 ? v.highpass.seconds * kRate : static_cast<double>(t.gate + t.release);
  const bool lowMoves = v.lowpass.on && v.lowpass.from != v.lowpass.to;
  const bool highMoves = v.highpass.on && v.highpass.from != v.highpass.to;
  const bool filtered = v.lowpass.on || v.highpass.on;
  const bool crushed = crushLevels > 0 || v.crushRate > 0;
  Svf low, high;
  if (v.lowpass.on) low.Tune(v.lowpass.from);
  if (v.highpass.on) high.Tune(v.highpass.from);
  uint32_t rng = t.seed;
  // holdPhase starts at 1 so that the sample-and-hold takes the very first sample; from 0 the
  // sound would begin with a stretch of silence.
  double step = t.f0 / kRate, phase = 0, held = 0, holdPhase = 1.0;
  const double endStep = t.f1 / kRate;
  double vibrato = 1.0, gain = v.volume;  // modulations, updated every kModulationUpdate samples
  for (size_t i = 0; i < total; ++i) {
    if (i % kModulationUpdate == 0) {
      const double at = static_cast<double>(i);
      // The sine swings the pitch evenly in semitones: a depth of 12 ranges from half to twice the
      // frequency. The factor goes into dt and not into step, so vibrato does not build up in the
      // slide.
      if (v.vibratoDepth > 0) vibrato = std::exp2(v.vibratoDepth / 12.0 * std::sin(vibratoStep * at));
      if (v.tremoloDepth > 0)
        gain = v.volume * (1.0 - v.tremoloDepth * 0.5 * (1.0 - std::cos(tremoloStep * at)));
      if (filtered && i > 0 && i % kFilterUpdate == 0) {
        if (lowMoves) low.Tune(SweepAt(v.lowpass, at / lowSweep));
        if (highMoves) high.Tune(SweepAt(v.highpass, at / highSweep));
      }
    }
    // The cap also keeps dt below 1, so one subtraction is enough to bring the phase back into [0,
    // 1).
    const double dt = std::min(step * vibrato, maxStep);
    // Once the slide is over, the exact end step replaces the multiplied one, dropping the
    // rounding error built up on the way.
    step = i < t.slideSamples ? step * ratio : endStep;
    double x;
    switch (v.wave) {
      case Wave::kSine:
        x = SinTurns(phase);
        break;
      case Wave::kSquare: {
        // The phase measured from the falling edge: p2 is 0 where phase reaches the duty. The
        // square jumps twice per cycle, so each edge needs its own correction, with opposite
        // signs.
        double p2 = phase + 1.0 - v.duty;
        if (p2 >= 1.0) p2 -= 1.0;
        x = (phase < v.duty ? 1.0 : -1.0) + PolyBlep(phase, dt) - PolyBlep(p2, dt) - dutyOffset;
        break;
      }
      case Wave::kSaw:
        x = 2.0 * phase - 1.0 - PolyBlep(phase, dt);
        break;
      case Wave::kTriangle: {
        // The shift of three quarters starts the wave at 0 and rising, like the sine. A triangle
        // has corners but no jumps, so no PolyBlep is applied.
        double p = phase + 0.75;
        if (p >= 1.0) p -= 1.0;
        x = 4.0 * std::abs(p - 0.5) - 1.0;
        break;
      }
      case Wave::kNoise:
      default:
        // One xorshift step per sample; read as a signed number and divided by 2^31, it falls in
        // [-1, 1). The pitch has no influence on it.
        rng ^= rng << 13;
        rng ^= rng >> 17;
        rng ^= rng << 5;
        x = static_cast<int32_t>(rng) / 2147483648.0;
        break;
    }
    phase += dt;
    if (phase >= 1.0) phase -= 1.0;

    // Crushing comes before the filters, so they can soften its steps, and before the envelope, so
    // a fading sound keeps its resolution instead of dropping to 0 in coarse steps.
    if (crushed) {
      if (v.crushRate > 0) {
        holdPhase += v.crushRate / kRate;
        if (holdPhase >= 1.0) {
          holdPhase -= 1.0;
          held = x;
        }
        x = held;
      }
      if (crushLevels > 0) x = std::round(x * crushLevels) / crushLevels;
    }
    if (filtered) {
      double hp = 0;
      // With both filters on, the high-pass works on the low-pass output, which leaves the band
      // between them. The high-pass result of the first call is unused.
      if (v.lowpass.on) x = low.Step(x, &hp);
      if (v.highpass.on) {
        high.Step(x, &hp);
        x = hp;
      }
    }
    dst[i] = static_cast<float>(x * env.At(i) * gain);
  }
}

double EchoTail(const Section& s) {
  if (s.echoFeedback <= 0) return 0;
  // The number of repeats until feedback^n falls to the floor. For 0.5 that is ceil(9.97) = 10, so
  // a delay of 0.25 s gives a tail of 2.5 s. At 0.95 it takes 135 repeats, and long delays run
  // into the cap.
  const double repeats = std::ceil(std::log(kEchoFloor) / std::log(s.echoFeedback));
  return std::min(kMaxTailSeconds, repeats * s.echoDelay);
}

// A sound of a section, placed in samples from the section's start.
struct Placed {
  size_t offset;
  Tone tone;
};

// The sounds of one section; adds their lengths to *voiceSamples.
std::vector<Placed> PlanTones(const Description& d, const Section& s, uint32_t sectionIndex,
                              double* voiceSamples) {
  std::vector<Placed> tones;
  const Voice& v = s.voice;
  if (!s.track) {
    const size_t total = ToSamples(s.length);
    // A layer's release lies inside its length, while a track's note gets its release after the
    // gate. The min keeps total - release from wrapping below zero when the release is longer than
    // the layer.
    const size_t release = std::min(total, ToSamples(v.release));
    const size_t slide = v.freq.seconds > 0 ? ToSamples(v.freq.seconds) : total;
    tones.push_back(
        {0, {v.freq.from, v.freq.to, slide, total - release, release, Mix(d.seed, Mix(sectionIndex, 0))}});
  } else {
    const double secondsPerBeat = 60.0 / d.tempo;
    const size_t release = ToSamples(v.release);
    tones.reserve(s.notes.size());
    for (size_t n = 0; n < s.notes.size(); ++n) {
      const Note& note = s.notes[n];
      const double f0 = note.hz > 0 ? note.hz : v.freq.from;
      const double f1 = f0 * std::pow(2.0, v.slideSemitones / 12.0);
      // The gate shortens the held part, not the spacing: a quarter note at tempo 120 lasts 0.5 s,
      // and a gate of 0.8 holds it for 0.4 s. The release follows and may overlap the next note,
      // as the sounds are added together.
      const size_t gate = ToSamples(note.beats * secondsPerBeat * s.gate);
      const size_t slide = v.slideSeconds > 0 ? ToSamples(v.slideSeconds) : gate + release;
      // Section and note number both go into the seed, so noise hits get seeds of their own. Notes
      // count from 1 because 0 is used for a layer. Reordering sections changes their noise.
      const uint32_t seed = Mix(d.seed, Mix(sectionIndex, static_cast<uint32_t>(n + 1)));
      // The offset is rounded from the note's absolute time, not summed from rounded lengths, so
      // rounding does not build up over a long track.
      tones.push_back({ToSamples(note.beat * secondsPerBeat), {f0, f1, slide, gate, release, seed}});
    }
  }
  // Counts planned lengths, so silent or early-fading sounds weigh as much as the rest.
  for (const Placed& p : tones) *voiceSamples += static_cast<double>(p.tone.gate + p.tone.release);
  return tones;
}

// Adds src into dst from index at; past dst's end it wraps to the start (wrap) or is dropped.
void AddInto(std::vector<float>& dst, size_t at, const float* src, size_t count, bool wrap) {
  const size_t size = dst.size();
  if (size == 0) return;
  // Wrapping into 100 samples, 25 samples at 90 fill 90 to 99 and go on at 0 to 14. A source
  // longer than the destination goes round as often as it needs.
  if (wrap) at %= size;
  while (count > 0 && at < size) {
    const size_t run = std::min(count, size - at);
    for (size_t n = 0; n < run; ++n) dst[at + n] += src[n];
    src += run;
    count -= run;
    at = 0;
    if (!wrap) break;
  }
}

}  // namespace

// A checked description with its sounds placed: all that rendering needs.
struct SoundPlanData {
  // plans[i] holds the sounds of d.sections[i], and Render walks both with one index, so neither
  // may be reordered alone.
  Description d;
  std::vector<std::vector<Placed>> plans;  // per section
  size_t clipSamples = 0;
};

namespace {

// Lengths and placements; refuses what would be too much to render.
std::shared_ptr<SoundPlanData> Plan(Description d, std::string* error) {
  // Lengths first: where each section's content ends and how far its tails reach.
  double contentEnd = 0, soundEnd = 0;
  for (const Section& s : d.sections) {
    const double content = s.start + (s.track ? s.beats * 60.0 / d.tempo : s.length);
    // A layer's release is already part of its length, so only tracks add theirs.
    const double tails = (s.track ? s.voice.release : 0.0) + EchoTail(s);
    contentEnd = std::max(contentEnd, content);
    soundEnd = std::max(soundEnd, content + tails);
  }
  // A given duration wins. Otherwise a loop ends with its written content, and its tails wrap
  // round to the start, while a one-shot clip also makes room for the tails: 8 beats at tempo 120
  // with a release of 0.5 s make 4 s looping and 4.5 s otherwise.
  const double clipSeconds = d.duration > 0 ? d.duration : (d.loop ? contentEnd : soundEnd);
  const size_t clipSamples = std::max<size_t>(1, ToSamples(clipSeconds));

  auto plan = std::make_shared<SoundPlanData>();
  std::vector<std::vector<Placed>>& plans = plan->plans;
  double voiceSamples = 0;
  for (size_t i = 0; i < d.sections.size(); ++i) {
    plans.push_back(PlanTones(d, d.sections[i], static_cast<uint32_t>(i), &voiceSamples));
    // Checked after each section, so the error names the header of the section that takes the sum
    // over the limit.
    if (voiceSamples > kMaxVoiceSamples) {
      if (error) {
        *error = "line " + std::to_string(d.sections[i].line) +
                 ": too much to render (notes and layers add up to more than 15 minutes of sound)";
      }
      return nullptr;
    }
  }
  plan->clipSamples = clipSamples;
  // Has to come after the loop, which still reads d.
  plan->d = std::move(d);
  return plan;
}

SynthClip Render(const SoundPlanData& plan) {
  const Description& d = plan.d;
  const std::vector<std::vector<Placed>>& plans = plan.plans;
  const size_t clipSamples = plan.clipSamples;
  // A looping clip wraps what runs past its end to its start, so that the loop is seamless.
  std::vector<float> mix(clipSamples, 0.0f), tone, echo;
  for (size_t i = 0; i < d.sections.size(); ++i) {
    const Section& s = d.sections[i];
    const size_t start = ToSamples(s.start);
    // An echo needs the whole section in a buffer of its own; without one, the sounds can go
    // straight into the mix.
    if (s.echoFeedback <= 0) {
      for (const Placed& p : plans[i]) {
        RenderTone(s.voice, p.tone, &tone);
        AddInto(mix, start + p.offset, tone.data(), tone.size(), d.loop);
      }
      continue;
    }
    size_t length = 0;
    for (const Placed& p : plans[i]) length = std::max(length, p.offset + p.tone.gate + p.tone.release);
    // Long enough for the latest end of any sound plus the tail, so nothing is cut here. Wrapping
    // or cutting at the clip's end is left to the final AddInto.
    echo.assign(length + ToSamples(EchoTail(s)), 0.0f);
    for (const Placed& p : plans[i]) {
      RenderTone(s.voice, p.tone, &tone);
      AddInto(echo, p.offset, tone.data(), tone.size(), false);
    }
    const size_t delay = std::max<size_t>(1, ToSamples(s.echoDelay));
    const float feedback = static_cast<float>(s.echoFeedback);
    // Works in place and forwards, so each sample picks up one that already has its echo. With a
    // feedback of 0.5, a click of 1 returns as 0.5 after one delay and 0.25 after two.
    for (size_t n = delay; n < echo.size(); ++n) echo[n] += feedback * echo[n - delay];
    AddInto(mix, start, echo.data(), echo.size(), d.loop);
  }

  if (!d.loop) {  // a short fade so that content cut by the clip's end does not click
    const size_t fade = std::min(clipSamples, ToSamples(0.002));
    // n counts back from the end, so the last sample becomes 0 and the factor grows towards 1
    // further in.
    for (size_t n = 0; n < fade; ++n) {
      mix[clipSamples - 1 - n] *= static_cast<float>(n) / static_cast<float>(fade);
    }
  }

  float lowest = 0, highest = 0;
  for (float x : mix) {
    lowest = x < lowest ? x : lowest;
    highest = x > highest ? x : highest;
  }
  const double maxAbs = std::max(highest, -lowest);
  SynthClip clip;
  clip.samples.assign(clipSamples, 0);
  if (maxAbs > 1e-9) {  // normalise to the peak level; all zero (silence) stays zero
    // Scales up as well as down, so section volumes matter only relative to each other: a lone
    // layer at volume 0.1 comes out as loud as at 1. To make a whole clip quieter, lower its peak.
    const float scale = static_cast<float>(d.peak * 32767.0 / maxAbs);
    for (size_t n = 0; n < clipSamples; ++n) {
      // Adding 0.5 before floor rounds to the nearest integer. The clamp catches float rounding at
      // a peak of 1, where an overshoot would not fit into int16_t.
      const float v = std::floor(mix[n] * scale + 0.5f);
      clip.samples[n] = static_cast<int16_t>(v < -32767.0f ? -32767.0f : (v > 32767.0f ? 32767.0f : v));
    }
  }
  return clip;
}

}  // namespace

std::optional<SoundPlan> PlanSound(std::string_view text, std::string* error) {
  Description d;
  Parser parser(error);
  if (!parser.Parse(text, &d)) return std::nullopt;
  std::shared_ptr<SoundPlanData> data = Plan(std::move(d), error);
  if (!data) return std::nullopt;
  SoundPlan plan;
  // Must be read before the next line moves `data` away.
  plan.samples = data->clipSamples;
  plan.data = std::move(data);
  return plan;
}

// A plan whose data has been dropped gives an empty clip, so samples wanted later have to be kept
// by the caller.
SynthClip RenderSound(const SoundPlan& plan) { return plan.data ? Render(*plan.data) : SynthClip{}; }

std::optional<SynthClip> SynthesizeSound(std::string_view text, std::string* error) {
  std::optional<SoundPlan> plan = PlanSound(text, error);
  if (!plan) return std::nullopt;
  return RenderSound(*plan);
}

std::optional<SynthClip> SynthesizeSoundFile(const std::string& path, std::string* error) {
  std::optional<std::string> text = ReadDataFile(path, error);
  if (!text) return std::nullopt;
  std::string message;
  std::optional<SynthClip> clip = SynthesizeSound(*text, &message);
  if (!clip && error) *error = path + ": " + message;
  return clip;
}

}  // namespace emberfall
