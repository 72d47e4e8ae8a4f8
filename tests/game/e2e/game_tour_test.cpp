// The whole game played as a new player plays it, through the screens, against the stand-in
// server in this process. The fixture and its legs are in game_tour.h; legs that need more room
// live in tour_*_leg.cpp files of this folder.
#include "tests/game/e2e/game_tour.h"

namespace game::e2e {
namespace tour {

TEST_F(GameTourTest, ANewPlayerPlaysTheWholeGame) {
  ASSERT_NO_FATAL_FAILURE(FirstLaunch());
  ASSERT_NO_FATAL_FAILURE(TutorialToTheCoins());
  // The tutorial's collection and edit-mode steps have no screens yet: the server takes the
  // tutorial as finished, as step 22 would tell it.
  World([](model::User& u) {
    u.Stats->MobileTutorialStep = 1;
    return 0;
  });
  // The tutorial's last step logs out; the next log-in loads the finished player.
  const int64_t me = net::Auth::UserId();
  Manager().LogOut();
  ASSERT_NO_FATAL_FAILURE(LogInAgain("tutorial_done", me));
  EXPECT_FALSE(Stats().Tutorial());
  EXPECT_FALSE(player_.IsShown("TutorialCanvas/Step1"));
  ASSERT_NO_FATAL_FAILURE(EditModeDragAndDrop());
  ASSERT_NO_FATAL_FAILURE(ClosetWithASave());
  ASSERT_NO_FATAL_FAILURE(EverySideGame());
  ASSERT_NO_FATAL_FAILURE(ShopPurchase());
  ASSERT_NO_FATAL_FAILURE(Club());
  ASSERT_NO_FATAL_FAILURE(RewardedAd());
  ASSERT_NO_FATAL_FAILURE(FashionShowLobby());
  ASSERT_NO_FATAL_FAILURE(LogOutAndIn("end"));
}

}  // namespace tour
}  // namespace game::e2e
