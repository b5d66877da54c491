#pragma once
// A floor of equal sprite tiles, as a scene file describes it, in one of two forms:
//  - a grid of `columns` x `rows` tiles, built as children of its object ("Tile C R",
//    column-major) when the object is first active in a scene, so that a floor of 400 tiles is
//    one component in the file;
//  - `endless`: no objects at all; the component draws every tile of the lattice through
//    `origin` that the view shows, wherever the camera goes, so the floor never ends.

#include "platform/core/assets.h"
#include "platform/core/math.h"
#include "platform/render/drawable.h"
#include "platform/render/texture_cache.h"

namespace emberfall {

class TiledFloor : public Drawable {
 public:
  /// The sprite of every tile.
  Sprite sprite;
  /// A tile's size in world units; (0, 0) takes the SVG's natural size.
  Vec2 size{0, 0};
  /// World units between the middles of neighbouring tiles, along x (columns) and y (rows).
  Vec2 spacing{1, 1};
  int columns = 0;
  int rows = 0;
  /// The middle of tile 0 0 (the lowest x and y for positive spacing), relative to the object.
  Vec2 origin{0, 0};
  /// Draws the lattice without end instead of building columns x rows tiles.
  bool endless = false;
  /// Multiplies every tile's colours (a level's own shade of one floor picture).
  Color color;

  /// sprite, size, spacing, columns, rows, origin, endless, sortingLayer, sortingOrder, color.
  void Fields(FieldList& f) override;
  void OnActiveChanged(bool active) override;
  void Draw(const RenderContext& context) override;

  /// Builds the tiles now, once: the first activation in a scene calls it; code that adds the
  /// component to an object already active calls it after setting the fields. A copy of a
  /// built floor carries its tiles and builds them again, so copy floors from templates. An
  /// endless floor builds nothing.
  void Build();

  /// Whether a tile of this floor lies under the world point (x, y): anywhere for an endless
  /// floor, inside the outer edges of the tile grid otherwise.
  bool Covers(Vec2 point) const;

 private:
  Vec2 TileSize() const;
  bool built_ = false;
  TextureCache::Memo memo_;  // the texture cache's note of the last tile picture
};

}  // namespace emberfall
