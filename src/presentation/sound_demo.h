#pragma once
// The sound and sprite demo screen, a scene of its own that nothing else in the game refers to.
// Its first page plays samples: number keys 1 to 9 and 0 (or the row of buttons) each play one
// sound of the catalogue together with an animation of the game's own sprites, through the
// Animator's named triggers; the left and right arrow keys page through the catalogue ten
// sounds at a time. Its second page is the asset check as the game sees it: every sprite under
// data/sprites drawn at its size in play, on sheets paged with the arrow keys, and every sound
// of the catalogue; a missing or broken one is a red entry with its name and problem. Tab
// switches the pages, Escape returns to the main menu.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace emberfall {

class GameObject;
class Text;

/// One authored sample: a catalogue sound and the animation that goes with it.
struct DemoSample {
  std::string sound;
  /// The object whose Animator plays `trigger` (none: the sound alone).
  Handle<GameObject> target;
  std::string trigger;
  /// What the animation shows, for the screen ("the player firing").
  std::string what;

  void Fields(FieldList& f) {
    f.Add("sound", sound);
    f.Add("target", target);
    f.Add("trigger", trigger);
    f.Add("what", what);
  }
};

class SoundDemo : public Behaviour {
 public:
  /// Keys per page of samples: 1 to 9, then 0.
  static constexpr int kSlots = 10;

  /// The samples in key order; the catalogue's sounds that none names follow, without an
  /// animation, so that every sound of the catalogue can be played.
  std::vector<DemoSample> samples;
  /// The row of buttons, in key order (1 first, 0 last); each shows a key and a sound name
  /// (children "Key" and "Name") and calls PlayPressed.
  std::vector<Handle<GameObject>> slotButtons;
  /// Shown on the samples page only: its UI and the stage of animated sprites.
  Handle<GameObject> samplesPage;
  Handle<GameObject> stage;
  /// Shown on the asset page only: its UI, the parent of its sound entries and of its sprite
  /// sheets (built when the page is first shown).
  Handle<GameObject> assetsPage;
  Handle<GameObject> soundList;
  Handle<GameObject> sheets;
  Handle<Text> sampleNameTxt;
  Handle<Text> sampleWhatTxt;
  Handle<Text> pageTxt;
  Handle<Text> summaryTxt;
  Handle<Text> sheetTxt;
  /// The camera on the asset page: where it looks and its half height (the play camera's, so
  /// that sprites show at their size in play).
  Vec3 assetsCameraPosition{0, -100, -10};
  float assetsCameraSize = 9;
  /// The part of the view that the sheets fill, in world units relative to `sheets`, which sits
  /// where the asset camera looks; the UI covers the rest.
  Vec2 sheetMin{-7.6f, -5.5f};
  Vec2 sheetMax{15.5f, 6.4f};
  /// Font size of a sprite's name under it (world text).
  float labelSize = 3;
  /// One sound entry's height on the asset page, in canvas units.
  float soundRowHeight = 34;
  Color slotColor{0.23f, 0.17f, 0.2f, 1};
  Color playingColor{1, 0.54f, 0.24f, 1};
  Color okColor{0.85f, 0.85f, 0.85f, 1};
  Color problemColor{1, 0.25f, 0.2f, 1};
  Color unusedColor{0.55f, 0.55f, 0.55f, 1};

  void Fields(FieldList& f) override;
  void OnStart() override;
  void OnFrame() override;

  /// Plays the sample of key slot `slot` (0 for key 1, ..., 9 for key 0) on the page shown;
  /// a slot past the last sample does nothing. From the asset page it goes back to the samples.
  void PlaySlot(int slot);
  /// A slot button's click: plays the slot of the button selected last (the event system's).
  void PlayPressed();
  /// The next and the previous page of samples, or of sprite sheets on the asset page; both
  /// wrap around.
  void NextPage();
  void PreviousPage();
  void ShowSamples();
  void ShowAssets();
  /// Loads the main menu.
  void BackToMenu();

  /// What a slot plays: the sample, and what is wrong with its sound ("" nothing).
  struct Entry {
    DemoSample sample;
    std::string problem;
  };
  /// A sprite or sound on the asset page: its name and what is wrong with it ("" nothing).
  struct AssetEntry {
    std::string name;
    std::string problem;
    /// A sound description under data/sounds that the catalogue does not play.
    bool unused = false;
  };
  const std::vector<Entry>& playlist() const { return playlist_; }
  int page() const { return page_; }
  int page_count() const;
  bool showing_assets() const { return showing_assets_; }
  /// The sample played last, as an index into the playlist (-1 none).
  int playing() const { return playing_; }
  int sheet() const { return sheet_; }
  int sheet_count() const { return static_cast<int>(sheet_objects_.size()); }
  const std::vector<AssetEntry>& sprite_entries() const { return sprites_; }
  const std::vector<AssetEntry>& sound_entries() const { return sounds_; }

 private:
  void BuildPlaylist();
  void RefreshSamples();
  void BuildAssets();
  void BuildSheets();
  void BuildSoundList();
  void RefreshAssets();
  int problem_count() const;

  std::vector<Entry> playlist_;
  int page_ = 0;
  int playing_ = -1;
  bool showing_assets_ = false;
  bool assets_built_ = false;
  int sheet_ = 0;
  std::vector<Handle<GameObject>> sheet_objects_;
  std::vector<AssetEntry> sprites_;
  std::vector<AssetEntry> sounds_;
  Vec3 samples_camera_position_{0, 0, -10};
  float samples_camera_size_ = 5;
};

}  // namespace emberfall
