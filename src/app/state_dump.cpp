/*
 * Turns a world into one JSON object, mostly by finding components through their registered type
 * names and reading their declared fields by name. The helpers absorb a missing object, component
 * or field as null, so a name that matches nothing shows up as a null value and not as an error.
 * The pause menu is the exception: it is read directly through its class. DumpState is not a pure
 * read, because its save section runs the component's LoadPlayer operation before the fields are
 * taken.
 */
#include "app/state_dump.h"

#include <functional>

#include "meta/pause_menu.h"
#include "platform/core/world.h"
#include "platform/data/field_io.h"
#include "platform/data/record.h"
#include "platform/ui/text.h"

namespace emberfall {
namespace {

using nlohmann::json;

/// The component of a registered type name on an object, or nullptr (also when not registered).
Component* ComponentNamed(GameObject& o, const char* type) {
  for (auto& c : o.components())
    if (c->type().name == type) return c.get();
  return nullptr;
}

Component* FirstNamed(World& world, const char* type) {
  // The world searches by TypeInfo, so the name is resolved first; an unregistered name ends here
  // as nullptr.
  const TypeInfo* info = TypeRegistry::Get().Find(type);
  return info ? world.FindFirstOfType(*info) : nullptr;
}

/// A declared field's value as JSON; null when the component does not declare it.
json FieldValue(Component* c, const char* name) {
  if (!c) return nullptr;
  FieldList list;
  c->Fields(list);
  const Field* f = list.Find(name);
  return f ? DumpField(*f) : json(nullptr);
}

// Follows one reference: `record_field` of the component leads to a record, and `name` is read
// from that record's own fields. For (run, "wp", "ult") the path is run, its wp record, then ult;
// a break at any step gives null. `record_field` must refer to a Record, since the static_cast
// does not check it.
json RecordFieldValue(Component* c, const char* record_field, const char* name) {
  if (!c) return nullptr;
  FieldList list;
  c->Fields(list);
  const Field* f = list.Find(record_field);
  if (!f || !f->ref) return nullptr;
  auto* record = static_cast<Record*>(f->ref->get(f->ptr, 0));
  if (!record) return nullptr;
  FieldList inner;
  record->Fields(inner);
  const Field* g = inner.Find(name);
  return g ? DumpField(*g) : json(nullptr);
}

// Reports the object's own active flag, not its parents', so true can still mean hidden under an
// inactive parent. An empty handle gives null, which keeps "absent" apart from "off".
json Shown(const Handle<GameObject>& object) {
  const GameObject* o = object.get();
  return o ? json(o->active_self()) : json(nullptr);
}

json TextOf(const Handle<Text>& text) {
  const Component* t = text.get();
  const std::string* shown = t ? t->DisplayText() : nullptr;
  return shown ? json(*shown) : json(nullptr);
}

/// The pause menu of the scene: whether its screens show, the run's clock and the death screen's
/// lines (also while hidden); null in a scene without one.
json DumpPauseMenu() {
  const PauseMenu* m = PauseMenu::GMinstance.get();
  if (!m) return nullptr;
  return {{"GameIsPause", PauseMenu::GameIsPause},
          {"pauseScreen", Shown(m->pauseMenuUI)},
          {"deathScreen", Shown(m->deathMenuUI)},
          {"controls", Shown(m->joystickMenuUI)},
          {"btnAds", Shown(m->btnAds)},
          {"timeStart", m->timeStart},
          {"timerAktif", m->timerAktif},
          {"coinAktif", m->coinAktif},
          {"adsAktif", m->adsAktif},
          {"surviveTxt", TextOf(m->surviveTxt)},
          {"killTxt", TextOf(m->killTxt)},
          {"highScoreKillTxt", TextOf(m->highScoreKillTxt)},
          {"coinsTxt", TextOf(m->coinsTxt)},
          {"myCoinsTxt", TextOf(m->myCoinsTxt)}};
}

// Walks depth first, a parent's texts before its children's. Returning at an inactive object drops
// its whole subtree, so only texts under active objects are listed.
void CollectTexts(GameObject& o, json& out) {
  if (!o.active_in_hierarchy()) return;
  for (auto& c : o.components())
    if (const std::string* text = c->DisplayText()) out.push_back({{"object", o.Path()}, {"text", *text}});
  for (GameObject* child : o.children()) CollectTexts(*child, out);
}

}  // namespace

json DumpState(World& world, long frames) {
  json out = json::object();
  out["time"] = world.clock().time;
  out["frames"] = frames;
  out["scene"] = world.scene_index();
  out["timeScale"] = world.clock().time_scale;

  if (GameObject* p = world.FindWithTag("Player")) {
    // The tag and the type name are separate lookups: a tagged object without this component still
    // reports x and y, with the three fields null.
    Component* player = ComponentNamed(*p, "Player");
    const Vec3 pos = p->transform().position();
    out["player"] = {{"x", pos.x},
                     {"y", pos.y},
                     {"currentHealth", FieldValue(player, "currentHealth")},
                     {"maxHealth", FieldValue(player, "maxHealth")},
                     {"kebal", FieldValue(player, "kebal")}};
  } else {
    out["player"] = nullptr;
  }

  if (Component* run = FirstNamed(world, "LevelManager")) {
    out["run"] = {{"point", FieldValue(run, "point")},
                  {"stackWeapon", FieldValue(run, "stackWeapon")},
                  {"wp", FieldValue(run, "wp")},
                  {"ult", RecordFieldValue(run, "wp", "ult")},
                  {"skill", FieldValue(run, "skill")}};
  } else {
    out["run"] = nullptr;
  }

  if (Component* save = FirstNamed(world, "GameManagers")) {
    // Like every reader of the save data, the dump reloads it from the file first.
    const auto& ops = save->type().operations;
    // If the type has no such operation, the fields are dumped as they stand in memory.
    if (auto load = ops.find("LoadPlayer"); load != ops.end()) load->second(*save);
    out["save"] = {{"coins", FieldValue(save, "coins")},
                   {"highScoreKill", FieldValue(save, "highScoreKill")},
                   {"quantityShop", FieldValue(save, "quantityShop")},
                   {"quantityUpdate", FieldValue(save, "quantityUpdate")}};
  } else {
    out["save"] = nullptr;
  }

  out["pause"] = DumpPauseMenu();

  json tags = json::object();
  // A tag whose objects are all gone is left out, so readers must take a missing key as zero.
  for (auto& [tag, objects] : world.tag_index())
    if (!objects.empty()) tags[tag] = objects.size();
  out["tags"] = std::move(tags);

  json texts = json::array();
  for (GameObject* root : world.Roots()) CollectTexts(*root, texts);
  out["texts"] = std::move(texts);
  return out;
}

}  // namespace emberfall
