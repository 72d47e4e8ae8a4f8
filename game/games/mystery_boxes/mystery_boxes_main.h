// The mystery-box game: a round's boxes from the server (or the stand-alone test provider), the
// collection pictures, the guess and its reveal, and the won collection item's flight to the
// closet button. The stage and its animations are MysteryBoxesController's.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene.h"
#include "engine/routine/routine.h"
#include "engine/time/random.h"
#include "game/model/avatar.h"
#include "game/model/catalogue/catalogue_controller.h"
#include "game/model/side_game.h"
#include "game/model/stats.h"
#include "game/shell/pictures/item_preview.h"

namespace engine {
class Image;
class RectTransform;
}  // namespace engine

namespace game::avatar {
class DressingController;
}

namespace game::mystery_boxes {

class MysteryBoxesBox;
class MysteryBoxesController;
class MysteryBoxesReward;

using MysteryBoxes = model::List<model::Shared<model::MysteryBox>>;
using BoxesCallback =
    std::function<void(std::shared_ptr<model::UserAvatar>, std::shared_ptr<MysteryBoxes>)>;
using GuessCallback =
    std::function<void(std::shared_ptr<MysteryBoxes>, std::shared_ptr<model::Stats>)>;

class IMysteryBoxesDataProviderInterface {
 public:
  virtual ~IMysteryBoxesDataProviderInterface() = default;
  virtual engine::Routine RequestMysteryBox(BoxesCallback callback) = 0;
  virtual engine::Routine RequestGuessMysteryBox(GuessCallback callback,
                                                 std::function<void()> error_callback) = 0;
};

// The game server's boxes and guesses.
class MysteryBoxesDataProviderApi : public engine::Component,
                                    public IMysteryBoxesDataProviderInterface {
 public:
  engine::Routine RequestMysteryBox(BoxesCallback callback) override;
  engine::Routine RequestGuessMysteryBox(GuessCallback callback,
                                         std::function<void()> error_callback) override;
};

// Fixed boxes from memory after 2 s, for running the scene without a server. Its pieces are
// those of the content server's fixed catalogue.
class MysteryBoxesDataProviderMock : public IMysteryBoxesDataProviderInterface {
 public:
  static constexpr float Delay = 2;
  static constexpr int32_t StartCredits = 500;
  // The test avatar's six pieces of one collection, which its collection box holds.
  static constexpr int32_t CollectionPieces[6] = {60071, 60073, 60066, 60063, 60085, 60094};
  // One guess in this many fails, as a real server sometimes does; 0 never.
  int failure_one_in = 50;

  explicit MysteryBoxesDataProviderMock(uint64_t seed = 1);
  engine::Routine RequestMysteryBox(BoxesCallback callback) override;
  engine::Routine RequestGuessMysteryBox(GuessCallback callback,
                                         std::function<void()> error_callback) override;
  static void Shuffle(std::vector<model::Shared<model::MysteryBox>>& list, engine::Random& random);
  const model::Stats& stats() const { return *_userStats; }
  size_t boxes_left() const { return _boxes.size(); }

 private:
  std::shared_ptr<model::UserAvatar> _avatar;
  std::vector<model::Shared<model::MysteryBox>> _boxes;
  std::shared_ptr<model::Stats> _userStats;
  engine::Random random_;
};

class MysteryBoxesItemsContainer : public engine::Component {
 public:
  static constexpr float HighlightDuration = 0.5f;
  static constexpr float DimmedAlpha = 0.3f;
  shell::ItemPreview* images[6] = {};
  engine::Image* lights[6] = {};

  void Awake() override;
  void Start() override;
  void SetCatalogueController(std::shared_ptr<model::CatalogueController> controller);
  void SetItemIds(const std::vector<int32_t>& ids);
  void SetItemHighlighted(bool highlighted, int index, bool animated);
  shell::ItemPreview* ImageWithIndex(int index) const;
  engine::Image* LightWithIndex(int index) const;

