// The look book, the scene "LookBook": pages through the looks friends put together for a
// player (the player's own book, or a friend's from that friend's store), with the dressed
// avatar, author, date, message and goods; buy the goods, delete a look from one's own book, or
// dress a friend in the closet and send the look to the friend's book.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/recycling_list.h"
#include "game/games/common/button_listeners.h"
#include "game/games/look_book/look_book_rules.h"
#include "game/model/avatar.h"
#include "game/model/catalogue/catalogue.h"
#include "game/model/json_records.h"
#include "game/model/json_social.h"

namespace engine {
class Button;
class GameObject;
class SceneManager;
class Text;
}  // namespace engine

namespace game::avatar {
class DressingController;
}
namespace game::shell {
class RemoteImage;
}

namespace game::games::look_book {

// One row of the goods list.
class LookBookEntry : public engine::Component {
 public:
  engine::Text* entryName = nullptr;
};

class LookBookController : public engine::Component {
 public:
  using LookBookControllerBehaviour = look_book::LookBookControllerBehaviour;
  static constexpr float RowSize = 65;

  // Set by the builder.
  engine::Button* btnHome = nullptr;
  engine::Button* btnBackToMall = nullptr;
  engine::Button* btnPrev = nullptr;
  engine::Button* btnNext = nullptr;
  engine::Button* btnDeleteLookBook = nullptr;
  engine::Button* btnBuyItems = nullptr;
  engine::Button* btnDressFriend = nullptr;
  engine::Text* titleText = nullptr;
  engine::Text* lookBooksCounter = nullptr;
  engine::Text* friendName = nullptr;
  engine::Text* createDate = nullptr;
  engine::Text* message = nullptr;
  avatar::DressingController* avatar = nullptr;
  engine::RecyclingList* avatarItemScroller = nullptr;
  shell::RemoteImage* previewImage = nullptr;
  engine::GameObject* spinner = nullptr;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  void OnPrev();
  void OnNext();
  void OnBuyItems();
  void OnDeleteLookBook();
  void OnDressFriend();
  void OnFriendSelectedForLookBook(std::shared_ptr<model::FbUser> user);
  void OnLookReady(int64_t friend_id, std::shared_ptr<model::UserAvatar> user_avatar);

  int current_entry_index() const { return _currentEntryIndex; }
  LookBookControllerBehaviour behaviour() const { return _behaviour; }
  const model::List<model::Shared<model::JsonLookBook>>& look_books() const { return *_lookBooks; }
  const std::vector<std::shared_ptr<model::Item>>& goods() const { return _avatarPlayerGoods; }
  // The look whose author the name and picture show (0 before any).
  int64_t author_look_id() const { return author_look_id_; }

 private:
  void OnLookBooksLoaded(std::shared_ptr<model::List<model::Shared<model::JsonLookBook>>> entries);
  void ChangeUIState(bool is_enabled);
  void ShowLookBookEntry(int index_to_show);
  void ShowAuthor(const model::JsonLookBook& look);
  void LetThemKnow(const model::JsonLookBook& look_book);
  void BindGoodsRow(engine::GameObject& view, int data_index);

  model::Shared<model::List<model::Shared<model::JsonLookBook>>> _lookBooks;
  int _currentEntryIndex = 0;
  std::vector<std::shared_ptr<model::Item>> _avatarPlayerGoods;
  LookBookControllerBehaviour _behaviour = LookBookControllerBehaviour::OwnLookBook;
  int64_t author_look_id_ = 0;
  ButtonListeners listeners_;
};

// Registers the scene "LookBook".
void RegisterLookBookScene(engine::SceneManager& scenes);

}  // namespace game::games::look_book
