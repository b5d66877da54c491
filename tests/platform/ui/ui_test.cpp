// The UI: layout and canvas scaling, image fills on rendered frames, slider ranges, buttons
// pressed by name, by touch and by mouse, the event system's selection, and the on-screen
// sticks driven by drags and devices.

#include <gtest/gtest.h>

#include <functional>

#include "platform/data/data_loader.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/joystick.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_system.h"
#include "support/draw_fixture.h"

namespace emberfall {
namespace {

using test::ClickCounter;
using test::DrawTest;
using test::Rgba;

// ---- layout ----

struct PlaceCase {
  const char* what;
  Vec2 anchor_min, anchor_max, pivot, position, size;
  UiBox expected;  // in a parent box (0, 0)-(400, 200)
};

// Coordinates run upwards. For the top-left case the anchor is (0, 200); adding (10, -20) puts the
// pivot, the box's top-left corner, at (10, 180), so the box spans (10, 130) to (110, 180). With
// separate anchors, size is added to the distance between them: 400 - 20 = 380 across and 200 - 10
// = 190 up, centred by the pivot.
TEST(UiRectTest, PlacesItselfByAnchorsPivotAndSize) {
  const PlaceCase cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {{150, 75}, {250, 125}}},
      {"top-left corner, pivot top-left",
       {0, 1},
       {0, 1},
       {0, 1},
       {10, -20},
       {100, 50},
       {{10, 130}, {110, 180}}},
      {"bottom-right, moved in", {1, 0}, {1, 0}, {1, 0}, {-40, 40}, {60, 60}, {{300, 40}, {360, 100}}},
      {"stretched over the parent", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {{0, 0}, {400, 200}}},
      {"stretched with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -10}, {{10, 5}, {390, 195}}},
      {"the left half", {0, 0}, {0.5f, 1}, {0, 0.5f}, {0, 0}, {0, 0}, {{0, 0}, {200, 200}}},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.what);
    UiRect r;
    r.anchorMin = c.anchor_min, r.anchorMax = c.anchor_max, r.pivot = c.pivot;
    r.anchoredPosition = c.position, r.size = c.size;
    const UiBox b = r.Place({{0, 0}, {400, 200}});
    EXPECT_EQ(b.min, c.expected.min);
    EXPECT_EQ(b.max, c.expected.max);
  }
}

class UiTest : public DrawTest {
 protected:
  // Tests that leave the canvas's reference resolution alone count on its default of 1920 x 1080;
  // their positions in pixels are worked out from that.
  UiTest() { canvas_ = MakeCanvas(); }

  Canvas* MakeCanvas(const std::string& name = "Canvas") {
    GameObject* o = world().CreateObject(name);
    return o->Add<Canvas>();
  }
  // Both anchors are the same point, so `size` is the element's real size. The pivot keeps its
  // default, the middle, so `position` is where the middle goes, counted from the anchor. A null
  // parent means the fixture's own canvas.
  GameObject* Element(const std::string& name, GameObject* parent, Vec2 anchor, Vec2 position, Vec2 size) {
    GameObject* o = world().CreateObject(name, parent ? parent : &canvas_->game_object());
    auto* r = o->Add<UiRect>();
    r->anchorMin = r->anchorMax = anchor;
    r->anchoredPosition = position;
    r->size = size;
    return o;
  }
  GameObject* Stretched(const std::string& name, GameObject* parent = nullptr) {
    GameObject* o = Element(name, parent, {0, 0}, {0, 0}, {0, 0});
    // With the anchors in opposite corners and a size of zero, the element covers its parent
    // exactly, whatever size that has.
    o->Get<UiRect>()->anchorMax = {1, 1};
    return o;
  }
  /// A button that calls its own ClickCounter's "Count".
  GameObject* CountingButton(const std::string& name, Vec2 anchor, Vec2 size) {
    GameObject* o = Element(name, nullptr, anchor, {0, 0}, size);
    // The image is what a touch or the mouse hits; a press by name does not need it.
    o->Add<Image>();
    o->Add<ClickCounter>();
    auto* b = o->Add<Button>();
    // A call is an object and a "Type.Method" string looked up on it; here the button is its own
    // receiver, so each button counts only its own clicks.
    b->onClick.push_back({o, "ClickCounter.Count"});
    return o;
  }
  static int Clicks(GameObject* button) { return button->Get<ClickCounter>()->clicks; }

  /// One frame, after `set` has changed the input the frame sees.
  void Step(const std::function<void(Input&)>& set = {}) {
    // BeginFrame comes before `set`, so what a test writes belongs to the frame that runs next,
    // and a press from the previous step is over by then. Touches, mouse position and stick values
    // are not set again by each step; tests rely on the last two staying as they were.
    world().input().BeginFrame();
    if (set) set(world().input());
    world().Frame(1 / 60.0f);
  }
  void TouchPhase(int id, Vec2 at, Touch::Phase phase) {
    Step([&](Input& in) {
      // A touch already listed under this id is updated in place, and any other id adds a new one.
      // An id can therefore be used again after its touch has ended, without two entries for one
      // finger.
      for (Touch& t : in.touches)
        if (t.finger_id == id) {
          t.position = at;
          t.phase = phase;
          return;
        }
      in.touches.push_back({id, phase, at});
    });
  }
  void TouchDown(int id, Vec2 at) { TouchPhase(id, at, Touch::Phase::Began); }
  void TouchMove(int id, Vec2 at) { TouchPhase(id, at, Touch::Phase::Moved); }
  void TouchUp(int id, Vec2 at) { TouchPhase(id, at, Touch::Phase::Ended); }

  Canvas* canvas_;
};

struct MappingCase {
  const char* what;
  Canvas::ScaleMode mode;
  float match;
  Vec2 screen;
  // The origin is the canvas's lower-left corner in screen pixels, the scale is pixels per canvas
  // unit, and the size is in canvas units.
  Vec2 origin, scale, size;
};

