/*
 * Builds the runway scene for the visited show and runs it. BuildRunway creates the camera,
 * canvas, buttons and lobby and hands their pointers to the Controller, whose Start makes a Model
 * for the show's participants and lines them up. A Model keeps shared handles to the show and to
 * its participant, picks its buttons from them, and sends votes, purchases, shares and
 * invitations. A counted vote raises the participant's count in the Model, then reaches the
 * Controller through VoteCallback, which raises the show's total that Update writes out. Answers
 * arrive later, so the network callbacks hold a Ref to the Model and test it before touching it.
 */
#include "game/games/fashion_show/fashion_show_runway.h"

#include <utility>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/gfx/camera.h"
#include "engine/input/event_system.h"
#include "engine/routine/routine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/avatar/instantiate_avatar.h"
#include "game/games/common/games_shared.h"
#include "game/games/fashion_show/fashion_show_lobby.h"
#include "game/games/fashion_show/fashion_show_rules.h"
#include "game/model/json_social.h"
#include "game/net/auth.h"
#include "game/net/settings.h"
#include "game/net/url_manager.h"
#include "game/shell/game_manager.h"
#include "game/shell/hud/resource_counters.h"
#include "game/shell/pictures/remote_image.h"
#include "game/shell/platform/webgl_canvas_bindings.h"
#include "game/shell/ui/layout.h"
#include "game/shell/ui/theme.h"
#include "game/shell/windows/dialogs.h"
#include "game/shell/windows/popups_window_manager.h"
#include "game/store/store_openers.h"
#include "platform/social/social_network_sdk.h"

