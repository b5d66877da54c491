/*
 * Presents the catalogue's sounds on a samples page and surveys the sprite and sound files on an
 * assets page, reporting what cannot be played or shown. OnStart() saves the main camera's view
 * before ShowSamples() writes it back, and builds the playlist that the slots index as page_ *
 * kSlots + slot. Keys and buttons change page_, sheet_ or playing_, and RefreshSamples() or
 * RefreshAssets() then rewrites the display from that state.
 */
#include "presentation/sound_demo.h"

#include <algorithm>
#include <filesystem>

#include "platform/audio/audio_system.h"
#include "platform/core/world.h"
#include "platform/io/app_paths.h"
#include "platform/io/asset_check.h"
#include "platform/render/animator.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_library.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_mesh.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "presentation/audio_manager.h"

namespace emberfall {
namespace {

namespace fs = std::filesystem;

/// The keys of the slots, in slot order, and the same on the keypad.
const char* const kSlotKeys[SoundDemo::kSlots] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
const char* const kKeypadKeys[SoundDemo::kSlots] = {"Keypad 1", "Keypad 2", "Keypad 3", "Keypad 4",
                                                    "Keypad 5", "Keypad 6", "Keypad 7", "Keypad 8",
                                                    "Keypad 9", "Keypad 0"};

// Prefers the registered catalogue, since another one found in the scene may be a duplicate about
// to be destroyed.
AudioManager* Catalogue(World& world) {
  if (AudioManager* live = AudioManager::AuInstance.get()) return live;
  return world.FindFirst<AudioManager>();
}

void SetText(const Handle<Text>& handle, const std::string& text, const Color* color = nullptr) {
  if (Text* t = handle.get()) {
    t->text = text;
    if (color) t->color = *color;
  }
}

void SetActive(const Handle<GameObject>& handle, bool active) {
  if (GameObject* o = handle.get()) o->SetActive(active);
}

/// The text of the child `name` of `object`, or nullptr.
Text* ChildText(GameObject& object, const char* name) {
  GameObject* child = object.FindChild(name);
  return child ? child->Get<Text>() : nullptr;
}

std::string SoundPath(const std::string& clip) { return GameDataPath() + "/sounds/" + clip + ".sfx"; }

}  // namespace

void SoundDemo::Fields(FieldList& f) {
  f.AddStructs("samples", samples);
  f.Add("slotButtons", slotButtons);
  f.Add("samplesPage", samplesPage);
  f.Add("stage", stage);
  f.Add("assetsPage", assetsPage);
  f.Add("soundList", soundList);
  f.Add("sheets", sheets);
  f.Add("sampleNameTxt", sampleNameTxt);
  f.Add("sampleWhatTxt", sampleWhatTxt);
  f.Add("pageTxt", pageTxt);
  f.Add("summaryTxt", summaryTxt);
  f.Add("sheetTxt", sheetTxt);
  f.Add("assetsCameraPosition", assetsCameraPosition);
  f.Add("assetsCameraSize", assetsCameraSize);
  f.Add("sheetMin", sheetMin);
  f.Add("sheetMax", sheetMax);
  f.Add("labelSize", labelSize);
  f.Add("soundRowHeight", soundRowHeight);
  f.Add("slotColor", slotColor);
  f.Add("playingColor", playingColor);
  f.Add("okColor", okColor);
  f.Add("problemColor", problemColor);
  f.Add("unusedColor", unusedColor);
}

void SoundDemo::OnStart() {
  if (Camera* camera = Camera::Main(world())) {
    samples_camera_position_ = camera->game_object().transform().local_position();
    samples_camera_size_ = camera->orthographicSize;
  }
  BuildPlaylist();
  ShowSamples();
}

void SoundDemo::OnFrame() {
  const Input& input = world().input();
  // Leaves at once, so that no other key of this frame acts on a scene that is being left.
  if (input.GetKeyDown("Escape")) {
    BackToMenu();
    return;
  }
  if (input.GetKeyDown("Tab")) showing_assets_ ? ShowSamples() : ShowAssets();
  if (input.GetKeyDown("Right")) NextPage();
  if (input.GetKeyDown("Left")) PreviousPage();
  for (int slot = 0; slot < kSlots; ++slot)
    if (input.GetKeyDown(kSlotKeys[slot]) || input.GetKeyDown(kKeypadKeys[slot])) PlaySlot(slot);
}

// Lists the samples in their authored order, then the catalogue sounds that no sample names. Each
// entry keeps its problem text, which is empty when none was found.
void SoundDemo::BuildPlaylist() {
  playlist_.clear();
  AudioManager* catalogue = Catalogue(world());
  AudioSystem* audio = world().system<AudioSystem>();
  auto find = [&](const std::string& name) -> const Sound* {
    if (!catalogue) return nullptr;
    for (const Sound& s : catalogue->sounds)
      if (s.name == name) return &s;
    return nullptr;
  };
  auto problem_of = [&](const std::string& name) -> std::string {
    const Sound* s = find(name);
    if (!s) return "not in the catalogue";
    std::error_code ec;
    // With an error_code the file check returns false instead of throwing, so a path that cannot
    // be read counts as missing.
    if (!s->clip || !fs::is_regular_file(SoundPath(s->clip.name), ec)) return "missing";
    // The audio layer makes the clip now, as it would at the first play, and says why not.
    if (audio && !audio->Clip(s->clip.name, s->pitch)) return "broken";
    return "";
  };
  for (const DemoSample& s : samples) playlist_.push_back({s, problem_of(s.sound)});
  if (catalogue) {
    for (const Sound& s : catalogue->sounds) {
      // Entries added by this loop count too, so two catalogue sounds with the same name give one
      // entry, just as Play() reaches only the first of them.
      const bool named = std::any_of(playlist_.begin(), playlist_.end(),
                                     [&](const Entry& e) { return e.sample.sound == s.name; });
      if (!named) playlist_.push_back({DemoSample{s.name, {}, "", "the sound alone"}, problem_of(s.name)});
    }
  }
}

// Rounds up: with kSlots at 10, 23 entries give (23 + 9) / 10 = 3 pages. An empty playlist still
// has one page, which keeps the modulo in NextPage() and PreviousPage() from dividing by zero.
int SoundDemo::page_count() const {
  return std::max(1, static_cast<int>((playlist_.size() + kSlots - 1) / kSlots));
}

void SoundDemo::PlaySlot(int slot) {
  if (slot < 0 || slot >= kSlots) return;
  // Done before the index is checked, so a key for an empty slot also leaves the assets page.
  if (showing_assets_) ShowSamples();
  const size_t index = static_cast<size_t>(page_ * kSlots + slot);
  if (index >= playlist_.size()) return;
  const Entry& entry = playlist_[index];
  // Holds the playlist index, not the slot, so the highlight stays with its sound when the page
  // changes. It marks the last sound chosen, whether or not it is still heard.
  playing_ = static_cast<int>(index);
  PlaySound(entry.sample.sound);
  if (GameObject* target = entry.sample.target.get())
    if (auto* animator = target->Get<Animator>(); animator && !entry.sample.trigger.empty())
      animator->SetTrigger(entry.sample.trigger);
  RefreshSamples();
}

// One handler serves all slot buttons: the event system's selected object tells which was pressed.
// Without an event system or a selection nothing plays.
void SoundDemo::PlayPressed() {
  EventSystem* events = EventSystem::Current(world());
  GameObject* pressed = events ? events->currentSelectedGameObject.get() : nullptr;
  for (int slot = 0; pressed && slot < static_cast<int>(slotButtons.size()); ++slot)
    if (slotButtons[slot].get() == pressed) PlaySlot(slot);
}

void SoundDemo::NextPage() {
  if (showing_assets_) {
    if (sheet_count() > 0) sheet_ = (sheet_ + 1) % sheet_count();
    RefreshAssets();
  } else {
    page_ = (page_ + 1) % page_count();
    RefreshSamples();
  }
}

void SoundDemo::PreviousPage() {
  if (showing_assets_) {
    // The count is added first because % of a negative number is not positive in C++: from sheet 0
    // of 3, (0 + 3 - 1) % 3 = 2, the last one.
    if (sheet_count() > 0) sheet_ = (sheet_ + sheet_count() - 1) % sheet_count();
    RefreshAssets();
  } else {
    page_ = (page_ + page_count() - 1) % page_count();
    RefreshSamples();
  }
}

void SoundDemo::ShowSamples() {
  showing_assets_ = false;
  SetActive(assetsPage, false);
  SetActive(sheets, false);
  SetActive(samplesPage, true);
  SetActive(stage, true);
  if (Camera* camera = Camera::Main(world())) {
    camera->game_object().transform().set_local_position(samples_camera_position_);
    camera->orthographicSize = samples_camera_size_;
  }
  RefreshSamples();
}

void SoundDemo::ShowAssets() {
  showing_assets_ = true;
  SetActive(samplesPage, false);
  SetActive(stage, false);
  SetActive(assetsPage, true);
  SetActive(sheets, true);
  if (Camera* camera = Camera::Main(world())) {
    camera->game_object().transform().set_local_position(assetsCameraPosition);
    camera->orthographicSize = assetsCameraSize;
  }
  // Built on the first visit only, so files changed after that are not checked again.
  if (!assets_built_) BuildAssets();
  RefreshAssets();
}

void SoundDemo::BackToMenu() { world().LoadScene(0); }

void SoundDemo::RefreshSamples() {
  for (int slot = 0; slot < static_cast<int>(slotButtons.size()); ++slot) {
    GameObject* button = slotButtons[slot].get();
    if (!button) continue;
    const size_t index = static_cast<size_t>(page_ * kSlots + slot);
    button->SetActive(index < playlist_.size());
    if (index >= playlist_.size()) continue;
    const Entry& entry = playlist_[index];
    // The modulo keeps the lookup inside the key table when the scene has more buttons than
    // kSlots.
    if (Text* key = ChildText(*button, "Key")) key->text = kSlotKeys[slot % kSlots];
    if (Text* name = ChildText(*button, "Name")) {
      name->text = entry.sample.sound;
      name->color = entry.problem.empty() ? okColor : problemColor;
    }
    if (auto* image = button->Get<Image>())
      image->color = static_cast<int>(index) == playing_ ? playingColor : slotColor;
  }

  const size_t first = static_cast<size_t>(page_ * kSlots);
  // The last page may be short: with kSlots at 10 and 23 entries, page_ 2 gives first = 20 and
  // last = min(23, 30) = 23, shown as "sounds 21-23 of 23".
  const size_t last = std::min(playlist_.size(), first + kSlots);
  std::string page = "sounds " + std::to_string(first + 1) + "-" + std::to_string(last) + " of " +
                     std::to_string(playlist_.size());
  if (page_count() > 1) page += "   (left/right: more)";
  SetText(pageTxt, page);

  // Negative means nothing has been chosen; going on would index outside the playlist.
  if (playing_ < 0) {
    SetText(sampleNameTxt, "Press 1-9 or 0", &okColor);
    SetText(sampleWhatTxt, "or click a sound below");
    return;
  }
  const Entry& entry = playlist_[playing_];
  SetText(sampleNameTxt, entry.sample.sound, entry.problem.empty() ? &okColor : &problemColor);
  SetText(sampleWhatTxt,
          entry.problem.empty() ? entry.sample.what : entry.sample.what + " - the sound is " + entry.problem);
}

void SoundDemo::BuildAssets() {
  assets_built_ = true;
  BuildSheets();
  BuildSoundList();
}

// Checks each sprite file, then packs the pictures and captions onto as many sheets as they need.
// Each sheet is a child object, so that RefreshAssets() can show one at a time. Without the parent
// object no sprite is checked or counted.
void SoundDemo::BuildSheets() {
  GameObject* parent = sheets.get();
  if (!parent) return;
  sprites_.clear();
  sheet_objects_.clear();
  const Vec2 area = sheetMax - sheetMin;
  const float pad = 0.4f;
  const float line = labelSize * kWorldUnitsPerFontSize * 1.2f;
  const float glyph = labelSize * kWorldUnitsPerFontSize * 0.6f;  // a character's width, roughly

  // One cell per sprite: the sprite at its size in play over its name, or a red name with the
  // problem for a sprite that cannot be shown.
  struct Cell {
    std::string name;
    const SpriteSource* source;
    Vec2 size;
    float label_height;
    std::string label;
    Vec2 extent;
  };
  std::vector<Cell> cells;
  for (const std::string& path : AssetFiles(GameDataPath() + "/sprites", ".svg")) {
    const std::string name = fs::path(path).stem().string();
    sprites_.push_back({name, CheckSprite(name)});
    // This reference holds only until the next push_back() on sprites_, which comes in the next
    // round.
    const std::string& problem = sprites_.back().problem;
    const SpriteSource* source = problem.empty() ? SpriteLibrary::Get().Find(name) : nullptr;
    const Vec2 size = source ? source->world_size() : Vec2(0, 0);
    // The cell must fit its longest line: a failed sprite with an 8-character name and a
    // 12-character problem reserves 12 glyph widths, and two lines of height.
    const size_t widest = source ? name.size() : std::max(name.size(), problem.size());
    const float label_height = source ? line : 2 * line;
    cells.push_back({name,
                     source,
                     size,
                     label_height,
                     source ? name : name + "\n" + problem,
                     {std::max(size.x, widest * glyph) + pad, size.y + label_height + pad}});
  }
  // Tallest first, each into the first shelf of any sheet with room (first fit by decreasing
  // height), so that small sprites fill the space beside and below the large ones.
  std::stable_sort(cells.begin(), cells.end(),
                   [](const Cell& a, const Cell& b) { return a.extent.y > b.extent.y; });
  // `top` is the distance down from the sheet's upper edge, and `used` is the width already filled
  // from the left.
  struct Shelf {
    int sheet;
    float top, height, used;
  };
  std::vector<Shelf> shelves;
  std::vector<float> sheet_used;  // height taken by the shelves of each sheet
  for (const Cell& c : cells) {
    Shelf* shelf = nullptr;
    // Cells come in falling height, so earlier shelves are tall enough for this one and the free
    // width decides.
    for (Shelf& s : shelves)
      if (c.extent.y <= s.height && s.used + c.extent.x <= area.x) {
        shelf = &s;
        break;
      }
    if (!shelf) {
      // Finds the first sheet with enough height left: in an area 10 high with 7 used, a cell 4
      // high moves on, as 11 is over 10. Passing the last sheet makes a new one, which takes the
      // cell even if it is taller than the area, so the search ends.
      int sheet = 0;
      while (sheet < static_cast<int>(sheet_used.size()) && sheet_used[sheet] > 0 &&
             sheet_used[sheet] + c.extent.y > area.y)
        ++sheet;
      if (sheet == static_cast<int>(sheet_used.size())) {
        sheet_used.push_back(0);
        GameObject* o = world().CreateObject("Sheet " + std::to_string(sheet + 1), parent);
        sheet_objects_.push_back(o);
      }
      shelves.push_back({sheet, sheet_used[sheet], c.extent.y, 0});
      sheet_used[sheet] += c.extent.y;
      // Taken after push_back(), which may move the shelves in memory and leave older pointers
      // dangling.
      shelf = &shelves.back();
    }
    GameObject* sheet = sheet_objects_[shelf->sheet].get();
    const float middle = sheetMin.x + shelf->used + c.extent.x / 2;
    const float top = sheetMax.y - shelf->top;
    shelf->used += c.extent.x;
    if (c.source) {
      GameObject* picture = world().CreateObject(c.name, sheet);
      // Heights are measured down from the shelf's top: half the pad, the picture, then the
      // caption. With top 5, pad 0.4 and a picture 2 high, its middle lies at 5 - 0.2 - 1 = 3.8.
      picture->transform().set_local_position({middle, top - pad / 2 - c.size.y / 2, 0});
      picture->Add<SpriteRenderer>()->sprite = Sprite{c.name};
    }
    GameObject* caption = world().CreateObject(c.name + " Label", sheet);
    caption->transform().set_local_position({middle, top - pad / 2 - c.size.y - c.label_height / 2, 0});
    auto* text = caption->Add<TextMesh>();
    text->text = c.label;
    text->fontSize = labelSize;
    text->color = c.source ? okColor : problemColor;
    text->sortingOrder = 10;
  }
  sheet_ = 0;
}

// Lists the catalogue's entries, then the sound files whose clip no entry uses, and makes a text
// row for each. The list is filled before the parent is looked up, so problem_count() covers the
// sounds even when there is nowhere to show them.
void SoundDemo::BuildSoundList() {
  sounds_.clear();
  std::vector<std::string> played;
  if (AudioManager* catalogue = Catalogue(world())) {
    for (const Sound& s : catalogue->sounds) {
      std::error_code ec;
      std::string problem;
      if (!s.clip)
        problem = "no clip";
      else if (!fs::is_regular_file(SoundPath(s.clip.name), ec))
        problem = "missing: sounds/" + s.clip.name + ".sfx";
      else
        problem = CheckSoundFile(SoundPath(s.clip.name));
      sounds_.push_back({s.name, problem});
      // Keeps the clip's name rather than the entry's, because the files below are compared by
      // their stems.
      played.push_back(s.clip.name);
    }
  }
  for (const std::string& path : AssetFiles(GameDataPath() + "/sounds", ".sfx")) {
    const std::string clip = fs::path(path).stem().string();
    if (std::find(played.begin(), played.end(), clip) != played.end()) continue;
    AssetEntry entry{clip, CheckSoundFile(path), true};
    sounds_.push_back(std::move(entry));
  }

  GameObject* parent = soundList.get();
  if (!parent) return;
  for (size_t i = 0; i < sounds_.size(); ++i) {
    const AssetEntry& e = sounds_[i];
    GameObject* row = world().CreateObject(e.name, parent);
    auto* rect = row->Add<UiRect>();
    rect->anchorMin = {0, 1};
    rect->anchorMax = {1, 1};
    rect->pivot = {0, 1};
    // Rows run down from the parent's top edge: with a row height of 20, the row at i = 3 sits at
    // -60.
    rect->anchoredPosition = {0, -soundRowHeight * static_cast<float>(i)};
    rect->size = {0, soundRowHeight};
    auto* text = row->Add<Text>();
    text->fontSize = soundRowHeight * 0.7f;
    text->alignment = "left";
    text->wrap = false;
    // A problem outranks the unused mark, so a faulty file that no entry uses still shows in the
    // problem colour.
    if (!e.problem.empty()) {
      text->text = e.name + ": " + e.problem;
      text->color = problemColor;
    } else if (e.unused) {
      text->text = e.name + " (not in the catalogue)";
      text->color = unusedColor;
    } else {
      text->text = e.name;
      text->color = okColor;
    }
  }
}

// Each non-empty problem adds 1; being unused does not count as a problem.
int SoundDemo::problem_count() const {
  int n = 0;
  for (const AssetEntry& e : sprites_) n += !e.problem.empty();
  for (const AssetEntry& e : sounds_) n += !e.problem.empty();
  return n;
}

void SoundDemo::RefreshAssets() {
  // The other sheets stay built but inactive, so paging creates no objects.
  for (size_t i = 0; i < sheet_objects_.size(); ++i)
    if (GameObject* s = sheet_objects_[i].get()) s->SetActive(static_cast<int>(i) == sheet_);
  const int problems = problem_count();
  SetText(summaryTxt,
          std::to_string(sprites_.size()) + " sprites, " + std::to_string(sounds_.size()) +
              " sounds: " + std::to_string(problems) + (problems == 1 ? " problem" : " problems"),
          problems > 0 ? &problemColor : &okColor);
  SetText(sheetTxt, "sprites at their size in play: sheet " + std::to_string(sheet_ + 1) + " of " +
                        std::to_string(std::max(1, sheet_count())) + "   (left/right: more)");
}

}  // namespace emberfall
