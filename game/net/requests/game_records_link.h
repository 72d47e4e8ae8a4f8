// The records the requests replace, owned by the run-long state owner (GameManager). Answers
// replace them wholesale; a component that needs the current one reads it here at the time of use.
#pragma once

#include "game/model/fashion_show.h"
#include "game/model/json_game.h"
#include "game/model/shared.h"
#include "game/model/store.h"
#include "game/model/user.h"

namespace game::net {

class GameRecordsLink {
 public:
  virtual ~GameRecordsLink() = default;

  // The player, the visited neighbour, the configuration and the shown store are never absent.
  virtual const model::Shared<model::User>& User() const = 0;
  virtual void SetUser(model::Shared<model::User> user) = 0;
  virtual const model::Shared<model::User>& Neighbor() const = 0;
  virtual void SetNeighbor(model::Shared<model::User> neighbor) = 0;
  virtual const model::Shared<model::JsonGame>& Game() const = 0;
  virtual void SetGame(model::Shared<model::JsonGame> game) = 0;
  virtual const model::Shared<model::Store>& Store() const = 0;
  virtual void SetStore(model::Shared<model::Store> store) = 0;
  // The player's current show (none when there is none) and the show the show scene displays.
  virtual const model::Shared<model::DictionaryFashionShow>& FashionShow() const = 0;
  virtual void SetFashionShow(model::Shared<model::DictionaryFashionShow> show) = 0;
  virtual const model::Shared<model::DictionaryFashionShow>& VisitedFashionShow() const = 0;
  virtual void SetVisitedFashionShow(model::Shared<model::DictionaryFashionShow> show) = 0;

  // The run's owner; none before it starts (the requests then store nothing).
  static GameRecordsLink* Current();
  static void SetCurrent(GameRecordsLink* link);
};

}  // namespace game::net
