// Fashion shows: the lobby, one show and one entrant.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/time/clocks.h"
#include "game/model/avatar.h"
#include "game/model/error.h"
#include "game/model/json.h"
#include "game/model/shared.h"

namespace game::model {

struct DictionaryFashionShowEntry {
  static constexpr std::string_view PrizeAvailable = "available";
  static constexpr std::string_view PrizeClaimed = "claimed";

  int64_t Id = 0;
  int64_t UserId = 0;
  Shared<UserAvatar> Avatar;
  int32_t Votes = 0;
  std::string Prize;

  // Guest accounts of the phone builds have ids 5000000001 to 5499999999.
  bool isMobileGuest() const { return UserId >= 5000000001LL && UserId <= 5499999999LL; }

  static constexpr auto JsonMembers() {
    using engine::json::Member;
    using T = DictionaryFashionShowEntry;
    return std::tuple{Member("Id", &T::Id), Member("UserId", &T::UserId),
                      Member("Avatar", &T::Avatar), Member("Votes", &T::Votes),
                      Member("Prize", &T::Prize)};
  }
};

struct DictionaryFashionShow {
  static constexpr std::string_view StatusNew = "new";
  static constexpr std::string_view StatusActive = "active";
  static constexpr std::string_view StatusFinished = "finished";

  using TimePoint = std::chrono::system_clock::time_point;
  using Duration = std::chrono::system_clock::duration;

  int32_t Id = 0;
  std::string Name;
  std::string Status;
  int32_t Votes = 0;
  std::string ActivatedAt;                                        // "yyyy-MM-dd HH:mm:ss", UTC
  Shared<List<Shared<DictionaryFashionShowEntry>>> Participants;  // absent unless carried
  Shared<model::Error> Error;

  // Id modulo 21, in decimal.
  std::string BackgroundSpriteName() const;
  // ActivatedAt plus one day; nullopt when ActivatedAt is absent or malformed (a show that has
  // long ended).
  std::optional<TimePoint> ExpireDate() const;
  // Time until the end, negative after it. A show without a readable start reads as ended a day
  // before the clock's time, so nothing counts down from a made-up date.
  Duration TimeLeft(const engine::WallClock& clock) const;
  bool HasEnded(const engine::WallClock& clock) const {
    return TimeLeft(clock) <= Duration::zero();
  }

  static constexpr auto JsonMembers() {
    using engine::json::Member;
    using T = DictionaryFashionShow;
    return std::tuple{Member("Id", &T::Id),
                      Member("Name", &T::Name),
                      Member("Status", &T::Status),
                      Member("Votes", &T::Votes),
                      Member("ActivatedAt", &T::ActivatedAt),
                      Member("Participants", &T::Participants),
                      Member("Error", &T::Error)};
  }
};

// The lobby; the four lists are created with the record and filled in place.
struct AllFashionShows {
  using Shows = List<Shared<DictionaryFashionShow>>;
  Shared<Shows> Popular = std::make_shared<Shows>();
  Shared<Shows> Latest = std::make_shared<Shows>();
  Shared<Shows> Neighbor = std::make_shared<Shows>();
  Shared<Shows> User = std::make_shared<Shows>();

  static constexpr auto JsonMembers() {
    using engine::json::Member;
    using T = AllFashionShows;
    return std::tuple{Member("Popular", &T::Popular), Member("Latest", &T::Latest),
                      Member("Neighbor", &T::Neighbor), Member("User", &T::User)};
  }
};

}  // namespace game::model

QUILLORA_JSON_EXTERN(game::model::DictionaryFashionShow);
QUILLORA_JSON_EXTERN(game::model::AllFashionShows);
