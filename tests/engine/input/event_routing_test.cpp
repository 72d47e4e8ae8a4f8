/*
 * Checks which object receives which pointer event, and in what order, by running scripted input
 * through a real engine and comparing the whole log. Most tests follow one path: build a world,
 * place recorders, queue pointer steps, run them, then compare the entries. Comparing complete
 * sequences means that an extra, absent or swapped event fails the test. Small probe components
 * cover what the log can't show, such as per-frame touch phases, pinch distance and wheel delta.
 * The remaining tests cover picking order, UI groups above the world, drag thresholds, and
 * handlers that throw or disable the event system.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/gfx/renderer.h"
#include "engine/input/drag_threshold.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "tests/engine/input/event_recorder.h"

namespace engine {
namespace {

using ::testing::ElementsAreArray;
using testing::PointerWorld;
using testing::Recorder;

struct GestureCase {
  const char* name;
  PointerKind kind;
  std::function<void(ScriptedPointer&)> script;
  std::vector<std::string> expected;
};

// GoogleTest finds this overload through the namespace of the type, so failures print the case
// name instead of the raw bytes of the struct.
void PrintTo(const GestureCase& c, std::ostream* os) { *os << c.name; }

// A covers x 100..300, B covers x 500..700, both y 100..300.
class GestureOrderTest : public ::testing::TestWithParam<GestureCase> {};

TEST_P(GestureOrderTest, SendsEventsInOrder) {
  const GestureCase& c = GetParam();
  PointerWorld world;
  world.Box("A", {100, 100, 200, 200});
  world.Box("B", {500, 100, 200, 200});
  if (c.kind == PointerKind::kTouch) {
    // The pointer kind has to be chosen before the script adds its steps, since the scripts
    // themselves say nothing about mouse or touch.
    world.pointer().UseTouch(0);
  }
  c.script(world.pointer());
  world.pointer().Run();
  EXPECT_THAT(world.log().entries, ElementsAreArray(c.expected)) << c.name;
}

// The sequence for a mouse tap that starts outside the object. It has no exit, because a mouse
// still hovers after release; a touch tap adds one, so that case spells out its list.
std::vector<std::string> Tap(const char* who) {
  std::string w = who;
  return {w + ":enter", w + ":down", w + ":potential", w + ":up", w + ":click"};
}

INSTANTIATE_TEST_SUITE_P(
    Gestures, GestureOrderTest,
    ::testing::Values(
        GestureCase{"tap", PointerKind::kMouse,
                    [](ScriptedPointer& p) {
                      p.Tap({200, 200});
                    },
                    Tap("A")},
        GestureCase{"touch tap exits on release",
                    PointerKind::kTouch,
                    [](ScriptedPointer& p) {
                      p.Tap({200, 200});
                    },
                    {"A:enter", "A:down", "A:potential", "A:up", "A:click", "A:exit"}},
        GestureCase{"small move under the threshold is still a tap", PointerKind::kMouse,
                    [](ScriptedPointer& p) {
                      // The move is (5, 3), about 5.8 px long and under the threshold of 8, so no
                      // drag starts and the release still clicks.
                      p.Press({200, 200}).MoveTo({205, 203}).Release({205, 203});
                    },
                    Tap("A")},
        GestureCase{"drag to empty space",
                    PointerKind::kMouse,
                    [](ScriptedPointer& p) {
                      // Four steps of 60 px put the pointer at 260, 320, 380 and 440. The first
                      // passes the threshold inside A, so begin comes before exit; the second
                      // leaves A at 300. A keeps getting drags outside its box, but there is no
                      // click, and no drop over empty space.
                      p.Drag({200, 200}, {440, 200}, 4);
                    },
                    {"A:enter", "A:down", "A:potential", "A:begin", "A:drag", "A:exit", "A:drag",
                     "A:drag", "A:drag", "A:up", "A:end"}},
        GestureCase{"drag ending over another object",
                    PointerKind::kMouse,
                    [](ScriptedPointer& p) {
                      // Steps of 80 px reach 280, 360, 440, 520 and 600, so B is entered on the
                      // fourth. On release the order is up on the dragged object, drop on the one
                      // underneath, then end on the dragged one.
                      p.Drag({200, 200}, {600, 200}, 5);
                    },
                    {"A:enter", "A:down", "A:potential", "A:begin", "A:drag", "A:exit", "A:drag",
                     "A:drag", "B:enter", "A:drag", "A:drag", "A:up", "B:drop", "A:end"}},
        GestureCase{"drag that leaves and re-enters clicks, drops, then ends",
                    PointerKind::kMouse,
                    [](ScriptedPointer& p) {
                      // The first move jumps straight to 360, already outside A, so here exit
                      // comes before begin. Releasing back over A gives a click despite the drag,
                      // and A also receives its own drop.
                      p.Press({200, 200}).MoveTo({360, 200}).MoveTo({220, 200}).Release({220, 200});
                    },
                    {"A:enter", "A:down", "A:potential", "A:exit", "A:begin", "A:drag", "A:enter",
                     "A:drag", "A:up", "A:click", "A:drop", "A:end"}},
        GestureCase{"touch drag to the other object",
                    PointerKind::kTouch,
                    [](ScriptedPointer& p) {
                      // Two steps of 200 px reach 400 and 600. B gets its exit last, after the
                      // drop and the end, because lifting the finger also ends its hover.
                      p.Drag({200, 200}, {600, 200}, 2);
                    },
                    {"A:enter", "A:down", "A:potential", "A:exit", "A:begin", "A:drag", "B:enter",
                     "A:drag", "A:up", "B:drop", "A:end", "B:exit"}}),
    [](const ::testing::TestParamInfo<GestureCase>& info) {
      std::string name = info.param.name;
      for (char& ch : name) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "touch tap
        // exits on release" becomes "touch_tap_exits_on_release". The cast matters because isalnum
        // is undefined for negative char values.
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

TEST(DragCaptureTest, DragStaysWithTheObjectAfterItsBoxIsTurnedOff) {
  PointerWorld world;
  Recorder* a = world.Box("A", {100, 100, 200, 200});
  // The box goes off during begin, at x 220. The exit shows up on the next step, when picking no
  // longer finds A, yet the drags and the end still reach it. With nothing under the pointer at
  // release there is no click and no drop.
  a->after = [a](const std::string& event, PointerEventData&) {
    if (event == "begin") a->game_object().GetComponent<BoxCollider>()->SetEnabled(false);
  };
  world.pointer().Drag({200, 200}, {260, 200}, 3);
  world.pointer().Run();
  EXPECT_THAT(world.log().entries,
              ElementsAreArray({"A:enter", "A:down", "A:potential", "A:begin", "A:drag", "A:exit",
                                "A:drag", "A:drag", "A:up", "A:end"}));
}

TEST(DragCaptureTest, APressTakenOverByAParentDragGetsUpButNoClick) {
  PointerWorld world;
  // The parent handles drags; the child only presses and clicks (a list cell in a list).
  GameObject* list = GameObject::Create("List");
  // The list has no collider of its own. It gets events only through its child, when the cell
  // under the pointer has no handler for them.
  world.Record(list, "List");
  GameObject* cell = GameObject::Create("Cell", &list->transform());
  cell->transform().SetPosition({200, 200, 0});
  cell->AddComponent<BoxCollider>()->SetSize({200, 200, 1});
  // Handles down, up and click only, so enter and the drag events pass to the parent. The handlers
  // use `log` unchecked, so it must be set before the script runs.
  class Clicker : public Component,
                  public PointerDownHandler,
                  public PointerUpHandler,
                  public PointerClickHandler {
   public:
    testing::EventLog* log = nullptr;
    void OnPointerDown(PointerEventData&) override { log->entries.push_back("Cell:down"); }
    void OnPointerUp(PointerEventData&) override { log->entries.push_back("Cell:up"); }
    void OnPointerClick(PointerEventData&) override { log->entries.push_back("Cell:click"); }
  };
  cell->AddComponent<Clicker>()->log = &world.log();
  // The first 20 px step starts the drag on List, and Cell gets its up right then, between begin
  // and the first drag. The later release therefore brings no second up and no click.
  world.pointer().Drag({200, 200}, {200, 240}, 2);
  world.pointer().Run();
  EXPECT_THAT(world.log().entries,
              ElementsAreArray({"List:enter", "Cell:down", "List:potential", "List:begin",
                                "Cell:up", "List:drag", "List:drag", "List:drop", "List:end"}));
}

TEST(PinchTest, TwoFingersMakeTwoStreamsAndAPinchDelta) {
  PointerWorld world;
  Recorder* bg = world.Box("BG", {0, 0, 1280, 720}, 5);
  bg->with_pointer_id = true;
  class PinchProbe : public Component {
   public:
    float total = 0;
    int max_touches = 0;
    void Update() override {
      EventSystem* es = EventSystem::current();
      // Adds up the change of each frame, so the total must equal the whole change in finger
      // distance: 300 - 100 = 200.
      total += es->pinch_delta();
      max_touches = std::max(max_touches, es->touch_count());
    }
  };
  auto* probe = GameObject::Create("Probe")->AddComponent<PinchProbe>();
  world.pointer().Pinch({640, 360}, 100, 300, 4);
  world.pointer().Run();
  EXPECT_FLOAT_EQ(probe->total, 200.0f);
  EXPECT_EQ(probe->max_touches, 2);
  EXPECT_EQ(world.events().touch_count(), 0);
  // Each finger has its own enter, press, drag and exit, told apart by the id suffix. Both begin
  // and drag separately, four drags each, and the release of finger 0 is complete before finger 1
  // gets its up.
  std::vector<std::string> expected = {
      "BG:enter#0", "BG:down#0", "BG:potential#0", "BG:enter#1", "BG:down#1",  "BG:potential#1",
      "BG:begin#0", "BG:drag#0", "BG:begin#1",     "BG:drag#1",  "BG:drag#0",  "BG:drag#1",
      "BG:drag#0",  "BG:drag#1", "BG:drag#0",      "BG:drag#1",  "BG:up#0",    "BG:click#0",
      "BG:drop#0",  "BG:end#0",  "BG:exit#0",      "BG:up#1",    "BG:click#1", "BG:drop#1",
      "BG:end#1",   "BG:exit#1"};
  EXPECT_THAT(world.log().entries, ElementsAreArray(expected));
}

TEST(TouchPhaseTest, EachFingerReportsWhatItDidThisFrame) {
  PointerWorld world;
  world.Box("BG", {0, 0, 1280, 720}, 5);
  class TouchProbe : public Component {
   public:
    std::vector<std::string> frames;
    void Update() override {
      // Indexed by the numeric value of the touch phase, so the order of the names must match the
      // order of the enumerators.
      static const char* kNames[] = {"began", "moved", "still", "ended", "canceled"};
      std::string line;
      for (const Touch& t : Input::touches()) {
        if (!line.empty()) line += " ";
        line += std::to_string(t.finger_id) + ":" + kNames[static_cast<int>(t.phase)];
        // A zero x delta adds nothing to the text, and the fraction is cut off: a move from 100 to
        // 110 reads "0:moved+10".
        if (t.delta_position.x != 0) line += "+" + std::to_string(int(t.delta_position.x));
      }
      frames.push_back(line);
    }
  };
  auto* probe = GameObject::Create("Probe")->AddComponent<TouchProbe>();
  constexpr PointerKind kTouch = PointerKind::kTouch;
  ScriptedPointer& p = world.pointer();
  p.Raw(InputEvent::PointerDown(0, {100, 100}, kTouch));
  // AlsoRaw puts its event into the same frame as the step before it, while Raw starts a new
  // frame.
  p.Raw(InputEvent::PointerMove(0, {110, 100}, kTouch))
      .AlsoRaw(InputEvent::PointerDown(1, {300, 300}, kTouch));
  p.Wait(1);
  // Two moves of 10 px in one frame are reported as a single "1:moved+20".
  p.Raw(InputEvent::PointerMove(1, {310, 300}, kTouch))
      .AlsoRaw(InputEvent::PointerMove(1, {320, 300}, kTouch));
  // Finger 2 goes down, moves and lifts within one frame. It still shows up once, with its last
  // phase and its movement: "2:ended+5".
  p.Raw(InputEvent::PointerUp(0, {110, 100}, kTouch))
      .AlsoRaw(InputEvent::PointerDown(2, {500, 500}, kTouch))
      .AlsoRaw(InputEvent::PointerMove(2, {505, 500}, kTouch))
      .AlsoRaw(InputEvent::PointerUp(2, {505, 500}, kTouch));
  InputEvent cancel = InputEvent::PointerUp(1, {320, 300}, kTouch);
  cancel.type = InputEventType::kPointerCancel;
  p.Raw(cancel);
  // Frames the probe saw before Run are left out, so the comparison starts at the first scripted
  // one. The empty string at the end is a frame in which no finger is left, not even the cancelled
  // one.
  size_t before = probe->frames.size();
  p.Run();
  std::vector<std::string> got(probe->frames.begin() + static_cast<long>(before),
                               probe->frames.end());
  const std::vector<std::string> expected = {
      "0:began",
      "0:moved+10 1:began",
      "0:still 1:still",
      "0:still 1:moved+20",
      "0:ended 1:still 2:ended+5",
      "1:canceled",
      "",
  };
  EXPECT_THAT(got, ElementsAreArray(expected));
}

// ---- Picking ----------------------------------------------------------------------------------

struct PickCase {
  const char* name;
  float z_first, z_second;
  int order_first, order_second;
  uint32_t event_mask;
  const char* expected;  // who gets the press, "" for nobody
};

void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }

class PickingTest : public ::testing::TestWithParam<PickCase> {};

TEST_P(PickingTest, NearestThenSortingThenLaterMade) {
  const PickCase& c = GetParam();
  PointerWorld world;
  world.camera().SetEventMask(c.event_mask);
  // First covers 100 to 300 and Second 150 to 350 on both axes, so the tap at (200, 200) lies in
  // both. The boxes sit on layers 1 and 2 so that the event mask can select between them.
  Recorder* first = world.Box("First", {100, 100, 200, 200}, c.z_first, 1);
  Recorder* second = world.Box("Second", {150, 150, 200, 200}, c.z_second, 2);
  first->game_object().AddComponent<SpriteRenderer>()->SetSortingOrder(c.order_first);
  second->game_object().AddComponent<SpriteRenderer>()->SetSortingOrder(c.order_second);
  world.pointer().Tap({200, 200});
  world.pointer().Run();
  std::string got;
  for (const std::string& e : world.log().entries) {
    // ":down" has five characters, so what precedes it is the tag. If no box is hit, `got` stays
    // empty and matches the "" case.
    if (e.size() > 5 && e.substr(e.size() - 5) == ":down") got = e.substr(0, e.size() - 5);
  }
  EXPECT_EQ(got, c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PickingTest,
    ::testing::Values(
        PickCase{"nearer z wins", 0.5f, 1.0f, 0, 100, 0xFFFFFFFF, "First"},
        PickCase{"nearer z wins the other way", 1.0f, 0.5f, 100, 0, 0xFFFFFFFF, "Second"},
        PickCase{"same z: higher order", 1.0f, 1.0f, 7, 3, 0xFFFFFFFF, "First"},
        PickCase{"same z and order: later made", 1.0f, 1.0f, 3, 3, 0xFFFFFFFF, "Second"},
        PickCase{"layer outside the event mask", 0.5f, 1.0f, 0, 0, 1u << 2, "Second"},
        PickCase{"nothing in the mask", 0.5f, 1.0f, 0, 0, 1u << 5, ""}),
    [](const ::testing::TestParamInfo<PickCase>& info) {
      std::string name = info.param.name;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

TEST(PickingTest2D, RotatedAndZeroZScaleBoxes) {
  PointerWorld world;
  GameObject* parent = GameObject::Create("Parent");
  // A z scale of 0 makes the full 3D matrix impossible to invert, so the 2D hit test has to work
  // without relying on that inverse.
  parent->transform().SetLocalScale({1, 1, 0});
  parent->transform().SetPosition({400, 400, 0});
  GameObject* piece = GameObject::Create("Piece", &parent->transform());
  piece->transform().SetLocalRotation(45);
  piece->AddComponent<BoxCollider2D>()->SetSize({100, 10});
  world.Record(piece, "Piece");
  // Along the rotated long axis: hit. Along the unrotated x axis at the same distance: miss.
  world.pointer().Tap({430, 430}).Tap({440, 400});
  world.pointer().Run();
  EXPECT_THAT(world.log().entries, ElementsAreArray({"Piece:enter", "Piece:down", "Piece:potential",
                                                     "Piece:up", "Piece:click", "Piece:exit"}));
}

TEST(PickingTest2D, PerspectiveCameraRaysHitTheNearestBox) {
  PointerWorld world;
  Camera& camera = world.camera();
  camera.SetOrthographic(false);
  camera.SetFieldOfView(90);
  camera.transform().SetPosition({0, 0, -10});
  // At depth 10 with a 90 degree view, the screen's half height is 10 world units.
  GameObject* far_box = GameObject::Create("Far");
  far_box->transform().SetPosition({0, 0, 10});
  far_box->AddComponent<BoxCollider>()->SetSize({40, 40, 1});
  world.Record(far_box, "Far");
  GameObject* near_box = GameObject::Create("Near");
  near_box->transform().SetPosition({2, 0, 0});
  near_box->AddComponent<BoxCollider>()->SetSize({2, 2, 1});
  world.Record(near_box, "Near");
  // 36 px per unit at depth 10: (2, 0) is 72 px right of the centre, on the near box.
  world.pointer().Tap({640 + 72, 360}).Tap({640 - 72, 360});
  world.pointer().Run();
  std::vector<std::string> downs;
  for (const std::string& e : world.log().entries) {
    if (e.find(":down") != std::string::npos) downs.push_back(e);
  }
  EXPECT_THAT(downs, ElementsAreArray({"Near:down", "Far:down"}));
}

// ---- UI above the world -------------------------------------------------------------------------

struct GroupCase {
  float alpha;
  bool blocks;
  const char* receiver;
};

class FadingGroupTest : public ::testing::TestWithParam<GroupCase> {};

TEST_P(FadingGroupTest, HiddenGroupsPassTheTapToTheWorld) {
  const GroupCase& c = GetParam();
  PointerWorld world;
  // This box fills the screen behind the UI, so a tap that the panel does not take still lands on
  // an object. That is why the pointer is over a game object in every case.
  world.Box("World", {0, 0, 1280, 720}, 1);
  GameObject* canvas_object = GameObject::Create("Canvas");
  canvas_object->AddComponent<RectTransform>();
  Canvas* canvas = canvas_object->AddComponent<Canvas>();
  canvas->SetReferenceResolution({1280, 720});
  RectTransform* group_rt = RectTransform::Create("Group", &canvas_object->transform());
  group_rt->SetSizeDelta({400, 400});
  auto* group = group_rt->game_object().AddComponent<CanvasGroup>();
  group->SetAlpha(c.alpha);
  group->SetBlocksRaycasts(c.blocks);
  RectTransform* panel = RectTransform::Create("Panel", &group_rt->transform());
  panel->SetSizeDelta({300, 300});
  panel->game_object().AddComponent<Image>();
  world.Record(&panel->game_object(), "Panel");
  world.pointer().Tap({640, 360});
  world.pointer().Run();
  EXPECT_THAT(world.log().entries, ElementsAreArray(Tap(c.receiver)));
  EXPECT_EQ(world.events().IsPointerOverUi(), std::string(c.receiver) == "Panel");
  EXPECT_TRUE(world.events().IsPointerOverGameObject());
}

// Both alpha values appear with both flags, and the receiver follows the blocks flag alone: a
// group with alpha 0 that blocks raycasts still takes the tap.
INSTANTIATE_TEST_SUITE_P(Groups, FadingGroupTest,
                         ::testing::Values(GroupCase{0.0f, false, "World"},
                                           GroupCase{1.0f, false, "World"},
                                           GroupCase{1.0f, true, "Panel"},
                                           GroupCase{0.0f, true, "Panel"}));

TEST(WheelTest, ScrollGoesToTheHoveredHandler) {
  PointerWorld world;
  world.Box("A", {100, 100, 200, 200});
  world.Box("B", {500, 100, 200, 200});
  class WheelProbe : public Component {
   public:
    float seen = 0;
    void Update() override { seen += Input::mouse_scroll_delta().y; }
  };
  auto* probe = GameObject::Create("Probe")->AddComponent<WheelProbe>();
  // The second wheel step happens over empty space, so no object gets a scroll event. The probe
  // still reads it from Input, and its sum is 2 - 1 = 1.
  world.pointer().MoveTo({600, 200}).Wheel({0, 2}).MoveTo({800, 600}).Wheel({0, -1});
  world.pointer().Run();
  EXPECT_THAT(world.log().entries, ElementsAreArray({"B:enter", "B:scroll", "B:exit"}));
  EXPECT_FLOAT_EQ(probe->seen, 1.0f);
}

TEST(DragThresholdTest, FromDpiRoundingHalvesToEven) {
  struct Row {
    float dpi;
    int expected;
  };
  // The expected values fit dpi * 0.08: 160 gives 12.8, so 13. 56.25 gives 4.5 and rounds down to
  // 4, while 68.75 gives 5.5 and rounds up to 6, both to the even neighbour. Zero and negative dpi
  // fall back to 8.
  const Row rows[] = {{100, 8},    {96, 8},    {160, 13}, {320, 26}, {56.25f, 4},
                      {68.75f, 6}, {62.5f, 5}, {0, 8},    {-5, 8}};
  for (const Row& row : rows) {
    EXPECT_EQ(DragThresholdForDpi(row.dpi), row.expected) << row.dpi;
  }
  EXPECT_EQ(RoundHalfEven(2.5), 2);
  EXPECT_EQ(RoundHalfEven(3.5), 4);
  EXPECT_EQ(RoundHalfEven(-2.5), -2);
}

TEST(DragThresholdTest, EventSystemTakesItFromTheScreen) {
  Engine engine;
  Screen::Set(1280, 720, 240);
  auto* es = GameObject::Create("ES")->AddComponent<EventSystem>();
  // 240 * 0.08 = 19.2, which rounds to 19.
  EXPECT_EQ(es->pixel_drag_threshold(), 19);
  Screen::Set(1280, 720, 0);
}

TEST(DragThresholdTest, AMoveOfExactlyTheThresholdBeginsTheDrag) {
  // 7 and 8 lie on either side of the threshold of 8, which pins the comparison as "at least"
  // rather than "more than". A new world per pass keeps the logs apart.
  for (int move : {7, 8}) {
    PointerWorld world;
    world.Box("A", {100, 100, 200, 200});
    world.pointer().Press({200, 200}).MoveTo({200.0f + move, 200}).Release({200.0f + move, 200});
    world.pointer().Run();
    bool began = std::find(world.log().entries.begin(), world.log().entries.end(), "A:begin") !=
                 world.log().entries.end();
    EXPECT_EQ(began, move >= 8) << move;
  }
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(EventSystemLifetimeTest, TurningItOffInsideAHandlerEndsThePressSafely) {
  testing::PointerWorld world;
  testing::Recorder* a = world.Box("A", {100, 100, 200, 200});
  // Disabling happens while the begin event is still being delivered. That step's drag still
  // arrives, followed by up, end and exit without a click; the remaining moves and the release log
  // nothing.
  a->after = [&world](const std::string& event, PointerEventData&) {
    if (event == "begin") world.events().SetEnabled(false);
  };
  world.pointer().Drag({200, 200}, {260, 200}, 3);
  world.pointer().Run();
  // The drag that was starting ends at once; later input goes nowhere.
  EXPECT_THAT(world.log().entries, ElementsAreArray({"A:enter", "A:down", "A:potential", "A:begin",
                                                     "A:drag", "A:up", "A:end", "A:exit"}));
  // The disabled system kept no hover or press, so after re-enabling the tap starts again with an
  // enter.
  world.events().SetEnabled(true);
  world.log().Clear();
  world.pointer().Tap({200, 200});
  world.pointer().Run();
  EXPECT_THAT(world.log().entries, ElementsAreArray(Tap("A")));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(HandlerFailureTest, AThrowingHandlerIsLoggedAndEveryLaterEventStillArrives) {
  // Declared before the world, so it captures from the start and outlives the engine.
  LogCapture log;
  PointerWorld world;
  Recorder* a = world.Box("A", {100, 100, 200, 200});
  // A second recorder on the same object shows that a throw in the first one does not stop
  // delivery to the next handler.
  world.Record(&a->game_object(), "A2");
  a->after = [](const std::string& event, PointerEventData&) {
    // The entry is already logged when this throws, so "A:down" and "A:click" still appear in the
    // expected list.
    if (event == "down" || event == "click") throw std::runtime_error("boom");
  };
  world.pointer().Tap({200, 200}).Wait(1).Tap({210, 200});
  world.pointer().Run();

  std::vector<std::string> tap = {"A:down", "A2:down", "A:potential", "A2:potential",
                                  "A:up",   "A2:up",   "A:click",     "A2:click"};
  // Enter appears once for two taps, because the mouse stays over A between (200, 200) and (210,
  // 200).
  std::vector<std::string> expected = {"A:enter", "A2:enter"};
  expected.insert(expected.end(), tap.begin(), tap.end());
  expected.insert(expected.end(), tap.begin(), tap.end());
  EXPECT_THAT(world.log().entries, ElementsAreArray(expected));
  EXPECT_TRUE(log.Contains(LogLevel::kError, "Event handler of 'A' failed: boom"));
  // The exceptions must not leave the engine marked as inside a frame.
  EXPECT_FALSE(world.engine().in_frame());
}

}  // namespace
}  // namespace engine
