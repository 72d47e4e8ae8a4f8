/*
 * Turns object paths into pointer gestures and frame steps on a live engine. A tap or drag on a
 * control first finds the object, works out its screen position and raycasts there, so a covered
 * control fails the test instead of being pressed through. Gestures are handed to the scripted
 * pointer and then played out by stepping frames until it is done. All stepping goes through Step,
 * which keeps the frame count and the per-frame callback consistent for gestures and waits alike.
 */
#include "tests/support/scripted_player.h"

#include <chrono>
#include <fstream>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/gfx/graphics.h"
#include "engine/gfx/texture.h"
#include "engine/input/event_system.h"
#include "engine/input/pointer_event_data.h"
#include "engine/input/scripted_pointer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace tests {
namespace {

// The casts drop fractions, so 12.9 is printed as 12.
std::string Where(engine::Vector2 at) {
  return "(" + std::to_string(static_cast<int>(at.x)) + ", " +
         std::to_string(static_cast<int>(at.y)) + ")";
}

// Builds the path from the object upwards, putting each parent in front, which gives the
// root-first form that Find takes.
std::string PathOf(const engine::GameObject& object) {
  std::string path = object.name();
  for (engine::Transform* parent = object.transform().parent(); parent; parent = parent->parent()) {
    path = parent->game_object().name() + "/" + path;
  }
  return path;
}

}  // namespace

ScriptedPlayer::ScriptedPlayer(engine::Engine& engine, engine::Graphics* graphics, Options options)
    : engine_(engine),
      graphics_(graphics),
      options_(std::move(options)),
      pointer_(std::make_unique<engine::ScriptedPointer>(engine)) {}

// Defined here because the header only forward-declares ScriptedPointer, and unique_ptr needs the
// complete type to delete it.
ScriptedPlayer::~ScriptedPlayer() = default;

// Splits at the first slash: "HomeCanvas/Buttons/ClosetButton" gives root "HomeCanvas" and rest
// "Buttons/ClosetButton". A path without a slash names a root alone.
engine::GameObject* ScriptedPlayer::Find(std::string_view path) const {
  std::string_view root_name = path.substr(0, path.find('/'));
  std::string_view rest =
      root_name.size() < path.size() ? path.substr(root_name.size() + 1) : std::string_view();
  for (engine::Scene* scene : engine_.scenes().loaded_scenes()) {
    for (engine::GameObject* root : scene->root_objects()) {
      if (root->name() != root_name || !root->active_in_hierarchy()) continue;
      if (rest.empty()) return root;
      engine::Transform* found = root->transform().Find(rest);
      // A miss under one root does not end the search, since another loaded scene may have a root
      // of the same name.
      if (found && found->game_object().active_in_hierarchy()) return &found->game_object();
    }
  }
  return nullptr;
}

std::string ScriptedPlayer::TextAt(std::string_view path) const {
  engine::GameObject* object = Find(path);
  if (!object) return "";
  engine::Text* text = object->GetComponentInChildren<engine::Text>();
  return text ? text->text() : "";
}

