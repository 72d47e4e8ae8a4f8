// The fashion-show lobby the lobby read replaces. The run's owner keeps it by implementing this
// interface beside GameRecordsLink.
#pragma once

#include <memory>

#include "game/model/fashion_show.h"

namespace game::net {

class FashionShowLobbyLink {
 public:
  virtual ~FashionShowLobbyLink() = default;

  // Replaces the lobby lists by reference.
  virtual void SetAllFashionShows(std::shared_ptr<model::AllFashionShows> shows) = 0;

  // GameRecordsLink::Current() when it also keeps the lobby; none otherwise (nothing is stored).
  static FashionShowLobbyLink* Current();
};

}  // namespace game::net