TEST_F(UiTest, AnExpandingCanvasKeepsEdgeAnchoredElementsAtTheScreensEdgesInAnyShape) {
  canvas_->scaleMode = Canvas::ScaleMode::Expand;
  // A 200 x 100 element in each corner of the canvas, flush with it.
  GameObject* low_left = Element("Low Left", nullptr, {0, 0}, {100, 50}, {200, 100});
  GameObject* up_right = Element("Up Right", nullptr, {1, 1}, {-100, -50}, {200, 100});
  for (Vec2 screen : {Vec2{1920, 1080}, Vec2{720, 1280}, Vec2{2560, 1080}, Vec2{1080, 1080}}) {
    SCOPED_TRACE(testing::Message() << screen.x << " x " << screen.y);
    std::vector<UiNode> nodes;
    canvas_->Layout(screen, {}, nodes);
    UiBox a{}, b{};
    for (const UiNode& n : nodes) {
      if (n.object == low_left) a = n.screen;
      if (n.object == up_right) b = n.screen;
    }
    // The tighter of the two ratios sets the scale. On 720 x 1280 they are 0.375 and about 1.19,
    // so the element is 200 * 0.375 = 75 pixels wide, and the canvas grows upwards instead of
    // leaving bars.
    const float k = std::min(screen.x / 1920, screen.y / 1080);
    EXPECT_NEAR(a.min.x, 0, 1e-2f);
    EXPECT_NEAR(a.min.y, 0, 1e-2f);
    EXPECT_NEAR(b.max.x, screen.x, 1e-2f);
    EXPECT_NEAR(b.max.y, screen.y, 1e-2f);
    EXPECT_NEAR(a.size().x, 200 * k, 1e-2f) << "elements keep the reference proportions";
  }
}

TEST_F(UiTest, CanvasScalesTheReferenceResolutionToTheScreen) {
  // Letterbox keeps the size at 1920 x 1080 and centres it: on 2400 x 1080 the origin is (2400 -
  // 1920) / 2 = 240. Matching the width there gives 2400 / 1920 = 1.25 and a height of 1080 / 1.25
  // = 864. Expand in portrait scales by 720 / 1920 = 0.375, so the height becomes 1280 / 0.375 =
  // 3413.33.
  const MappingCase cases[] = {
      {"the reference screen",
       Canvas::ScaleMode::Letterbox,
       0.5f,
       {1920, 1080},
       {0, 0},
       {1, 1},
       {1920, 1080}},
      {"twice as large", Canvas::ScaleMode::Letterbox, 0.5f, {3840, 2160}, {0, 0}, {2, 2}, {1920, 1080}},
      {"wider: centred across",
       Canvas::ScaleMode::Letterbox,
       0.5f,
       {2400, 1080},
       {240, 0},
       {1, 1},
       {1920, 1080}},
      {"taller: centred down",
       Canvas::ScaleMode::Letterbox,
       0.5f,
       {1920, 1440},
       {0, 180},
       {1, 1},
       {1920, 1080}},
      {"smaller",
       Canvas::ScaleMode::Letterbox,
       0.5f,
       {1280, 720},
       {0, 0},
       {2 / 3.0f, 2 / 3.0f},
       {1920, 1080}},
      {"match the width", Canvas::ScaleMode::Match, 0, {2400, 1080}, {0, 0}, {1.25f, 1.25f}, {1920, 864}},
      {"match the height", Canvas::ScaleMode::Match, 1, {2400, 1080}, {0, 0}, {1, 1}, {2400, 1080}},
      {"expand: the reference screen",
       Canvas::ScaleMode::Expand,
       0.5f,
       {1920, 1080},
       {0, 0},
       {1, 1},
       {1920, 1080}},
      {"expand wider: the canvas reaches both sides",
       Canvas::ScaleMode::Expand,
       0.5f,
       {2400, 1080},
       {0, 0},
       {1, 1},
       {2400, 1080}},
      {"expand portrait: fits the width, reaches top and bottom",
       Canvas::ScaleMode::Expand,
       0.5f,
       {720, 1280},
       {0, 0},
       {0.375f, 0.375f},
       {1920, 3413.33f}},
      {"expand smaller",
       Canvas::ScaleMode::Expand,
       0.5f,
       {1280, 720},
       {0, 0},
       {2 / 3.0f, 2 / 3.0f},
       {1920, 1080}},
  };
  for (const MappingCase& c : cases) {
    SCOPED_TRACE(c.what);
    canvas_->scaleMode = c.mode;
    canvas_->match = c.match;
    const Canvas::Mapping m = canvas_->MapToScreen(c.screen, {});
    EXPECT_NEAR(m.origin.x, c.origin.x, 1e-3f);
    EXPECT_NEAR(m.origin.y, c.origin.y, 1e-3f);
    EXPECT_NEAR(m.scale.x, c.scale.x, 1e-5f);
    EXPECT_NEAR(m.size.x, c.size.x, 1e-2f);
    EXPECT_NEAR(m.size.y, c.size.y, 1e-2f);
  }
}