::testing::AssertionResult ScriptedPlayer::Reachable(std::string_view path, engine::Vector2 offset,
                                                     engine::Vector2* at) const {
  engine::GameObject* object = Find(path);
  if (!object) {
    return ::testing::AssertionFailure() << "\"" << path << "\" is not shown";
  }
  engine::RectTransform* rect = engine::RectTransform::Of(*object);
  if (!rect) return ::testing::AssertionFailure() << "\"" << path << "\" has no place on screen";
  // Brings the layout up to date before the rectangle is read; otherwise the position could be
  // from before the latest change.
  engine::Canvas::ForceUpdateCanvases();
  engine::Rect bounds = rect->WorldRect();
  *at = {bounds.x + bounds.width / 2 + offset.x, bounds.y + bounds.height / 2 + offset.y};
  engine::EventSystem* events = engine::EventSystem::current();
  if (!events) return ::testing::AssertionFailure() << "no event system to tap " << path;
  engine::PointerEventData data;
  data.position = *at;
  std::vector<engine::RaycastResult> hits;
  events->RaycastAll(data, hits);
  if (hits.empty()) {
    return ::testing::AssertionFailure()
           << "nothing takes the pointer at " << Where(*at) << " where \"" << path << "\" is";
  }
  // Only the front hit counts, as it would take the press. It may be a descendant of the control,
  // such as the label on a button.
  const engine::Transform& front = hits.front().game_object->transform();
  if (!front.IsChildOf(&object->transform())) {
    return ::testing::AssertionFailure()
           << "tapping \"" << path << "\" at " << Where(*at) << " would reach \""
           << PathOf(*hits.front().game_object) << "\" in front of it";
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ScriptedPlayer::Tap(std::string_view path, engine::Vector2 offset) {
  engine::Vector2 at;
  ::testing::AssertionResult reachable = Reachable(path, offset, &at);
  if (!reachable) return reachable;
  // The pointer needs frames to play the gesture, so the call returns only once the whole tap has
  // been delivered.
  pointer_->Tap(at);
  while (!pointer_->done()) Step();
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ScriptedPlayer::Drag(std::string_view path, engine::Vector2 by,
                                                int frames) {
  // Only the starting point is checked; the drag may end over anything.
  engine::Vector2 at;
  ::testing::AssertionResult reachable = Reachable(path, {0, 0}, &at);
  if (!reachable) return reachable;
  pointer_->Drag(at, {at.x + by.x, at.y + by.y}, frames);
  while (!pointer_->done()) Step();
  return ::testing::AssertionSuccess();
}

// Makes no check of what lies under the point, so a tap that lands on nothing still returns
// normally.
void ScriptedPlayer::TapAt(engine::Vector2 at) {
  pointer_->Tap(at);
  while (!pointer_->done()) Step();
}

void ScriptedPlayer::DragBetween(engine::Vector2 from, engine::Vector2 to, int frames) {
  pointer_->Drag(from, to, frames);
  while (!pointer_->done()) Step();
}

// Leaves `at` untouched when it returns false.
bool ScriptedPlayer::CentreOf(std::string_view path, engine::Vector2* at) const {
  engine::GameObject* object = Find(path);
  engine::RectTransform* rect = object ? engine::RectTransform::Of(*object) : nullptr;
  if (!rect) return false;
  engine::Canvas::ForceUpdateCanvases();
  engine::Rect bounds = rect->WorldRect();
  *at = {bounds.x + bounds.width / 2, bounds.y + bounds.height / 2};
  return true;
}

void ScriptedPlayer::Step(int frames) {
  for (int i = 0; i < frames; ++i) {
    engine_.Tick(options_.frame_seconds);
    ++frames_;
    if (options_.after_frame) options_.after_frame();
  }
}

::testing::AssertionResult ScriptedPlayer::StepUntil(const std::function<bool()>& done, int limit,
                                                     std::string_view what) {
  // One deadline covers the whole wait, however many requests come and go, so a server that stays
  // busy cannot hold the test forever.
  const auto server_deadline = std::chrono::steady_clock::now() + longest_server_wait_;
  int counted = 0;
  int spent = 0;
  while (counted < limit) {
    if (done()) return ::testing::AssertionSuccess();
    // Sampled before the step, so a frame is free if a request was pending when it began. With no
    // busy callback set, every frame counts.
    const bool on_server =
        server_busy_ && server_busy_() && std::chrono::steady_clock::now() < server_deadline;
    Step();
    ++spent;
    if (!on_server) ++counted;
  }
  // The last step may have met the condition after the loop's final check. This also gives a limit
  // of 0 one test.
  if (done()) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure() << "waited " << limit << " frames for " << what;
  // With a limit of 300 and 40 frames spent on the server, 340 were stepped and the message adds
  // the 40.
  if (spent > counted) failure << " (and " << spent - counted << " more on the server)";
  return failure;
}

::testing::AssertionResult ScriptedPlayer::StepUntilShown(std::string_view path, int limit) {
  std::string what = "\"" + std::string(path) + "\" to be shown";
  return StepUntil([this, path] { return IsShown(path); }, limit, what);
}

std::filesystem::path ScriptedPlayer::Screenshot(std::string_view name) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::filesystem::path folder = std::filesystem::path(QUILLORA_BINARY_DIR) / "screenshots" /
                                 (test ? test->test_suite_name() : "tests");
  std::filesystem::create_directories(folder);
  std::filesystem::path file = folder / (std::string(name) + ".png");
  // The failure is recorded, but the path is still returned even though no file was written.
  if (!graphics_) {
    ADD_FAILURE() << "no graphics to draw the screenshot " << name;
    return file;
  }
  engine::Canvas::ForceUpdateCanvases();
  graphics_->RenderFrame();
  std::vector<uint8_t> png = graphics_->RasteriseScreenNow()->EncodeToPNG();
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // A stream that failed to open stays failed through the write, so this one check reports that
  // case too.
  if (!out) ADD_FAILURE() << "cannot write " << file;
  return file;
}

}  // namespace tests
