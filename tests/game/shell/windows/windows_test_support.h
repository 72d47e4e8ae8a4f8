// A boot scene with the run-long object, sound and every persistent window over the fake
// transport, a test screen with buttons that open them, and a scripted player to use them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/assets/resources.h"
#include "engine/audio/audio_backend.h"
#include "engine/audio/wav.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/gfx/graphics.h"
#include "engine/input/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/model/catalogue/catalogue.h"
#include "game/shell/game_manager.h"
#include "game/shell/sound/sound_manager.h"
#include "game/shell/ui/layout.h"
#include "game/shell/ui/theme.h"
#include "game/shell/ui/window.h"
#include "game/shell/windows/dialogs.h"
#include "game/shell/windows/persistent_windows.h"
#include "game/shell/windows/popups_window_manager.h"
#include "game/shell/windows/quillora_popup_window.h"
#include "tests/support/scripted_player.h"
#include "tests/support/shell_world.h"

namespace game::shell::testing {

// Gives window tests a ready world: its constructor mounts resources, registers a click sound,
// builds the scene and runs one frame, so a test can start tapping at once. Buttons added to the
// test screen open windows through the player's taps, and the waiting helpers step frames until an
// animator or an active flag shows the result. What happened is then read back from the recorded
// sounds and requests. Mounted resources and audio clips are shared by the process, so the
// destructor takes them away again.
inline engine::GraphicsOptions ScreenOptions() {
  engine::GraphicsOptions options;
  options.screen_width = 1280;
  options.screen_height = 720;
  return options;
}

// A purchase's answer: the player re-read with item 1234 in the closet.
inline constexpr char kBought[] =
    R"({"BuyItem":{},"User":{"Info":{"user_id":42},"Stats":{"Credit":50,"Coins":88,)"
    R"("CoinBalance":3,"Energy":9,"Experience":300,"Spins":77,"Tokens":66},)"
    R"("Wardrobe":{"Closet":[1,2,1234]}}})";

// The folder exists only if the client content was built, so the constructor checks before
// mounting it.
inline std::filesystem::path ClientResources() {
  return std::filesystem::path(QUILLORA_BINARY_DIR) / "content" / "client";
}

// The single friend selector of the social screens stands in here as a window with one button
// that chooses friend 77 (or none).
class TestFriendSelector : public QuilloraPopupWindow {
 public:
  engine::Ref<engine::Button> pick;
  engine::Ref<engine::Button> none;
  SingleFriendsSelectorData data;
  // Counts the times the pop-up manager hands over new data, whether or not a friend is then
  // chosen.
  int openings = 0;

  // Listeners are added on each enable and removed on each disable. Without that pairing a window
  // opened twice would call Choose twice for one tap.
  void OnEnable() override {
    AddCloseListeners();
    pick->on_click().AddListener([this] { Choose(77); });
    none->on_click().AddListener([this] { Choose(0); });
  }
  void OnDisable() override {
    RemoveCloseListeners();
    pick->on_click().RemoveAllListeners();
    none->on_click().RemoveAllListeners();
  }
  // An id of 0 stands for nobody and passes a null user to the callback, while 77 passes a user
  // with only its id filled in. The callback runs before Close, and OnClose is replaced before it
  // too, so that closing uses the handler supplied with the data.
  void Choose(int64_t id) {
    std::shared_ptr<model::FbUser> user;
    if (id != 0) {
      user = std::make_shared<model::FbUser>();
      user->id = id;
    }
    CloseSoundEnabled = false;
    if (data.on_user_selected) data.on_user_selected(user);
    if (data.on_close) OnClose = data.on_close;
    Close();
  }
};

class WindowsWorld : public ShellWorld {
 public:
  WindowsWorld()
      : audio(std::make_shared<engine::RecordingAudioBackend>()),
        audio_scope_(audio),
        graphics_(engine_, ScreenOptions()),
        player(engine_, &graphics_) {
    engine::Screen::Set(1280, 720, 100);
    engine::AnimatorControllers::SetAssetsRoot(std::filesystem::path(QUILLORA_SOURCE_DIR) /
                                               "assets");
    if (std::filesystem::exists(ClientResources())) engine::Resources::Mount(ClientResources());
    // 2205 samples at 22050 per second make a mono clip of a tenth of a second. Its name has to be
    // the one Clicks() looks for.
    std::vector<int16_t> samples(2205, 1000);
    engine::AudioClips::Register("clickSound", engine::EncodeWav(samples, 22050, 1));
    // A sound setting remembered from an earlier test is dropped before Build() adds the sound
    // manager.
    SoundManager::ForgetSoundOn();
    Build();
    player.Step();
  }
  ~WindowsWorld() {
    engine::ResourceLibrary::Current().Unmount(ClientResources());
    engine::AudioClips::Clear();
  }