TEST_F(UiTest, ChildrenFollowTheirParentsPlaceAndScale) {
  GameObject* panel = Element("Panel", nullptr, {0, 0}, {500, 300}, {200, 100});
  GameObject* icon = Element("Icon", panel, {0, 0}, {20, 10}, {40, 40});
  // With its pivot in the lower-left corner, the icon's position is the offset of that corner from
  // the panel's corner.
  icon->Get<UiRect>()->pivot = {0, 0};
  std::vector<UiNode> nodes;
  canvas_->Layout({1920, 1080}, {}, nodes);
  // The canvas has a node of its own, and a parent comes before its children: 0 is the canvas, 1
  // the panel, 2 the icon.
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[2].screen.min, Vec2(420, 260));  // panel's corner (400, 250) + (20, 10)
  EXPECT_EQ(nodes[2].screen.max, Vec2(460, 300));

  panel->transform().set_local_scale({2, 2, 1});  // about the panel's middle (500, 300)
  panel->transform().set_local_position({10, 0, 0});
  // The list is emptied before each layout so that the indices keep their meaning.
  nodes.clear();
  canvas_->Layout({1920, 1080}, {}, nodes);
  // The local position is added to the anchored place, which moves the panel's middle to (510,
  // 300). Doubled to 400 x 200, its corner is at (310, 200). The icon's offset doubles too, to
  // (40, 20), giving (350, 220), and its 40 units become 80 pixels.
  EXPECT_EQ(nodes[1].screen.min, Vec2(310, 200));
  EXPECT_EQ(nodes[2].screen.min, Vec2(350, 220));
  EXPECT_EQ(nodes[2].screen.max, Vec2(430, 300));
  EXPECT_EQ(nodes[2].scale, Vec2(2, 2));

  panel->SetActive(false);
  nodes.clear();
  canvas_->Layout({1920, 1080}, {}, nodes);
  // The one node left is the canvas's own.
  EXPECT_EQ(nodes.size(), 1u) << "an inactive branch is left out";
}

// ---- image fills, rendered on a 200 x 200 canvas seen at its own size ----

struct FillCase {
  const char* what;
  Image::FillMethod method;
  Image::FillOrigin origin;
  bool clockwise;
  float amount;
  // Quadrants lit: top-left, top-right, bottom-left, bottom-right.
  bool tl, tr, bl, br;
};

TEST_F(UiTest, ImagesFillFromTheirOriginByTheAmount) {
  using M = Image::FillMethod;
  using O = Image::FillOrigin;
  // A horizontal fill of 0.3 covers 60 of the 200 columns, which takes in the probes at x 50 but
  // not those at 150. A radial fill starts at the bottom unless told otherwise and runs clockwise,
  // so its first quarter is the bottom-left, followed by top-left, top-right and bottom-right.
  // Amounts above 1 count as 1.
  const FillCase cases[] = {
      {"whole image", M::None, O::Default, true, 0.1f, true, true, true, true},
      {"horizontal, under a third", M::Horizontal, O::Default, true, 0.3f, true, false, true, false},
      {"horizontal from the right", M::Horizontal, O::Right, true, 0.3f, false, true, false, true},
      {"vertical, half", M::Vertical, O::Default, true, 0.5f, false, false, true, true},
      {"vertical from the top", M::Vertical, O::Top, true, 0.5f, true, true, false, false},
      {"radial, a quarter", M::Radial360, O::Default, true, 0.25f, false, false, true, false},
      {"radial, half", M::Radial360, O::Default, true, 0.5f, true, false, true, false},
      {"radial, three quarters", M::Radial360, O::Default, true, 0.75f, true, true, true, false},
      {"radial, anticlockwise", M::Radial360, O::Default, false, 0.25f, false, false, false, true},
      {"radial from the top", M::Radial360, O::Top, true, 0.25f, false, true, false, false},
      {"\"radial\" is the same", M::Radial, O::Default, true, 0.25f, false, false, true, false},
      {"radial, full", M::Radial360, O::Default, true, 1, true, true, true, true},
      {"empty", M::Radial360, O::Default, true, 0, false, false, false, false},
      {"over full is full", M::Horizontal, O::Default, true, 2, true, true, true, true},
  };
  // The reference is the size rendered below, so one canvas unit is one pixel.
  canvas_->referenceResolution = {200, 200};
  MakeCamera();
  Image* image = Stretched("Fill")->Add<Image>();
  image->sprite = {"white"};
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.what);
    // One image goes through all the cases, so each case sets all four fields and nothing is left
    // over from the one before.
    image->fillMethod = c.method;
    image->fillOrigin = c.origin;
    image->fillClockwise = c.clockwise;
    image->fillAmount = c.amount;
    Render(200, 200);
    // Rows count downwards from the top here. The probes sit in the middle of each quadrant, far
    // from any edge of these fills.
    EXPECT_EQ(Pixel(50, 50) == kWhite, c.tl) << "top-left " << Pixel(50, 50);
    EXPECT_EQ(Pixel(150, 50) == kWhite, c.tr) << "top-right " << Pixel(150, 50);
    EXPECT_EQ(Pixel(50, 150) == kWhite, c.bl) << "bottom-left " << Pixel(50, 150);
    EXPECT_EQ(Pixel(150, 150) == kWhite, c.br) << "bottom-right " << Pixel(150, 150);
  }
}

