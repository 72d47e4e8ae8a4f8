// The side games' screens over the fake transport: the boot scene's run-long object, the rig and
// animators the avatars need, and a scripted player on the reference screen.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/assets/resources.h"
#include "engine/gfx/graphics.h"
#include "engine/input/screen.h"
#include "game/store/store_openers.h"
#include "tests/support/scripted_player.h"
#include "tests/support/shell_world.h"

namespace game::games::testing {

// Gives a test an engine with assets, graphics and a scripted player, while network requests get
// prepared answers. A derived fixture registers its scenes; a test sets up its model and routes,
// calls Enter to load a scene and run two more frames, then taps and reads through player_.
// Requests with no route of their own get an empty JSON object.
class FakeScreenTest : public ::testing::Test {
 protected:
  FakeScreenTest()
      : library_(std::vector<std::filesystem::path>{
            std::filesystem::path(QUILLORA_SOURCE_DIR) / "assets",
            std::filesystem::path(QUILLORA_BINARY_DIR) / "content" / "client"}),
        graphics_(world_.engine_, shell::testing::ReferenceScreen()),
        player_(world_.engine_, &graphics_) {
    engine::AnimatorControllers::SetAssetsRoot(std::filesystem::path(QUILLORA_SOURCE_DIR) /
                                               "assets");
    engine::Screen::Set(1280, 720, 100);
    world_.transport->SetFallback(engine::FakeHttpAnswer::Ok("{}"));
    store::StoreOpeners::Reset();
  }
  // The openers outlive a test and may hold callbacks that capture its locals, so they are cleared
  // after it as well as before.
  ~FakeScreenTest() override { store::StoreOpeners::Reset(); }

  ::testing::AssertionResult Enter(std::string_view scene) {
    auto load = world_.engine_.scenes().LoadSceneAsync(scene);
    auto loaded = player_.StepUntil([&] { return load->is_done(); }, 20, "the scene loaded");
    player_.Step(2);
    return loaded;
  }
  int RequestsTo(std::string_view part) const {
    int n = 0;
    // Counts matches since the test began, so a later check has to include the earlier requests.
    for (const auto& r : world_.transport->sent()) n += r.url.find(part) != std::string::npos;
    return n;
  }
  // "yyyy-MM-dd HH:mm:ss" of a moment `ago` before now, UTC.
  static std::string UtcTextAgo(std::chrono::seconds ago) {
    std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now() - ago);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[24];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
  }

  // Must stay ahead of graphics_ and player_: both are built from its engine, and destruction in
  // reverse order lets it outlive them.
  shell::testing::ShellWorld world_;
  engine::ResourceLibrary library_;
  engine::Graphics graphics_;
  tests::ScriptedPlayer player_;
};

}  // namespace game::games::testing