  // A button on the test screen that runs `action` when the player taps it.
  void AddScreenButton(const std::string& name, std::function<void()> action) {
    // Buttons fill rows of seven from the bottom left. Index 8 lands in column 1 of row 1, at x =
    // 20 + 180 = 200 and y = 20 + 80 = 100. The seventh button ends at 1270, just inside the
    // 1280-wide screen.
    int index = static_cast<int>(screen_buttons_++);
    // Silent, so the clicks counted are the windows' own.
    ui::ButtonStyle style = ui::SecondaryButton();
    style.click_sound = false;
    engine::Button* button = ui::CaptionedButton(
        &screen->transform(), name, name, style, ui::Anchor::kBottomLeft,
        {20 + 180.0f * static_cast<float>(index % 7), 20 + 80.0f * static_cast<float>(index / 7)},
        {170, 64});
    button->on_click().AddListener(std::move(action));
  }
  // The routine belongs to the test screen, so closing a window does not take away the component
  // it runs on.
  void StartOnScreen(engine::Routine routine) {
    screen_component->StartRoutine(std::move(routine));
  }

  // The stand-in friend selector, registered with the pop-up manager.
  TestFriendSelector* AddFriendSelector() {
    ui::WindowParts parts =
        ui::BuildWindow(&windows.popups->transform(), "FriendSelector", "Friends", {600, 400});
    auto* selector = parts.root->AddComponent<TestFriendSelector>();
    selector->Adopt(parts);
    selector->soundManager = SoundManager::Instance();
    selector->pick = ui::CaptionedButton(parts.content, "Pick", "Friend 77", ui::PrimaryButton(),
                                         ui::Anchor::kCenter, {0, 40}, {300, 64});
    selector->none = ui::CaptionedButton(parts.content, "None", "Nobody", ui::SecondaryButton(),
                                         ui::Anchor::kCenter, {0, -60}, {300, 64});
    windows.popups->singleFriendsSelectorQuilloraPopup.window = selector;
    // The manager calls this with the data of an opening. It undoes what Choose left behind, the
    // muted close sound and the old OnClose, so one opening cannot affect the next.
    windows.popups->singleFriendsSelectorQuilloraPopup.init_with_data =
        [selector](const SingleFriendsSelectorData& data) {
          selector->data = data;
          selector->CloseSoundEnabled = true;
          selector->OnClose = nullptr;
          if (selector->titleLabel) selector->titleLabel->SetText(data.title);
          ++selector->openings;
        };
    // The window starts closed and waits for the pop-up manager to open it.
    parts.root->SetActive(false);
    return selector;
  }

  // Counts one-shot plays of the click clip; other clips and other kinds of audio record add 0.
  int Clicks() const {
    int count = 0;
    for (const auto& record : audio->records()) {
      count +=
          record.kind == engine::AudioRecord::Kind::kPlayOneShot && record.clip == "clickSound";
    }
    return count;
  }
  // Frames until the window object is inactive.
  ::testing::AssertionResult StepUntilClosed(engine::GameObject* window, int limit = 40) {
    // Reads the window's own flag, so an inactive parent does not count as closed. The window
    // object must still exist while this waits.
    return player.StepUntil([window] { return !window->active_self(); }, limit, "window closed");
  }
  ::testing::AssertionResult StepUntilOpen(engine::Animator* animator, int limit = 40) {
    return player.StepUntil([animator] { return animator->IsInState("Shown"); }, limit,
                            "window opened");
  }

  // A catalogue item with a list picture of its own.
  static std::shared_ptr<model::Item> MakeItem(int32_t id, std::string name, int32_t coins = 0,
                                               int32_t credits = 0) {
    // The picture's id is derived from the item's, 1234 giving 12340, so different items get
    // different pictures. Ids above 214748364 would overflow the 32-bit product.
    auto item = std::make_shared<model::Item>();
    item->Id = id;
    item->Name = std::move(name);
    item->CostInCoins = coins;
    item->CostInCredits = credits;
    auto asset = std::make_shared<model::ItemAsset>();
    asset->Id = id * 10;
    asset->DisplayType = model::ItemAsset::ItemAssetDisplayType::ST;
    item->Assets()->push_back(asset);
    return item;
  }

  // Requests to the game server other than remote log posts.
  std::vector<engine::RecordedHttpRequest> GameRequests() const {
    std::vector<engine::RecordedHttpRequest> out;
    // Matching requests are copied out, so the returned list does not grow when the client sends
    // more.
    for (const auto& request : transport->sent()) {
      if (request.url.find("/app/log") == std::string::npos) out.push_back(request);
    }
    return out;
  }

  // Members are built in declaration order, which is why the access labels alternate: the backend
  // comes before the scope that takes it, and graphics_ before the player that is given its
  // address.
  std::shared_ptr<engine::RecordingAudioBackend> audio;

 private:
  engine::ScopedAudioBackend audio_scope_;

 public:
  engine::Graphics graphics_;
  tests::ScriptedPlayer player;
  PersistentWindows windows;
  engine::Canvas* screen = nullptr;
  engine::Component* screen_component = nullptr;

 private:
  void Build() {
    // The sound manager comes first, so that it exists when the persistent windows are added.
    AddSoundManager();
    ui::EnsureEventSystem();
    windows = AddPersistentWindows();
    screen = ui::ScreenCanvas("TestScreen", 0);
    ui::FullPanel(&screen->transform(), "Background", ui::Theme::Backdrop());
    screen_component = screen;
  }
  size_t screen_buttons_ = 0;
};

}  // namespace game::shell::testing