TEST_F(UiTest, ARadialFillLightsExactlyThePixelsItsHandHasSweptPast) {
  using O = Image::FillOrigin;
  struct Case {
    const char* what;
    O origin;
    bool clockwise;
    float amount;
    float start;  // degrees, counter-clockwise from +x, where the hand starts
  };
  const Case cases[] = {
      {"a tenth", O::Default, true, 0.1f, -90},
      {"a third", O::Default, true, 1 / 3.0f, -90},
      {"just under half", O::Default, true, 0.49f, -90},
      {"five eighths", O::Right, true, 0.625f, 0},
      {"nearly all", O::Top, true, 0.97f, 90},
      {"anticlockwise", O::Left, false, 0.3f, 180},
      {"anticlockwise, most", O::Default, false, 0.8f, -90},
  };
  // A box wider than tall, off the middle of the target: a hand crosses it at other angles than
  // it points, and rows and columns are not those of the target.
  canvas_->referenceResolution = {200, 200};
  MakeCamera();
  GameObject* o = Element("Fill", nullptr, {0.5f, 0.5f}, {10, -6}, {150, 90});
  Image* image = o->Add<Image>();
  image->sprite = {"white"};
  image->fillMethod = Image::FillMethod::Radial360;
  // The canvas counts upwards and the target downwards, so the element's -6 becomes +6. The box is
  // centred on (110, 106) and reaches 75 pixels to each side and 45 up and down.
  const Vec2 mid{100 + 10, 100 + 6};  // target pixels, y down
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    image->fillOrigin = c.origin;
    image->fillClockwise = c.clockwise;
    image->fillAmount = c.amount;
    Render(200, 200);
    // Angles grow counter-clockwise, so a clockwise hand moves in the negative direction.
    const float sweep = c.amount * 360, dir = c.clockwise ? -1.0f : 1.0f;
    // Off the hands by more than a pixel and a half, every pixel of the box is lit exactly when
    // the hand has swept past its middle; outside the box nothing is.
    int wrong = 0, lit = 0, checked = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x) {
        const Vec2 p{x + 0.5f - mid.x, mid.y - (y + 0.5f)};  // screen y up
        const bool in_box = std::abs(p.x) < 75 && std::abs(p.y) < 45;
        // The hand is a ray, not a full line: a negative dot product means the pixel is behind it
        // and cannot be near it. Otherwise the cross product with the unit vector is the distance
        // in pixels from the hand.
        auto off_hand = [&](float degrees) {
          const float a = degrees * 3.14159265f / 180;
          const Vec2 d{std::cos(a), std::sin(a)};
          return glm::dot(p, d) < 0 || std::abs(p.x * d.y - p.y * d.x) > 1.5f;
        };
        // Pixels along the start hand, along the end hand and around the middle, where the two
        // meet, may be partly covered, so they are not judged.
        if (in_box && (!off_hand(c.start) || !off_hand(c.start + dir * sweep) || glm::length(p) < 2))
          continue;
        // The same goes for the pixels along the inside of the box's border.
        if (in_box && (std::abs(std::abs(p.x) - 75) < 1 || std::abs(std::abs(p.y) - 45) < 1)) continue;
        const float angle = std::atan2(p.y, p.x) * 180 / 3.14159265f;
        // This is how far past the start the pixel lies in the direction of travel. For a tenth,
        // the sweep is 36 degrees from -90, clockwise: a pixel at -120 gives 30 + 720, which wraps
        // to 30 and is lit; one at -60 gives 330 and is not. Adding 720 keeps the number positive,
        // as fmod would otherwise return a negative remainder that always passes.
        const bool swept = in_box && std::fmod((angle - c.start) * dir + 720, 360.0f) < sweep;
        const bool white = Pixel(x, y) == kWhite;
        wrong += white != swept;
        lit += white;
        ++checked;
      }
    EXPECT_EQ(wrong, 0) << "of " << checked << " pixels checked";
    // Together with the next check, this keeps the test from passing on an empty picture or by
    // skipping too much: at least 38500 of the 40000 pixels must have been judged.
    EXPECT_GT(lit, 300) << "something of the box is lit";
    EXPECT_GT(checked, 200 * 200 - 1500) << "nearly every pixel is checked";
  }
  // The picture is where the whole image would put it: each half of it on its half of the box.
  image->sprite = {"halves"};
  image->fillOrigin = O::Top;
  image->fillClockwise = true;
  image->fillAmount = 0.97f;
  // The fill must cut the picture, not squeeze it, so the border between the red and blue halves
  // stays at the box's middle, x 110.
  Render(200, 200);
  for (int y : {70, 100, 140}) {
    EXPECT_EQ(Pixel(50, y), kRed) << "left, row " << y;
    EXPECT_EQ(Pixel(170, y), kBlue) << "right, row " << y;
  }
  // Beside the middle, below the unswept sliver left of the top.
  for (int y : {100, 140}) {
    // The 0.97 fill leaves 10.8 degrees open just left of the top. Pixel (106, 70) would lie about
    // 6 degrees from the vertical, inside that gap, which is why row 70 is tested only further
    // out. At row 100 the same column is already some 32 degrees away.
    EXPECT_EQ(Pixel(106, y), kRed) << "just left of the middle, row " << y;
    EXPECT_EQ(Pixel(114, y), kBlue) << "just right of the middle, row " << y;
  }
}

TEST_F(UiTest, ImagesWithoutASpriteAreColouredBoxesDrawnInTreeOrder) {
  canvas_->referenceResolution = {200, 200};
  GameObject* back = Element("Back", nullptr, {0.5f, 0.5f}, {0, 0}, {100, 100});
  back->Add<Image>()->color = {1, 0, 0, 1};
  // The child's middle is 25 right of its parent's, so it covers x 100 to 150 while the parent
  // covers 50 to 150. The probe at 60 sees only the parent, and the one at 120 sees both.
  GameObject* front = Element("Front", back, {0.5f, 0.5f}, {25, 0}, {50, 50});
  front->Add<Image>()->color = {0, 0, 1, 1};
  Render(200, 200);
  EXPECT_EQ(Pixel(60, 100), kRed);
  EXPECT_EQ(Pixel(120, 100), kBlue) << "a child is drawn over its parent";
  EXPECT_EQ(Pixel(20, 100), kBlack);
  // Turning off the component hides only this image; the parent shows through where it was.
  front->Get<Image>()->enabled = false;
  Render(200, 200);
  EXPECT_EQ(Pixel(120, 100), kRed);
}

