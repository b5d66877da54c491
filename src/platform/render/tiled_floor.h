#pragma once
// A floor of equal sprite tiles in columns and rows, as a scene file describes it: the tiles
// are built as children of its object ("Tile C R", column-major) when the object is first
// active in a scene, so that a floor of 400 tiles is one component in the file.

#include "platform/core/assets.h"
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace emberfall {

class TiledFloor : public Component {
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
  /// Sorting of every tile's sprite (see Drawable).
  int sortingLayer = 0;
  int sortingOrder = 0;

  void Fields(FieldList& f) override;
  void OnActiveChanged(bool active) override;

  /// Builds the tiles now, once: the first activation in a scene calls it; code that adds the
  /// component to an object already active calls it after setting the fields. A copy of a
  /// built floor carries its tiles and builds them again, so copy floors from templates.
  void Build();

 private:
  bool built_ = false;
};

}  // namespace emberfall
