// The whole game played as a new player plays it, through the screens, against the stand-in
// server in this process. The fixture and its legs are in game_tour.h; legs that need more room
// live in tour_*_leg.cpp files of this folder.
#include "tests/game/e2e/game_tour.h"

namespace game::e2e {
namespace tour {

TEST_F(GameTourTest, ANewPlayerPlaysTheWholeGame) {
  ASSERT_NO_FATAL_FAILURE(FirstLaunch());
  ASSERT_NO_FATAL_FAILURE(TutorialToTheCoins());
  ASSERT_NO_FATAL_FAILURE(TutorialToTheEnd());
  ASSERT_NO_FATAL_FAILURE(EveryHomePanel());
  ASSERT_NO_FATAL_FAILURE(EditModeDragAndDrop());
  ASSERT_NO_FATAL_FAILURE(VisitsWithAPurchase());
  ASSERT_NO_FATAL_FAILURE(ClosetWithASave());
  ASSERT_NO_FATAL_FAILURE(EverySideGame());
  ASSERT_NO_FATAL_FAILURE(ShopPurchase());
  ASSERT_NO_FATAL_FAILURE(Club());
  ASSERT_NO_FATAL_FAILURE(RewardedAd());
  ASSERT_NO_FATAL_FAILURE(FashionShowLobby());
  ASSERT_NO_FATAL_FAILURE(Settings());
  ASSERT_NO_FATAL_FAILURE(LogOutAndIn("end"));
}

}  // namespace tour
}  // namespace game::e2e