TEST_F(UiTest, AuthoredChoicesAreReadByNameAndABadOneFailsTheLoad) {
  DataLoader loader(data_.path());
  const std::string good = data_.Write("scenes/good.json", R"({"objects": [{"name": "Hud", "components": [
      {"type": "Canvas", "scaleMode": "match"}], "children": [{"name": "Cool", "components": [
      {"type": "UiRect"}, {"type": "Image", "fillMethod": "radial", "fillOrigin": "top"}]}]}]})");
  ASSERT_TRUE(loader.LoadSceneFile(world(), good));
  const Image* image = world().FindByName("Cool")->Get<Image>();
  // "radial" is read as its own value, Radial, and not turned into Radial360, although both fill
  // alike.
  EXPECT_EQ(image->fillMethod, Image::FillMethod::Radial);
  EXPECT_EQ(image->fillOrigin, Image::FillOrigin::Top);
  EXPECT_EQ(world().FindByName("Hud")->Get<Canvas>()->scaleMode, Canvas::ScaleMode::Match);

  // The capture starts after the good load, so the single error counted below can only come from
  // the bad file. The message must name the field, so that the mistake can be found in the data.
  test::LogCapture log;
  const std::string bad = data_.Write("scenes/bad.json", R"({"objects": [{"name": "Cool", "components": [
      {"type": "Image", "fillMethod": "clockwise"}]}]})");
  EXPECT_FALSE(loader.LoadSceneFile(world(), bad));
  ASSERT_EQ(log.errors().size(), 1u);
  EXPECT_NE(log.errors()[0].find("fillMethod"), std::string::npos) << log.errors()[0];
}

// ---- sliders ----

struct SliderStep {
  char field;  // 'n' min, 'x' max, 'v' value
  float to;
  float value, normalized;  // after the step
};

// The last part to change wins and the value gives way. In the second run, lowering the maximum to
// 50 pulls 80 down to 50. Raising the minimum to 60, above the maximum, takes the value to 60, and
// the normalised value is then 0, as it is when both ends are equal and there is no range to
// divide by. Widening the range again does not move the value, as the 7 in the third run shows.
TEST(SliderTest, KeepsItsValueInsideTheRangeWhicheverPartChanges) {
  // From the defaults min 0, max 1, value 0.
  const std::vector<std::vector<SliderStep>> runs = {
      {{'x', 100, 0, 0}, {'v', 70, 70, 0.7f}, {'v', 150, 100, 1}, {'v', -5, 0, 0}},
      {{'x', 100, 0, 0}, {'v', 80, 80, 0.8f}, {'x', 50, 50, 1}, {'n', 60, 60, 0}},
      {{'x', 3, 0, 0}, {'n', 0, 0, 0}, {'v', 2, 2, 2 / 3.0f}, {'n', 2, 2, 0}, {'x', 7, 2, 0}},
      {{'x', 10, 0, 0}, {'n', 5, 5, 0}, {'v', 7.5f, 7.5f, 0.5f}, {'n', 10, 10, 0}},
  };
  for (size_t run = 0; run < runs.size(); ++run) {
    // Each run has a new slider, and its steps build on one another. It has no object and no fill,
    // so the setters must work without them.
    Slider s;
    for (size_t i = 0; i < runs[run].size(); ++i) {
      SCOPED_TRACE("run " + std::to_string(run) + " step " + std::to_string(i));
      const SliderStep& step = runs[run][i];
      if (step.field == 'n') s.set_minValue(step.to);
      if (step.field == 'x') s.set_maxValue(step.to);
      if (step.field == 'v') s.set_value(step.to);
      EXPECT_FLOAT_EQ(s.value(), step.value);
      EXPECT_NEAR(s.normalizedValue(), step.normalized, 1e-6f);
    }
  }
}

