// Plays the game as a player would for screen tests: finds a control by its object path, taps or
// drags it through the event system at its place on the screen, steps frames until something
// holds (or fails saying what it waited for), and saves screenshots into the build folder.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/math.h"

namespace engine {
class Engine;
class GameObject;
class Graphics;
class ScriptedPointer;
}  // namespace engine

namespace tests {

class ScriptedPlayer {
 public:
  struct Options {
    float frame_seconds = 1.0f / 32.0f;
    // Runs after every frame (a real transport wants a little wall time between frames).
    std::function<void()> after_frame;
  };
  // `graphics` may be null when no screenshot is wanted.
  ScriptedPlayer(engine::Engine& engine, engine::Graphics* graphics, Options options);
  ScriptedPlayer(engine::Engine& engine, engine::Graphics* graphics)
      : ScriptedPlayer(engine, graphics, Options()) {}
  ~ScriptedPlayer();

  // "LoginCanvas/LoginModePanel/ButtonPlayAsGuest": a root object of a loaded scene, then
  // children by name. Only objects active in the hierarchy count.
  engine::GameObject* Find(std::string_view path) const;
  bool IsShown(std::string_view path) const { return Find(path) != nullptr; }
  // The text of the first text line at or below the path; "" when none.
  std::string TextAt(std::string_view path) const;

  // Taps the middle of the control on screen, or `offset` screen pixels from it. Fails when it
  // is not shown or when something else would take the pointer there (a blocker, a window).
  ::testing::AssertionResult Tap(std::string_view path, engine::Vector2 offset = {0, 0});
  // Presses the control, moves by `by` screen pixels over `frames` frames and releases.
  ::testing::AssertionResult Drag(std::string_view path, engine::Vector2 by, int frames = 8);

  // The same at screen pixels, for what is not a control (the store floor's pieces).
  void TapAt(engine::Vector2 at);
  void DragBetween(engine::Vector2 from, engine::Vector2 to, int frames = 8);
  // The middle of a control on screen; false when it is not shown.
  bool CentreOf(std::string_view path, engine::Vector2* at) const;

  void Step(int frames = 1);
  // Frames until `done` holds, at most `limit` (not counting those spent waiting on the server);
  // the failure names `what` and the frames spent.
  ::testing::AssertionResult StepUntil(const std::function<bool()>& done, int limit,
                                       std::string_view what);
  ::testing::AssertionResult StepUntilShown(std::string_view path, int limit);

  // Draws the screen and writes <build>/screenshots/<test suite>/<name>.png; returns the path.
  std::filesystem::path Screenshot(std::string_view name);

  int frames() const { return frames_; }

  // While `busy` holds (a request of the client's is still with the server), a wait's frames are
  // not counted against its limit: a loaded machine slows the server thread, not the screen. At
  // most `longest` of wall time in one wait goes uncounted.
  void SetServerBusy(std::function<bool()> busy,
                     std::chrono::milliseconds longest = std::chrono::seconds(30)) {
    server_busy_ = std::move(busy);
    longest_server_wait_ = longest;
  }

 private:
  ::testing::AssertionResult Reachable(std::string_view path, engine::Vector2 offset,
                                       engine::Vector2* at) const;

  engine::Engine& engine_;
  engine::Graphics* graphics_;
  Options options_;
  std::unique_ptr<engine::ScriptedPointer> pointer_;
  int frames_ = 0;
  std::function<bool()> server_busy_;
  std::chrono::milliseconds longest_server_wait_{0};
};

}  // namespace tests
