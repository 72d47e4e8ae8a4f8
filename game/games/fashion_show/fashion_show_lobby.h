// The fashion-show lobby: a window of five tabs. Four list shows two to a row (popular, latest,
// neighbours', the player's own); the join tab is the start page with the state of the player's
// current show and its join, open, refresh and claim buttons. "Home" and the runway each hold
// one.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/games/common/button_listeners.h"
#include "game/model/avatar.h"
#include "game/model/enums.h"
#include "game/model/fashion_show.h"
#include "game/shell/ui/window.h"

namespace engine {
class Button;
class GameObject;
class Image;
class RecyclingList;
class Text;
}  // namespace engine

namespace game::games::fashion_show {

using ShowList = model::List<model::Shared<model::DictionaryFashionShow>>;

// One show tile.
class FashionShowRowCellView : public engine::Component {
 public:
  engine::GameObject* container = nullptr;
  engine::Text* titleText = nullptr;
  engine::GameObject* votesObject = nullptr;
  engine::Text* votesText = nullptr;
  engine::Text* timerText = nullptr;
  engine::GameObject* timerIcon = nullptr;
  engine::Image* previewImage = nullptr;
  engine::Button* _actionButton = nullptr;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // None empties the tile.
  void SetData(model::Shared<model::DictionaryFashionShow> show);
  void OnAction();
  // Reads the tile's show again; a failure changes nothing (and never logs the player out).
  void UpdateShowStatus();

  const model::Shared<model::DictionaryFashionShow>& show() const { return _show; }
  // The background picture's name: the show id modulo 21.
  const std::string& preview_sprite_name() const { return preview_sprite_name_; }

 private:
  model::Shared<model::DictionaryFashionShow> _show;
  float _timeInterval = 60;
  float _actualTime = 60;
  std::string preview_sprite_name_;
  ButtonListeners listeners_;
};

// One row of two tiles, filled left to right.
class FashionShowCellView : public engine::Component {
 public:
  std::array<FashionShowRowCellView*, 2> RowCellViews{};
  void SetData(const ShowList& data, int starting_index);
};

// Counts a show down as hh:mm:ss.
class Timer : public engine::Component {
 public:
  engine::Text* TimerText = nullptr;
  model::Shared<model::DictionaryFashionShow> Show;
  void Update() override;
};

// The join tab.
class StartPage : public engine::Component {
 public:
  engine::Text* fashionShowText = nullptr;
  engine::Text* modelsCountText = nullptr;
  engine::GameObject* timerObject = nullptr;
  Timer* timer = nullptr;
  engine::Button* joinButton = nullptr;
  engine::Button* claimPrizeButton = nullptr;
  engine::Button* openShowButton = nullptr;
  engine::Button* refreshShowButton = nullptr;
  engine::GameObject* spinner = nullptr;
  std::function<void()> JoinShowClickCallback;

  void OnEnable() override;
  void OnDisable() override;

  // Recomputes the page from the player's current show.
  void Show();
  void OnJoinButtonClick();
  void OnClaimPrizeButtonClick();
  void OnRefreshShowClick();
  void OnOpenButtonClick();

 private:
  ButtonListeners listeners_;
};

class FashionShowController : public engine::Component {
 public:
  static constexpr int NumberOfCellsPerRow = 2;
  static constexpr float CellViewSize = 508;

  // Set by the builder.
  shell::ui::WindowParts window;
  engine::GameObject* scrollerView = nullptr;
  StartPage* joinShowView = nullptr;
  engine::RecyclingList* Scroller = nullptr;
  struct Tab {
    engine::GameObject* shadow = nullptr;
    engine::Button* button = nullptr;
    engine::Image* image = nullptr;
  };
  // Indexed by FashionShowModalWindowTab.
  std::array<Tab, 5> tabs{};
  engine::Text* InfoText = nullptr;
  engine::Text* MessageText = nullptr;
  // Runs when the window has closed (the scene's blocker goes).
  std::function<void()> on_closed;

  // The lobby of the loaded game scene, if one is built.
  static FashionShowController* Find();

  void OnEnable() override;
  void OnDisable() override;

  void Open(model::Shared<model::AllFashionShows> all_fashion_shows,
            model::FashionShowModalWindowTab tab, bool scroll_to_index);
  void ChangeTab(model::FashionShowModalWindowTab tab, bool scroll_to_index);
  void OnTabClick(model::FashionShowModalWindowTab tab);
  void OnClose();
  void Close();
  void EnterShow(std::shared_ptr<model::UserAvatar> user_avatar);

  model::FashionShowModalWindowTab active_tab() const { return _activeTab; }
  const ShowList& active_shows() const { return *_activeShows; }
  bool is_open() const;
  // The list's row view for a row of two shows.
  engine::GameObject* GetCellViewFor(engine::RecyclingList& list, int data_index);

 private:
  void ActivateTab(model::FashionShowModalWindowTab tab);
  void ActiveTabBody(model::FashionShowModalWindowTab tab);
  void ShowJoinView();
  void ShowListView(model::FashionShowModalWindowTab tab);
  void ScrollToIndex();

  model::Shared<model::AllFashionShows> _allFashionShows;
  model::Shared<ShowList> _activeShows = std::make_shared<ShowList>();
  model::FashionShowModalWindowTab _activeTab = model::FashionShowModalWindowTab::Popular;
  bool _scrollToIndex = false;
  ButtonListeners listeners_;
};

// Builds a lobby (hidden) on a canvas of its own in the current scene.
FashionShowController* BuildFashionShowLobby();

// Home's lobby openers: the list read, then the lobby on the remembered tab (scrolled to the
// player's show), or on the join tab.
void InstallFashionShowOpeners();
// The lobby of the current scene (built when missing), after reading the lists unless it opens
// on the join tab.
void OpenLobbyFromHome(bool join_tab);

}  // namespace game::games::fashion_show