TEST_F(UiTest, SliderStretchesItsFillToTheNormalisedValue) {
  canvas_->referenceResolution = {200, 200};
  GameObject* bar = Element("Bar", nullptr, {0.5f, 0.5f}, {0, 0}, {200, 50});
  GameObject* fill = Stretched("Fill", bar);
  fill->Add<Image>()->color = {0, 1, 0, 1};
  auto* slider = bar->Add<Slider>();
  slider->fillRect = fill->Get<UiRect>();
  slider->set_maxValue(100);
  slider->set_value(30);
  // The fill is stretched by the setter itself, before any frame or render. On a bar of 200
  // pixels, 0.3 ends at x 60, between the probes at 50 and 70.
  EXPECT_FLOAT_EQ(fill->Get<UiRect>()->anchorMax.x, 0.3f);
  Render(200, 200);
  EXPECT_EQ(Pixel(50, 100), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(Pixel(70, 100), kBlack);
  slider->set_value(-10);
  Render(200, 200);
  EXPECT_EQ(Pixel(2, 100), kBlack) << "below the minimum: an empty bar";
  // The direction is a plain field, so the value is set after it to stretch the fill anew. Half of
  // the range then covers the right half, x 100 to 200.
  slider->direction = Slider::Direction::RightToLeft;
  slider->set_value(50);
  Render(200, 200);
  EXPECT_EQ(Pixel(150, 100), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(Pixel(50, 100), kBlack);
}

// ---- buttons ----

TEST_F(UiTest, APressByNameCallsTheOperationsAndSelectsTheButton) {
  GameObject* events = world().CreateObject("EventSystem");
  events->set_tag("Event");
  auto* system = events->Add<EventSystem>();
  GameObject* ult = CountingButton("BtnUlt", {0.9f, 0.1f}, {100, 100});
  GameObject* other = CountingButton("Other", {0.1f, 0.1f}, {100, 100});

  // The press is matched by the name of the button's object; no position is involved.
  Step([](Input& in) { in.PressButton("BtnUlt"); });
  EXPECT_EQ(Clicks(ult), 1);
  EXPECT_EQ(Clicks(other), 0);
  EXPECT_EQ(system->currentSelectedGameObject.get(), ult);
  Step();
  EXPECT_EQ(Clicks(ult), 1) << "a press lasts one frame";

  Step([](Input& in) { in.PressButton("Other"); });
  EXPECT_EQ(system->currentSelectedGameObject.get(), other);

  test::LogCapture log;
  ult->Get<Button>()->interactable = false;
  Step([](Input& in) { in.PressButton("BtnUlt"); });
  EXPECT_EQ(Clicks(ult), 1) << "not interactable";
  // A press that is refused leaves the selection where it was.
  EXPECT_EQ(system->currentSelectedGameObject.get(), other);
  ult->Get<Button>()->interactable = true;
  ult->SetActive(false);
  Step([](Input& in) { in.PressButton("BtnUlt"); });
  EXPECT_EQ(Clicks(ult), 1) << "inactive";
  Step([](Input& in) { in.PressButton("Nobody"); });
  // Three presses clicked nothing, but only two lines are expected.
  EXPECT_EQ(log.lines().size(), 2u) << "both misses are logged";
}

TEST_F(UiTest, ButtonCallsReachOtherObjectsAndSkipWhatIsMissing) {
  GameObject* receiver = world().CreateObject("Receiver");
  auto* counter = receiver->Add<ClickCounter>();
  GameObject* button = Element("Button", nullptr, {0.5f, 0.5f}, {0, 0}, {100, 100});
  auto* b = button->Add<Button>();
  test::LogCapture log;
  // The first call has no object and the second names a component the receiver lacks. Each is
  // logged and passed over, and the calls after them still run. The same call listed twice is made
  // twice.
  b->onClick = {{nullptr, "ClickCounter.Count"},
                {receiver, "Nothing.Count"},
                {receiver, "ClickCounter.Count"},
                {receiver, "ClickCounter.Count"}};
  // Click still reports success when some of its calls could not be made.
  EXPECT_TRUE(b->Click());
  EXPECT_EQ(counter->clicks, 2);
  EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(UiTest, TheMouseHighlightsTheButtonItHoversOverAndATouchHighlightsNothing) {
  GameObject* a = CountingButton("A", {0.5f, 0.5f}, {200, 100});  // (860, 490)-(1060, 590)
  GameObject* b = CountingButton("B", {0.1f, 0.1f}, {200, 100});  // (92, 58)-(292, 158)
  Button* ba = a->Get<Button>();
  Button* bb = b->Get<Button>();
  auto* ui = world().system<UiSystem>();
  // clang-format off
  struct Case { const char* what; InputDevice device; Vec2 mouse; Button* hovered; };
  // The cases run in order on one scene, so each also checks that the previous highlight is gone.
  // The touch case leaves the mouse over A: the device used last decides, not the position.
  const Case cases[] = {
    {"the mouse over A", InputDevice::KeyboardMouse, {960, 540}, ba},
    {"over B", InputDevice::KeyboardMouse, {150, 100}, bb},
    {"over nothing", InputDevice::KeyboardMouse, {600, 900}, nullptr},
    {"over A again", InputDevice::KeyboardMouse, {1000, 500}, ba},
    {"a touch last: no pointer stays anywhere", InputDevice::Touch, {1000, 500}, nullptr},
  };
  // clang-format on
  for (const Case& c : cases) {
    Step([&](Input& in) {
      in.NoteDevice(c.device);
      in.mouse_position = c.mouse;
    });
    EXPECT_EQ(ui->hovered(), c.hovered) << c.what;
    EXPECT_EQ(ba->highlighted(), c.hovered == ba) << c.what;
    EXPECT_EQ(bb->highlighted(), c.hovered == bb) << c.what;
  }
  // A disabled button is not highlighted; a focused one is, without the mouse.
  Step([](Input& in) {
    in.NoteDevice(InputDevice::KeyboardMouse);
    in.mouse_position = {960, 540};
  });
  ba->interactable = false;
  // The mouse still rests on A. Highlighting is asked for with no frame in between, so a change to
  // `interactable` must count at once.
  EXPECT_FALSE(ba->highlighted());
  ba->interactable = true;
  bb->set_focused(true);
  EXPECT_TRUE(bb->highlighted());
}

TEST_F(UiTest, AHighlightedButtonIsFramedInItsHighlightColour) {
  MakeCamera();
  GameObject* o = CountingButton("A", {0.5f, 0.5f}, {1000, 600});  // (460, 240)-(1460, 840) of 1920x1080
  o->Get<Image>()->sprite = Sprite{"blue"};
  Button* b = o->Get<Button>();
  b->highlightColor = {1, 0, 0, 1};
  Render(192, 108);  // a tenth: the button (46, 24)-(146, 84), 2-pixel frame
  // Column 47 is the second of the two frame columns, 46 and 47, so it shows the frame when there
  // is one and the button's own image when there is none.
  EXPECT_EQ(Pixel(47, 54), kBlue) << "no frame while not highlighted";
  // The hover is set by hand, so this test is about drawing only and does not depend on where a
  // pointer is.
  b->set_hovered(true);
  Render(192, 108);
  EXPECT_EQ(Pixel(47, 54), kRed) << "left side";
  EXPECT_EQ(Pixel(96, 25), kRed) << "top side";
  EXPECT_EQ(Pixel(96, 54), kBlue) << "inside";
  EXPECT_EQ(Pixel(40, 54), kBlack) << "outside";
}

TEST_F(UiTest, ATapClicksWhenItEndsOnTheButtonItBeganOn) {
  GameObject* button = CountingButton("Button", {0.5f, 0.5f}, {200, 100});  // (860, 490)-(1060, 590)
  TouchDown(0, {960, 540});
  EXPECT_TRUE(button->Get<Button>()->pressed());
  EXPECT_EQ(Clicks(button), 0) << "not on the way down";
  TouchUp(0, {1000, 560});
  EXPECT_EQ(Clicks(button), 1);
  EXPECT_FALSE(button->Get<Button>()->pressed());

  TouchDown(1, {960, 540});
  TouchMove(1, {1500, 540});
  TouchUp(1, {1500, 540});
  EXPECT_EQ(Clicks(button), 1) << "let go elsewhere";

  TouchDown(2, {100, 100});
  // The finger is lifted over the button here, so what rules out the click is only where the touch
  // began.
  TouchMove(2, {960, 540});
  TouchUp(2, {960, 540});
  EXPECT_EQ(Clicks(button), 1) << "began elsewhere";

  TouchDown(3, {960, 540});
  // A cancelled touch ends in the right place too, but has a phase of its own and must not count
  // as a release.
  TouchPhase(3, {960, 540}, Touch::Phase::Canceled);
  EXPECT_EQ(Clicks(button), 1) << "a cancelled touch";

  Step([](Input& in) {
    in.mouse_position = {900, 500};
    in.SetMouseButton(true);
  });
  // The mouse position stays from the step before, so press and release fall on the same button,
  // one frame apart.
  Step([](Input& in) { in.SetMouseButton(false); });
  EXPECT_EQ(Clicks(button), 2) << "a mouse click";
}

TEST_F(UiTest, TheTopmostElementUnderThePointerTakesThePress) {
  GameObject* button = CountingButton("Button", {0.5f, 0.5f}, {200, 100});
  // The label covers the whole button and is drawn over it, so it would block every press if texts
  // took them by default.
  GameObject* label = Element("Label", button, {0.5f, 0.5f}, {0, 0}, {200, 100});
  label->Add<Text>()->text = "Go";
  // The cover spans x 960 to 1060. It comes later than the button on the same canvas and so lies
  // above it: 900 is free, 1040 is covered.
  GameObject* cover = Element("Cover", nullptr, {0.5f, 0.5f}, {50, 0}, {100, 100});  // right half
  cover->Add<Image>();

  TouchDown(0, {900, 540});
  TouchUp(0, {900, 540});
  EXPECT_EQ(Clicks(button), 1) << "a text that takes no presses passes them on to the button";

  TouchDown(0, {1040, 540});
  TouchUp(0, {1040, 540});
  EXPECT_EQ(Clicks(button), 1) << "covered by a later image";

  // The image stays visible but no longer stops presses.
  cover->Get<Image>()->raycastTarget = false;
  TouchDown(0, {1040, 540});
  TouchUp(0, {1040, 540});
  EXPECT_EQ(Clicks(button), 2);

  Canvas* top = MakeCanvas("Popup");
  // The popup was made last and fills the screen, yet at 5 against 10 it lies below. At 20 it is
  // on top and takes the press, although it has no button to click.
  top->sortingOrder = 5;
  canvas_->sortingOrder = 10;
  Stretched("Shade", &top->game_object())->Add<Image>();
  TouchDown(0, {900, 540});
  TouchUp(0, {900, 540});
  EXPECT_EQ(Clicks(button), 3) << "a canvas of a higher sorting order is on top";
  top->sortingOrder = 20;
  TouchDown(0, {900, 540});
  TouchUp(0, {900, 540});
  EXPECT_EQ(Clicks(button), 3);
}

// ---- sticks ----

class StickTest : public UiTest {
 protected:
  StickTest() {
    // Middle at (300, 300) of the 1920 x 1080 screen; full deflection 100 pixels away.
    GameObject* o = Element("Stick", nullptr, {0, 0}, {300, 300}, {200, 200});
    o->Add<Image>();
    stick_ = o->Add<Joystick>();
    stick_->role = Joystick::Role::Move;
    GameObject* knob = Element("Knob", o, {0.5f, 0.5f}, {0, 0}, {80, 80});
    knob->Add<Image>();
    // The stick moves this rectangle to show its value, so tests can read the deflection from its
    // anchored position.
    stick_->handle = knob->Get<UiRect>();
  }
  Vec2 Drag(Vec2 offset) {
    TouchDown(0, {300, 300});
    TouchMove(0, Vec2(300, 300) + offset);
    // The value is read while the finger is down, since letting go sets it back to zero.
    const Vec2 v = stick_->Value();
    TouchUp(0, Vec2(300, 300) + offset);
    return v;
  }
  Joystick* stick_;
};

struct DragCase {
  const char* what;
  float dead_zone;
  bool snap_x, snap_y;
  Vec2 offset;  // pixels from the middle
  Vec2 value;
};

TEST_F(StickTest, ADragReportsItsOffsetShapedByDeadZoneAndSnapping) {
  // The offset is divided by 100 and cut to length 1: (300, 400) is 500 long and becomes (0.6,
  // 0.8). The offset (30, 40) has length 0.5, so a dead zone of 0.6 swallows it, while one of 0.4
  // lets it through without rescaling. A snapped axis gives -1, 0 or 1, and the other keeps its
  // own share, as (40, 30) gives (1, 0.3).
  const DragCase cases[] = {
      {"half right", 0, false, false, {50, 0}, {0.5f, 0}},
      {"up and left", 0, false, false, {-30, 40}, {-0.3f, 0.4f}},
      {"beyond the rim: length 1", 0, false, false, {300, 400}, {0.6f, 0.8f}},
      {"inside the dead zone", 0.6f, false, false, {30, 40}, {0, 0}},
      {"outside the dead zone", 0.4f, false, false, {30, 40}, {0.3f, 0.4f}},
      {"snapped, nearly right", 0, true, true, {80, 20}, {1, 0}},
      {"snapped, diagonal", 0, true, true, {-50, 45}, {-1, 1}},
      {"snapped, nearly down", 0, true, true, {10, -60}, {0, -1}},
      {"only x snapped", 0, true, false, {40, 30}, {1, 0.3f}},
      {"only y snapped", 0, false, true, {10, -60}, {0.1f, -1}},
  };
  for (const DragCase& c : cases) {
    SCOPED_TRACE(c.what);
    stick_->deadZone = c.dead_zone;
    stick_->snapX = c.snap_x;
    stick_->snapY = c.snap_y;
    const Vec2 v = Drag(c.offset);
    EXPECT_NEAR(v.x, c.value.x, 1e-4f);
    EXPECT_NEAR(v.y, c.value.y, 1e-4f);
    EXPECT_EQ(stick_->Value(), Vec2(0, 0)) << "let go";
  }
}

TEST_F(StickTest, WithoutADragTheDevicesDriveIt) {
  Step([](Input& in) { in.SetStick(StickRole::Move, {0.3f, -0.2f}); });
  EXPECT_FLOAT_EQ(stick_->Horizontal(), 0.3f);
  EXPECT_FLOAT_EQ(stick_->Vertical(), -0.2f);
  // A value of 0.3 is shown as 30 of the 100 pixels of full deflection.
  EXPECT_NEAR(stick_->handle->anchoredPosition.x, 30, 1e-4f) << "the knob shows the device too";
  EXPECT_NEAR(stick_->handle->anchoredPosition.y, -20, 1e-4f);

  TouchDown(0, {300, 300});
  TouchMove(0, {300, 250});
  EXPECT_EQ(stick_->Value(), Vec2(0, -0.5f)) << "a drag wins over the device";
  EXPECT_EQ(stick_->handle->anchoredPosition, Vec2(0, -50));
  TouchUp(0, {300, 250});
  // The device's value was not set again during the drag; it is still held by the input and takes
  // over as soon as the finger lifts.
  EXPECT_EQ(stick_->Value(), Vec2(0.3f, -0.2f));

  stick_->role = Joystick::Role::Fire;
  // The role is looked up when the value is asked for, so the change counts without a frame.
  EXPECT_EQ(stick_->Value(), Vec2(0, 0)) << "the fire stick reads the other device stick";
  stick_->snapX = stick_->snapY = true;
  Step([](Input& in) { in.SetStick(StickRole::Fire, {0.7f, 0.1f}); });
  EXPECT_EQ(stick_->Value(), Vec2(1, 0)) << "device values are snapped as well";
}

TEST_F(StickTest, OnlyADragThatBeginsOnTheStickMovesIt) {
  // The stick reaches from x 200 to 400, so this touch begins outside it. Sliding onto it later
  // must not catch it.
  TouchDown(0, {800, 300});
  TouchMove(0, {300, 300});
  TouchMove(0, {350, 300});
  EXPECT_FALSE(stick_->dragging());
  EXPECT_EQ(stick_->Value(), Vec2(0, 0));
  TouchUp(0, {350, 300});

  // The knob is on top of the stick: a press on it still drags the stick.
  TouchDown(1, {320, 300});
  EXPECT_TRUE(stick_->dragging());
  // The deflection is measured from the stick's middle, not from where the finger came down, so a
  // press 20 pixels to the right already gives 0.2.
  EXPECT_NEAR(stick_->Horizontal(), 0.2f, 1e-5f);
  // A second finger elsewhere presses a button while the first holds the stick.
  GameObject* button = CountingButton("Button", {0.5f, 0.5f}, {200, 100});
  // Each finger keeps its own target: the second completes a click on the button without ending
  // the first one's drag.
  TouchDown(2, {960, 540});
  TouchUp(2, {960, 540});
  EXPECT_EQ(Clicks(button), 1);
  EXPECT_TRUE(stick_->dragging());
  stick_->game_object().SetActive(false);
  // The drag ends with the deactivation itself; no frame runs before this check.
  EXPECT_FALSE(stick_->dragging()) << "deactivation lets go";
}

// The sticks' places are taken each frame a stick asks, from where its canvas puts it then.
TEST_F(StickTest, ADragFollowsTheStickWhereItIsThisFrame) {
  TouchDown(0, {300, 300});
  stick_->game_object().Get<UiRect>()->anchoredPosition = {600, 300};  // moved while held
  TouchMove(0, {650, 300});
  // The finger is 50 pixels right of the new middle at 600. Measured from the old one at 300 it
  // would be far past the rim and give 1.
  EXPECT_NEAR(stick_->Horizontal(), 0.5f, 1e-5f) << "measured from the new middle";
  EXPECT_NEAR(stick_->handle->anchoredPosition.x, 50, 1e-4f);
  TouchUp(0, {650, 300});

  // A stick on a canvas shown only from now on: its knob is placed by the device at once.
  Canvas* later = MakeCanvas("Later");
  later->enabled = false;
  // The anchor is the lower-right corner, so the middle is at 1920 - 300 = 1620, 300 up. This
  // stick has no image, and can still be dragged below.
  GameObject* o = Element("Stick2", &later->game_object(), {1, 0}, {-300, 300}, {200, 200});
  auto* second = o->Add<Joystick>();
  // The other role keeps the two sticks on separate device values.
  second->role = Joystick::Role::Fire;
  second->handle = Element("Knob2", o, {0.5f, 0.5f}, {0, 0}, {80, 80})->Get<UiRect>();
  Step([](Input& in) { in.SetStick(StickRole::Fire, {0.5f, 0}); });
  // A canvas that is switched off is not laid out, so the device's value does not reach the knob
  // yet.
  EXPECT_EQ(second->handle->anchoredPosition, Vec2(0, 0)) << "not shown: not placed";
  later->enabled = true;
  Step([](Input& in) { in.SetStick(StickRole::Fire, {0.5f, 0}); });
  EXPECT_NEAR(second->handle->anchoredPosition.x, 50, 1e-4f);
  TouchDown(1, {1620, 300});
  TouchMove(1, {1620, 400});
  EXPECT_NEAR(second->Vertical(), 1, 1e-5f) << "dragged from its middle on the shown canvas";
  TouchUp(1, {1620, 400});
}

TEST_F(StickTest, TheMouseDragsItToo) {
  Step([](Input& in) {
    // The press is slightly off the middle but well on the stick; the later value of 0.8 comes
    // only from the second position, 80 pixels above the middle.
    in.mouse_position = {310, 300};
    in.SetMouseButton(true);
  });
  // While the mouse holds a stick the UI system reports it as captured, and the release must clear
  // that again.
  EXPECT_TRUE(world().system<UiSystem>()->mouse_captured());
  Step([](Input& in) { in.mouse_position = {300, 380}; });
  EXPECT_NEAR(stick_->Vertical(), 0.8f, 1e-5f);
  Step([](Input& in) { in.SetMouseButton(false); });
  EXPECT_FALSE(stick_->dragging());
  EXPECT_FALSE(world().system<UiSystem>()->mouse_captured());
}

}  // namespace
}  // namespace emberfall