 private:
  std::shared_ptr<model::CatalogueController> _catalogueController;
};

class MysteryBoxesMain : public engine::Component {
 public:
  enum class MysteryBoxesDataProvider { MockObject = 0, GraphApi = 1 };
  static constexpr float TweenRewardToTargetDelay = 1.0f;
  static constexpr float TweenRewardToTargetStartScale = 0.7f;
  static constexpr float TweenRewardToTargetEndScale = 0.7f;
  static constexpr float TweenRewardToTargetDuration = 0.4f;
  // A prize picture that has not come by then is revealed without it.
  static constexpr float RewardPictureTimeLimit = 10.0f;
  // The content server's fixed catalogue, which the stand-alone set-up reads.
  static constexpr std::string_view DebugCataloguePath = "catalogue/catalogue-v1.msgpack.gz";

  // Set in the scene. Any value but GraphApi is the stand-alone set-up: its own input events,
  // GameManager (the player with 500 credits), message window and catalogue, and the test
  // provider.
  MysteryBoxesDataProvider dataProvider = MysteryBoxesDataProvider::GraphApi;
  engine::RectTransform* currentRectTransform = nullptr;
  avatar::DressingController* avatarDressingController = nullptr;
  MysteryBoxesController* boxesController = nullptr;
  MysteryBoxesItemsContainer* itemsContainer = nullptr;
  engine::Transform* controls = nullptr;
  // Tests put their own provider here before the scene starts.
  std::shared_ptr<IMysteryBoxesDataProviderInterface> providerOverride;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void StartGame();
  void BoxTappedHandler(MysteryBoxesBox* box);
  void OnGuessMysteryBoxSuccess(std::shared_ptr<MysteryBoxes> boxes,
                                std::shared_ptr<model::Stats> stats);
  void OnGuessMysteryBoxError();
  void OnAvatarDressUpFinished();
  void OpenCompleteHandler();
  void CloseCompleteHandler();
  void TweenRewardToTarget();
  void OnTweenRewardToTarget();
  engine::Transform* ButtonRectTransformTargetForReward(const model::MysteryBox& box) const;
  void LoadCollectionItems(const model::MysteryBox& box);
  void RefreshCollectionItems(const std::vector<int32_t>& ids);
  void LoadGuessResults(const std::shared_ptr<model::Item>& item);

  // What the screen has decided, for checks.
  const model::MysteryBox* last_reward() const { return _lastReward.get(); }
  int games_started() const { return games_started_; }
  bool stand_alone() const { return stand_alone_; }
  int reveals() const { return reveals_; }
  bool guessing() const { return guessing_; }

 private:
  engine::Routine Waiter(float seconds, std::function<void()> then);
  engine::Routine WaitAndMoveReward();
  engine::Routine DownloadCatalogue();
  void OnCatalogueDownloaded();
  void SetUpStandAlone();
  engine::Routine RewardPictureDeadline(int reveal);
  void RevealTappedBox(bool with_icon);
  void OnRewardSpriteReady(shell::ItemPreview* sender, const shell::ItemPreviewEventArgs& args);
  model::CatalogueController* Catalogue() const;

  IMysteryBoxesDataProviderInterface* _dataProvider = nullptr;
  std::shared_ptr<IMysteryBoxesDataProviderInterface> owned_provider_;
  std::shared_ptr<MysteryBoxes> _mbInitResults;
  model::Shared<model::MysteryBox> _lastReward;
  std::vector<std::pair<int32_t, bool>> _hasCollectionItemsInCloset;
  bool _avatarHasBeenDressed = false;
  MysteryBoxesReward* _currentRewardFlyingReward = nullptr;
  MysteryBoxesBox* _currentBox = nullptr;
  engine::EventToken tapped_token_, open_token_, close_token_, sprite_token_;
  shell::ItemPreview* sprite_source_ = nullptr;
  int games_started_ = 0;
  int reveals_ = 0;
  bool reveal_pending_ = false;
  bool guessing_ = false;
  bool stand_alone_ = false;
  std::shared_ptr<model::CatalogueController> _catalogueController;
  std::filesystem::path cache_folder_;
};

// The "MysteryBox" scene. Built without the boot scene's GameManager (started on its own) it is
// the stand-alone set-up.
void RegisterMysteryBoxScene(engine::SceneManager& scenes);
void BuildMysteryBoxScene();

}  // namespace game::mystery_boxes
