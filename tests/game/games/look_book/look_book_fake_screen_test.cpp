// The look book over the fake transport: an author's answer that comes after the player paged
// on is dropped, an author id that is not a number is never put into a Graph API query, and an
// author's message is shown as typed.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/ui/graphic.h"
#include "game/games/look_book/look_book_controller.h"
#include "tests/game/games/fake_screen.h"

namespace game::games::look_book {
namespace {

// Runs the look book screen step by step against scripted HTTP answers and checks what the player
// sees and which requests went out. A test sets the launch user id and the routes first and enters
// the scene afterwards, since the book is loaded on entry. From there it taps buttons, steps until
// a counter or a name appears, and counts the requests that reached the transport. The fixture
// shares its world and player with the base class and adds the scene.
class LookBookFakeScreenTest : public testing::FakeScreenTest {
 protected:
  // Registered before a test body runs, so that Enter can find the scene by its name.
  LookBookFakeScreenTest() { RegisterLookBookScene(world_.engine_.scenes()); }
};

TEST_F(LookBookFakeScreenTest, LateAuthorAnswersAreDroppedAndOddAuthorIdsNeverQueried) {
  world_.manager->lookBookLaunchUserId = 0;  // the player's own book
  world_.transport->Route("/user/42/lookbook?", engine::FakeHttpAnswer::Ok(R"({"data":[
      {"lookBookId":11,"userId":"42","otherUserId":"77","message":"one","createDate":0,
       "avatar":{"Items":[]}},
      {"lookBookId":12,"userId":"42","otherUserId":"78","message":"<color=red>two</color>",
       "createDate":0,"avatar":{"Items":[]}},
      {"lookBookId":13,"userId":"42","otherUserId":"79?fields=email&x=","message":"three",
       "createDate":0,"avatar":{"Items":[]}}]})"));
  // Ann answers slowly, Bob at once.
  world_.transport->Route("v15.0/77?", engine::FakeHttpAnswer::Ok(R"({"id":77,"name":"Ann"})", 30));
  world_.transport->Route("v15.0/78?", engine::FakeHttpAnswer::Ok(R"({"id":78,"name":"Bob"})", 1));
  ASSERT_TRUE(Enter("LookBook"));
  ASSERT_TRUE(
      player_.StepUntil([&] { return player_.TextAt("LookBookCanvas/LookBooksCounter") == "1/3"; },
                        20, "the first look"));
  EXPECT_EQ(player_.TextAt("LookBookCanvas/TitleText"), "My Look Book");
  EXPECT_TRUE(player_.IsShown("LookBookCanvas/Page/BtnDeleteLookBook"));
  EXPECT_TRUE(player_.IsShown("LookBookCanvas/BtnHome"));
  ASSERT_TRUE(player_.Tap("LookBookCanvas/BtnNext"));
  ASSERT_TRUE(player_.StepUntil(
      [&] { return player_.TextAt("LookBookCanvas/Page/FriendName") == "by Bob"; }, 20, "Bob"));
  player_.Step(40);  // Ann's answer arrives meanwhile
  // The one request shows that Ann was really asked for, so the name staying "by Bob" means her
  // answer was ignored, not that it was never due.
  EXPECT_EQ(RequestsTo("v15.0/77?"), 1);
  EXPECT_EQ(player_.TextAt("LookBookCanvas/Page/FriendName"), "by Bob");
  auto* message = player_.Find("LookBookCanvas/Page/Message")->GetComponent<engine::Text>();
  EXPECT_EQ(message->text(), "<color=red>two</color>");
  // The text alone would also match if the tags were rendered as colour; with rich text off they
  // appear as plain characters.
  EXPECT_FALSE(message->rich_text());

  ASSERT_TRUE(player_.Tap("LookBookCanvas/BtnNext"));
  player_.Step(5);
  EXPECT_EQ(player_.TextAt("LookBookCanvas/LookBooksCounter"), "3/3");
  EXPECT_EQ(player_.TextAt("LookBookCanvas/Page/FriendName"), "by Facebook User");
  // The first pattern would match a query built from the leading digits of the odd id, the second
  // one that carried its tail along.
  EXPECT_EQ(RequestsTo("v15.0/79"), 0);
  EXPECT_EQ(RequestsTo("fields=email"), 0);
  EXPECT_EQ(player_.TextAt("LookBookCanvas/Page/CreateDate").empty(), false);
}

TEST_F(LookBookFakeScreenTest, DeletingTheLastLookShowsThePreviousOne) {
  world_.manager->lookBookLaunchUserId = 42;
  world_.transport->Route("/user/42/lookbook?", engine::FakeHttpAnswer::Ok(R"({"data":[
      {"lookBookId":11,"userId":"42","otherUserId":"77","message":"one","createDate":0},
      {"lookBookId":12,"userId":"42","otherUserId":"77","message":"two","createDate":0},
      {"lookBookId":13,"userId":"42","otherUserId":"77","message":"three","createDate":0}]})"));
  world_.transport->Route("/lookbook/13?", engine::FakeHttpAnswer::Ok("{}"));
  ASSERT_TRUE(Enter("LookBook"));
  ASSERT_TRUE(
      player_.StepUntil([&] { return player_.TextAt("LookBookCanvas/LookBooksCounter") == "1/3"; },
                        20, "the first look"));
  ASSERT_TRUE(player_.Tap("LookBookCanvas/BtnNext"));
  // Two taps lead from 1/3 to 3/3, so look 13 is the one deleted. Two looks remain, and the page
  // falls back to the new last one, "two".
  ASSERT_TRUE(player_.Tap("LookBookCanvas/BtnNext"));
  ASSERT_TRUE(player_.Tap("LookBookCanvas/Page/BtnDeleteLookBook"));
  ASSERT_TRUE(
      player_.StepUntil([&] { return player_.TextAt("LookBookCanvas/LookBooksCounter") == "2/2"; },
                        20, "the book without the look"));
  EXPECT_EQ(player_.TextAt("LookBookCanvas/Page/Message"), "two");
  EXPECT_EQ(RequestsTo("/lookbook/13?"), 1);
  // The overlay must be gone once the deletion has finished, or it would still cover the page.
  EXPECT_FALSE(world_.scene_controls.overlay_visible);
}

}  // namespace
}  // namespace game::games::look_book
