#include "platform/render/tiled_floor.h"

#include <string>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/render/sprite_renderer.h"

namespace emberfall {

void TiledFloor::Fields(FieldList& f) {
  f.Add("sprite", sprite);
  f.Add("size", size);
  f.Add("spacing", spacing);
  f.Add("columns", columns);
  f.Add("rows", rows);
  f.Add("origin", origin);
  f.Add("sortingLayer", sortingLayer);
  f.Add("sortingOrder", sortingOrder);
}

void TiledFloor::OnActiveChanged(bool active) {
  if (active) Build();
}

void TiledFloor::Build() {
  if (built_) return;
  built_ = true;
  GameObject& floor = game_object();
  for (int c = 0; c < columns; ++c) {
    for (int r = 0; r < rows; ++r) {
      GameObject* tile = world().CreateObject("Tile " + std::to_string(c) + " " + std::to_string(r), &floor);
      tile->transform().set_local_position({origin.x + c * spacing.x, origin.y + r * spacing.y, 0});
      auto* s = tile->Add<SpriteRenderer>();
      s->sprite = sprite;
      s->size = size;
      s->sortingLayer = sortingLayer;
      s->sortingOrder = sortingOrder;
    }
  }
}

}  // namespace emberfall