namespace game::games::fashion_show {

using model::SystemMessageType;
using shell::ui::Anchor;
using shell::ui::Theme;

namespace {

// World units between neighbouring models along x; Controller::Start centres the row with it.
constexpr float kModelSpacing = 340;
constexpr float kOverlayY = 150;  // screen pixels of the labels' foot
// Id of the trigger that both the model's vote badge and the show's total fire after a counted
// vote, hashed once at start-up.
const int kChanged = engine::Animator::StringToHash("Changed");

// A platform that is not known counts as not web, so the share and invite handlers then take the
// social SDK path.
bool WebBuild() {
  auto platform = net::Settings::RuntimePlatform();
  return platform && *platform == net::Settings::WebGLPlatform;
}

// Fallback picture source for LoadProfile, used when the profile answer carries no picture or the
// profile request fails. The token is read at the call, so the address belongs to the current
// session.
std::string GraphPictureAddress(int64_t user_id) {
  return net::Settings::Config().graph_api_base + std::to_string(user_id) +
         "/picture?type=normal&access_token=" + net::Auth::AccessToken();
}

}  // namespace

namespace FashionShow {

// ---- Model ------------------------------------------------------------------------------------

void Model::OnEnable() {
  // Paired with RemoveAll in OnDisable: without that, hiding and showing the model would bind the
  // handlers twice and one click would vote twice.
  listeners_.Add(voteButton, [this] { OnVoteButtonClick(); });
  listeners_.Add(buyButton, [this] { OnBuyItemsButtonClick(); });
  listeners_.Add(shareButton, [this] { OnShareButtonClick(); });
  listeners_.Add(inviteButton, [this] { OnInviteButtonClick(); });
  // On the web the whole button group stays hidden, whatever InitActionButtons decides for the
  // single buttons inside it.
  SetShown(actionButtons, !WebBuild());
  InitActionButtons();
  SetShown(overlay, true);
}

void Model::OnDisable() {
  listeners_.RemoveAll();
  SetShown(overlay, false);
}

void Model::OnDestroy() {
  // The overlay hangs under the canvas, not under the model, so destroying the model does not take
  // it along and it has to be destroyed here.
  if (overlay) engine::GameObject::Destroy(&overlay->game_object());
  overlay = nullptr;
}

// Runs after the Update in which MovementController moves the camera, so the labels follow the
// camera position of the same frame. Just x is projected; the height is fixed, which keeps the
// labels of the row on one line.
void Model::LateUpdate() {
  if (!overlay || !camera) return;
  engine::Vector3 at = camera->WorldToScreenPoint(transform().position());
  overlay->SetAnchoredPosition({at.x, kOverlayY});
}

void Model::SetData(model::Shared<model::DictionaryFashionShow> show,
                    model::Shared<model::DictionaryFashionShowEntry> participant,
                    engine::Transform* parent) {
  // Both fields are set before InitActionButtons and LoadProfile, which read them. The model was
  // already enabled once without data, and that first pass had no participant to choose buttons
  // for, so the choice is made again here.
  _fashionShow = std::move(show);
  _participant = std::move(participant);
  transform().SetParent(parent, false);
  transform().SetLocalScale({1, 1, 1});
  if (votes && _participant) votes->SetText(std::to_string(_participant->Votes));
  InitActionButtons();
  if (dressingController && _participant) dressingController->DressAll(_participant->Avatar);
  LoadProfile();
}

// Hides the four buttons, then shows those that ButtonsFor allows. It can be called repeatedly:
// OnEnable, SetData and ModelAvatarWrapper do so, and the last call wins. The time left is read at
// the moment of the call.
void Model::InitActionButtons() {
  SetShown(buyButton, false);
  SetShown(voteButton, false);
  SetShown(shareButton, false);
  SetShown(inviteButton, false);
  // The later conditions start with this flag, so neither pointer is read when the show or the
  // participant is absent.
  bool has = _fashionShow && _participant;
  bool own = has && _participant->UserId == net::Auth::UserId();
  bool time_left = has && TimeLeft(*_fashionShow) > Duration::zero();
  ModelButtons buttons = ButtonsFor(has, own, time_left);
  SetShown(buyButton, buttons.buy);
  SetShown(voteButton, buttons.vote);
  SetShown(shareButton, buttons.share);
  SetShown(inviteButton, buttons.invite);
}

// Fills in the name and picture in stages: a placeholder at once, then the first name and picture
// from the profile answer. A mobile guest has no profile to ask for, so the picture is hidden and
// the template's name stays. When the viewer is a guest the placeholder stays and no request is
// sent.
void Model::LoadProfile() {
  if (!_participant) return;
  if (_participant->isMobileGuest()) {
    SetShown(previewImage, false);
    return;
  }
  bool own = _participant->UserId == net::Auth::UserId();
  if (modelName) modelName->SetText(own ? "You" : "Facebook User");
  if (net::Auth::IsGuest()) return;
  int64_t user_id = _participant->UserId;
  engine::Ref<Model> self(this);
  // Started on the model: an answer after it went inactive is dropped with the routine.
  StartRoutine(net::Net::FacebookApiGet(
      std::to_string(user_id) + "?fields=id,first_name,picture.type(normal)",
      [self, user_id](std::string body) {
        if (!self || !self->game_object().active_in_hierarchy()) return;
        auto user = model::FbUser::CreateFromJson(body);
        if (!user) return;
        if (self->modelName) self->modelName->SetText(user->first_name);
        // A picture address in the answer goes through the CDN; an answer lacking any link of the
        // picture chain falls back to the direct picture address.
        std::string url = user->picture && user->picture->data
                              ? net::UrlManager::Instance().BuildCdnUrl(user->picture->data->url)
                              : GraphPictureAddress(user_id);
        if (self->previewImage) self->StartRoutine(self->previewImage->DownloadImage(url, true));
      },
      [self, user_id] {
        // A failed request also replaces "You" on the player's own model with the general name,
        // and still tries for the picture by user id.
        if (!self) return;
        if (self->modelName) self->modelName->SetText("Facebook User");
        if (self->previewImage)
          self->StartRoutine(self->previewImage->DownloadImage(GraphPictureAddress(user_id), true));
      }));
}

void Model::OnVoteButtonClick() {
  PlayClick();
  // Locked before anything is sent, so a second click cannot start another vote while this one is
  // under way. The energy refusal below and the closing callback of AfterRequest unlock it.
  if (voteButton) voteButton->SetInteractable(false);
  shell::GameManager* manager = shell::GameManager::Instance();
  if (!manager || !_participant) return;
  model::Stats& stats = *manager->User()->Stats;
  if (stats.Energy < net::Settings::FashionShowRequireEnergyToVote) {
    if (voteButton) voteButton->SetInteractable(true);
    if (auto* modal = shell::ModalWindowManager::Instance())
      modal->OpenNotEnough(model::GameResourceType::Energy);
    return;
  }
  shell::ShowSystemMessage("Thank you for voting!", SystemMessageType::Info);
  // The cost and the gained experience are applied at once, so the counters react without waiting
  // for the server. The answer later overwrites both with the server's values.
  stats.DecreaseEnergy(net::Settings::FashionShowRequireEnergyToVote);
  stats.IncreaseExperience(net::Settings::FashionShowGainedExperienceAfterVote);
  engine::Ref<Model> self(this);
  StartRoutine(AfterRequest(manager->Net()->RequestFashionShowVote(
                                net::Auth::FashionShowId(), _participant->Id,
                                [self](std::shared_ptr<net::JsonFashionShowVoteResponse> answer) {
                                  if (!self || !answer) return;
                                  if (auto* m = shell::GameManager::Instance()) {
                                    // These are absolute values, not differences, and they are
                                    // taken before the success test, so a refused vote also brings
                                    // the player's energy and experience back in line with the
                                    // server.
                                    m->User()->Stats->SetEnergy(answer->energy);
                                    m->User()->Stats->SetExperience(answer->experience);
                                  }
                                  // A refused vote is not counted and gets no pose.
                                  if (!answer->success) return;
                                  if (self->dressingController)
                                    self->dressingController->PlayNewPose();
                                  // Raises the participant's own count. The show's total is a
                                  // separate number that VoteCallback raises, so a participant at
                                  // 4 in a show at 10 goes to 5 and 11.
                                  self->_participant->Votes += 1;
                                  if (self->votes)
                                    self->votes->SetText(std::to_string(self->_participant->Votes));
                                  if (self->animationController)
                                    self->animationController->SetTrigger(kChanged);
                                  if (self->VoteCallback) self->VoteCallback();
                                },
                                [] {}),
                            [self] {
                              if (self && self->voteButton) self->voteButton->SetInteractable(true);
                            }));
}

// Offers the items the participant is wearing. Catalogue entries that are null or not PlayerGoods
// are left out, and when nothing remains no popup opens.
void Model::OnBuyItemsButtonClick() {
  PlayClick();
  shell::GameManager* manager = shell::GameManager::Instance();
  if (!manager || !_participant || !_participant->Avatar || !_fashionShow) return;
  const auto& ids = *_participant->Avatar->Items;
  if (ids.empty()) return;
  shell::ItemList goods;
  for (const auto& [id, item] : manager->CatalogueController()->GetItems(ids)) {
    if (item && item->Type == model::Item::ItemType::PlayerGoods) goods.push_back(item);
  }
  if (goods.empty()) return;
  auto* popups = shell::PopupsWindowManager::Instance();
  if (!popups) return engine::Log("PopupsWindowManager: not available yet");
  // Taken from the label, so the popup's title uses whatever LoadProfile has put there so far, be
  // it a placeholder or the first name.
  std::string name = modelName ? modelName->text() : std::string();
  // Started on the popup manager rather than on this model, so the opening does not stop if the
  // model goes inactive meanwhile.
  popups->StartRoutine(popups->OpenMultipleShopperPopupForFashionShowAvatar(
      std::move(goods), "Avatar Items for " + name, _participant->Avatar, _fashionShow->Id,
      _participant->Id));
}

void Model::OnShareButtonClick() {
  shell::GameManager* manager = shell::GameManager::Instance();
  if (!manager || !_fashionShow) return;
  std::string link =
      ShareLink(manager->Game()->facebookAppUrl, _fashionShow->Id, net::Auth::UserId());
  // The web case is tested first, so a guest on the web also gets the share dialog. Elsewhere a
  // guest gets the message, and without a social SDK the click does nothing.
  if (WebBuild()) {
    shell::WebglCanvasBindings::OpenWebglFbShareDialog(link);
  } else if (net::Auth::IsGuest()) {
    shell::ShowSystemMessage("Coming soon!", SystemMessageType::Info);
  } else if (auto* sdk = platform::SocialNetworkSdk::Current()) {
    sdk->ShareLink(link, [](const platform::SocialDialogResult& result) {
      if (result.cancelled || !result.error.empty()) {
        engine::Log("ShareLink Error: " +
                    (result.cancelled ? std::string("cancelled") : result.error));
      } else if (!result.post_id.empty()) {
        engine::Log(result.post_id);
      } else {
        engine::Log("ShareLink success!");
      }
    });
  }
}

void Model::OnInviteButtonClick() {
  PlayClick();
  if (net::Auth::IsGuest()) {
    shell::ShowSystemMessage("Coming soon!", SystemMessageType::Info);
    return;
  }
  if (!_fashionShow) return;
  // Raised before the request and taken down on the answer, on failure and when the request ends,
  // so no outcome leaves the screen covered.
  PlayOverlay();
  engine::Ref<Model> self(this);
  StartRoutine(AfterRequest(net::Net::GetFriendsReceivedFashionShowInvitees(
                                _fashionShow->Id,
                                [self](std::shared_ptr<model::JsonStringDataListResponse> answer) {
                                  // Comes before the test of the model, because the overlay covers
                                  // the screen and must go even when the model is gone.
                                  StopOverlay();
                                  if (!self) return;
                                  std::vector<std::string> invited;
                                  // An answer without data leaves the list empty, and the selector
                                  // still opens.
                                  if (answer && answer->data)
                                    invited.assign(answer->data->begin(), answer->data->end());
                                  auto& opener = store::StoreOpeners::Get().OpenMultiFriendSelector;
                                  if (!opener)
                                    return engine::Log(
                                        "OpenMultiFriendSelector: not available yet");
                                  opener(
                                      "Ask your friends to vote", std::move(invited), 50, false,
                                      [self](std::vector<std::string> ids) {
                                        if (self) self->OnFriendsSelected(std::move(ids));
                                      },
                                      [] {});
                                },
                                [] { StopOverlay(); }),
                            [] { StopOverlay(); }));
}

// Sends the invitation to the chosen friends, through the browser on the web and through the
// social SDK elsewhere. Both ways end in AddFriendsReceivedFashionShowInvitees with the recipients
// that the dialog reports, not with the ids chosen here, since the player may drop some or cancel.
void Model::OnFriendsSelected(std::vector<std::string> ids) {
  shell::GameManager* manager = shell::GameManager::Instance();
  if (!manager || !_fashionShow || ids.empty()) return;
  // Names the show and the player who invites, so the request carries both to the friend who opens
  // it.
  std::string data = InviteData(_fashionShow->Id, net::Auth::UserId());
  const std::string message = "Vote on my Fashion Show and we both get 50 energy! Yay!";
  engine::Ref<Model> self(this);
  if (WebBuild()) {
    shell::WebglCanvasBindings::WebglFbAppRequest(
        message,
        [self](const shell::WebglFbAppAppRequestResult& result) {
          // An empty request id or an empty recipient list is taken as nothing sent, and nothing
          // is recorded.
          if (self && !result.request.empty() && !result.to.empty())
            self->AddFriendsReceivedFashionShowInvitees(result.to);
        },
        ids, "app_users", {}, 25, data, "Vote for me!");
    return;
  }
  platform::SocialNetworkSdk* sdk = platform::SocialNetworkSdk::Current();
  if (!sdk) return engine::LogWarning("app request: the social network is not available");
  platform::SocialAppRequest request;
  request.message = message;
  request.to = std::move(ids);
  request.max_recipients = 0;
  request.data = std::move(data);
  request.title = "Vote for me!";
  sdk->AppRequest(std::move(request), [self](const platform::SocialAppRequestResult* result) {
    if (self && result && !result->to.empty())
      self->AddFriendsReceivedFashionShowInvitees(result->to);
  });
}

void Model::AddFriendsReceivedFashionShowInvitees(std::vector<std::string> ids) {
  if (ids.empty() || !_fashionShow) return;
  // Joined before the ids are moved into the request below. The comma is put in front of an id
  // once the text is not empty, so "7", "8" and "9" give "7,8,9".
  std::string joined;
  for (const auto& id : ids) joined += (joined.empty() ? "" : ",") + id;
  StartRoutine(net::Net::AddFriendsReceivedFashionShowInvitees(
      _fashionShow->Id, std::move(ids),
      [joined] { engine::Log("done adding to invites: " + joined); }));
}

// ---- ModelAvatarWrapper -----------------------------------------------------------------------

void ModelAvatarWrapper::OnEnable() {
  // If the model is not active yet, the button stays hidden until the model's own OnEnable makes
  // the choice.
  SetShown(buyButton, false);
  // A model that woke before its avatar has already shown its buttons.
  if (model && model->is_active_and_enabled()) model->InitActionButtons();
}

// ---- MovementController -----------------------------------------------------------------------

void MovementController::Remember(engine::Vector2 position, int finger_id) {
  // Called for a press that starts no pan as well; panning_ alone decides whether later moves
  // count.
  _panFingerId = finger_id;
  _lastPanPosition[0] = position.x;
  _lastPanPosition[1] = position.y;
}

void MovementController::Update() {
  engine::EventSystem* events = engine::EventSystem::current();
  if (!events) return;
  // A press on a control (a button, the lobby over the runway) is the control's, not a pan.
  auto starts_pan = [events](int pointer_id) { return !events->IsPointerOverUi(pointer_id); };
  const std::vector<engine::Touch>& touches = events->frame_touches();
  if (!touches.empty()) {
    // While fingers are down the mouse counts as released. A button found held afterwards is then
    // a new press with its own starting point, and the camera does not jump from an old one.
    mouse_held_ = false;
    if (touches.size() != 1) {
      // A finger left over from several starts no pan from where it once was.
      panning_ = false;
      return;
    }
    const engine::Touch& touch = touches.front();
    // The press decides for the whole gesture: a finger that went down on a control does not pan
    // even after it slides off.
    if (touch.phase == engine::TouchPhase::kBegan) {
      panning_ = starts_pan(touch.finger_id);
      Remember(touch.position, touch.finger_id);
    } else if (touch.phase == engine::TouchPhase::kMoved && panning_ &&
               touch.finger_id == _panFingerId) {
      PanCamera(touch.position.x);
      _lastPanPosition[1] = touch.position.y;
    }
    return;
  }
  bool held = events->mouse_button(engine::MouseButton::kLeft);
  engine::Vector2 at = events->mouse_position();
  // The change from released to held marks the press, for which mouse_held_ keeps the state of the
  // frame before.
  if (held && !mouse_held_) {
    panning_ = starts_pan(engine::kMousePointerId);
    Remember(at, engine::kMousePointerId);
  } else if (held && panning_) {
    PanCamera(at.x);
    _lastPanPosition[1] = at.y;
  }
  mouse_held_ = held;
}

void MovementController::PanCamera(float new_x) {
  engine::Vector3 local = transform().local_position();
  local.x = PanX(local.x, _lastPanPosition[0], new_x);
  transform().SetLocalPosition(local);
  // The next move is measured from here, so a drag from 400 to 300 and on to 250 makes steps of
  // 100 and 50. It follows the pointer even while the camera stands at its limit, so turning back
  // moves the camera at once.
  _lastPanPosition[0] = new_x;
}

// ---- Controller -------------------------------------------------------------------------------

void Controller::OnEnable() {
  listeners_.Add(fashionShowButton, [this] { OnFashionShowButtonClick(); });
}

void Controller::OnDisable() { listeners_.RemoveAll(); }

void Controller::Start() {
  SetShown(blockRaycast, false);
  shell::GameManager* manager = shell::GameManager::Instance();
  // Without a visited show _fashionShow stays null, and Update and VoteCallback then do nothing.
  if (!manager || !manager->VisitedFashionShow()) return;
  _fashionShow = manager->VisitedFashionShow();
  if (modelsContainer) {
    // The children are collected first, because destroying them while walking the container's list
    // could change that list under the loop.
    std::vector<engine::GameObject*> doomed;
    for (engine::Transform* child : modelsContainer->children())
      doomed.push_back(&child->game_object());
    for (engine::GameObject* object : doomed) engine::GameObject::Destroy(object);
  }
  models_.clear();
  if (_fashionShow->Participants) {
    const auto& participants = *_fashionShow->Participants;
    // Places the first model so that the row is centred on x = 0. With three participants it is
    // -0.5 * 340 * 2 = -340, and the models stand at -340, 0 and 340.
    float first = -0.5f * kModelSpacing * static_cast<float>(participants.size() - 1);
    for (size_t i = 0; i < participants.size(); ++i) {
      Model* model = InstantiateModel(modelsContainer, overlaysContainer, camera);
      if (!model) continue;
      model->game_object().SetName("Model " + std::to_string(i));
      if (model->overlay) model->overlay->game_object().SetName("Model " + std::to_string(i));
      // Hands over the data after the model has woken with its parts in place, so the labels, the
      // avatar and the buttons it fills already exist.
      model->SetData(_fashionShow, participants[i], modelsContainer);
      // The container's layout: one after another along x.
      model->transform().SetLocalPosition({first + kModelSpacing * static_cast<float>(i), 0, 0});
      model->VoteCallback = [this] { VoteCallback(); };
      models_.push_back(model);
    }
  }
  SetShown(timerObject, TimeLeft(*_fashionShow) > Duration::zero());
  StartRoutine(ShowStartMessage());
}

engine::Routine Controller::ShowStartMessage() {
  // The time left is read after the wait, so a show that runs out during these two seconds is
  // announced as ended.
  co_await engine::WaitForSeconds(2);
  if (!_fashionShow) co_return;
  if (TimeLeft(*_fashionShow) <= Duration::zero()) {
    shell::ShowSystemMessage("This show has ended!", SystemMessageType::Alert);
  } else {
    shell::ShowSystemMessage("Please vote. Your voice matters.", SystemMessageType::Info);
  }
}

void Controller::Update() {
  if (!_fashionShow) return;
  // Written from the show's count every frame, so VoteCallback needs to change just the number and
  // not the label.
  if (votesText) votesText->SetText(std::to_string(_fashionShow->Votes));
  Duration left = TimeLeft(*_fashionShow);
  if (timerText && left > Duration::zero()) timerText->SetText(FormatTimeLeft(left));
}

void Controller::VoteCallback() {
  if (!_fashionShow) return;
  _fashionShow->Votes += 1;
  if (votesAnimatorController) votesAnimatorController->SetTrigger(kChanged);
}

// The blocker goes up before the lobby opens and comes down in the on_closed handler that
// BuildRunway sets.
void Controller::OnFashionShowButtonClick() {
  PlayMenuClick();
  SetShown(blockRaycast, true);
  shell::GameManager* manager = shell::GameManager::Instance();
  if (!manager || !fsPanelController) return;
  fsPanelController->Open(manager->AllFashionShows(), manager->fashionShowDefaultActiveCategory,
                          true);
}

// ---- the model template -----------------------------------------------------------------------

Model* InstantiateModel(engine::Transform* container, engine::Transform* overlays,
                        engine::Camera* camera) {
  // Builds the model in code: the object with its avatar under the container, the labels and
  // buttons under the canvas. The caller gets it active but without data, so SetData has to
  // follow.
  engine::GameObject* object = engine::GameObject::Create("Model", container);
  // Woken once its parts are set, so that it binds its buttons.
  object->SetActive(false);
  auto* model = object->AddComponent<Model>();
  model->camera = camera;
  avatar::AvatarOptions options;
  options.name = "ModelAvatar";
  model->dressingController = avatar::InstantiateAvatar(&object->transform(), options);

  engine::RectTransform* overlay =
      shell::ui::Node(overlays, "Model", Anchor::kBottomLeft, {0, kOverlayY}, {300, 420});
  // The pivot at the middle of the foot, with the bottom-left anchor, lets LateUpdate place the
  // overlay by the model's screen x alone.
  overlay->SetPivot({0.5f, 0});
  model->overlay = overlay;
  engine::Transform* o = &overlay->transform();
  engine::Image* picture =
      shell::ui::Panel(o, "PreviewImage", engine::Color::White(), Anchor::kTop, {0, 0}, {64, 64});
  picture->SetRaycastTarget(false);
  model->previewImage = picture->game_object().AddComponent<shell::RemoteImage>();
  model->previewImage->image = picture;
  model->modelName =
      shell::ui::Label(o, "ModelName", "Quillora Model", {Theme::kBodySize, Theme::InkOnDark()},
                       Anchor::kTop, {0, -68}, {300, 32});
  engine::Image* votes_badge =
      shell::ui::Panel(o, "Votes", Theme::Accent(), Anchor::kTop, {0, -104}, {120, 36});
  // Picture and badge do not catch the pointer, so a press on them is not taken for a press on a
  // control and can start a pan.
  votes_badge->SetRaycastTarget(false);
  model->votes = shell::ui::Label(&votes_badge->transform(), "VotesText", "0",
                                  {Theme::kBodySize, Theme::InkOnDark()});
  // The badge pulses on each vote; the avatar's own animator only poses.
  model->animationController = votes_badge->game_object().AddComponent<engine::Animator>();
  model->animationController->SetController("Animators/Changed");
  engine::RectTransform* buttons =
      shell::ui::Node(o, "ActionButtons", Anchor::kBottom, {0, -120}, {300, 56});
  model->actionButtons = &buttons->game_object();
  auto button = [&](const char* name, const char* caption, float x) {
    return shell::ui::CaptionedButton(&buttons->transform(), name, caption,
                                      shell::ui::PrimaryButton(), Anchor::kCenter, {x, 0},
                                      {136, 52});
  };
  // Four buttons share two places: vote or share on the left, buy or invite on the right. At 136
  // wide and centred on -72 and 72 they span -140 to -4 and 4 to 140, which fits the 300 of the
  // group. ButtonsFor must not allow both buttons of one place.
  model->voteButton = button("VoteButton", "Vote", -72);
  model->buyButton = button("BuyButton", "Buy", 72);
  model->shareButton = button("ShareButton", "Share", -72);
  model->inviteButton = button("InviteButton", "Invite", 72);
  if (model->dressingController) {
    auto* wrapper =
        model->dressingController->game_object().AddComponent<FashionShow::ModelAvatarWrapper>();
    // Set while the model is still inactive, so the wrapper's first OnEnable already finds the
    // button and the model.
    wrapper->buyButton = &model->buyButton->game_object();
    wrapper->model = model;
  }
  // Wakes the model and the avatar under it together; the order of their OnEnable calls does not
  // matter thanks to ModelAvatarWrapper.
  object->SetActive(true);
  return model;
}

}  // namespace FashionShow

// ---- the scene --------------------------------------------------------------------------------

namespace {

void BuildRunway() {
  shell::ui::EnsureEventSystem();
  engine::GameObject* root = engine::GameObject::Create("FashionShow");
  auto* controller = root->AddComponent<FashionShow::Controller>();

  engine::GameObject* camera_object =
      engine::GameObject::Create("RunwayCamera", &root->transform());
  auto* camera = camera_object->AddComponent<engine::Camera>();
  camera->SetOrthographic(true);
  camera->SetOrthographicSize(420);
  camera->SetBackgroundColor(engine::Color::FromBytes(48, 30, 64, 255));
  camera_object->transform().SetLocalPosition({0, 200, -10});
  // Sits on the camera's own object because it moves the transform it is attached to.
  camera_object->AddComponent<FashionShow::MovementController>();
  controller->camera = camera;

  controller->modelsContainer =
      &engine::GameObject::Create("Models", &root->transform())->transform();

  engine::Canvas* canvas = shell::ui::ScreenCanvas("RunwayCanvas", 0);
  engine::Transform* top = &canvas->transform();
  controller->overlaysContainer = &shell::ui::FullNode(top, "Models")->transform();
  shell::BuildResourceCounters(top);
  engine::Image* bar =
      shell::ui::Panel(top, "ShowBar", {0, 0, 0, 0.35f}, Anchor::kTop, {0, -96}, {560, 56});
  bar->SetRaycastTarget(false);
  engine::RectTransform* timer =
      shell::ui::Node(&bar->transform(), "Timer", Anchor::kLeft, {16, 0}, {240, 48});
  controller->timerObject = &timer->game_object();
  controller->timerText = shell::ui::Label(&timer->transform(), "TimerText", "",
                                           {Theme::kHeadingSize, Theme::InkOnDark()});
  controller->votesText = shell::ui::Label(&bar->transform(), "VotesText", "0",
                                           {Theme::kHeadingSize, Theme::InkOnDark()},
                                           Anchor::kRight, {-16, 0}, {240, 48});
  controller->fashionShowButton = shell::ui::CaptionedButton(
      top, "FashionShowButton", "Shows", shell::ui::PrimaryButton(), Anchor::kBottomLeft,
      {Theme::kPadding, Theme::kPadding}, {180, 60});
  // The way back from the runway (the lobby only leads to other shows).
  engine::Button* home =
      shell::ui::CaptionedButton(top, "HomeButton", "Home", shell::ui::PrimaryButton(),
                                 Anchor::kTopRight, {-Theme::kPadding, -96}, {180, 60});
  home->on_click().AddListener([] {
    PlayClick();
    ChangeScene("Home");
  });
  // Covers the whole screen until Controller::Start hides it, and again while the lobby is open.
  engine::Image* blocker = shell::ui::FullPanel(top, "BlockRaycast", {0, 0, 0, 0.35f});
  controller->blockRaycast = &blocker->game_object();

  FashionShowController* lobby = BuildFashionShowLobby();
  controller->fsPanelController = lobby;
  // The handler holds a Ref to the blocker instead of the controller, so closing the lobby after
  // the blocker is gone does nothing.
  engine::Ref<engine::GameObject> block(controller->blockRaycast);
  lobby->on_closed = [block] {
    if (block) block->SetActive(false);
  };
}

}  // namespace

void RegisterFashionShowScene(engine::SceneManager& scenes) {
  // Registering stores the builder; the runway's objects are created when the scene manager runs
  // it.
  scenes.Register("FashionShow", [](engine::Scene&) { BuildRunway(); });
}

}  // namespace game::games::fashion_show
