#include "game/shell/platform/facebook_feed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/net/auth.h"
#include "tests/game/shell/platform/platform_test_support.h"

namespace game::shell {
namespace {

using model::FeedMessageType;

class FacebookFeedTest : public ::testing::Test {
 protected:
  // The world is a member and therefore already exists when this body runs.
  FacebookFeedTest() {
    // The link host ends in a slash because the query is appended directly, starting with its
    // question mark.
    FacebookShareInfo::SetDefaultLinkHost("https://apps.social.test/quillora/");
    FacebookShareInfo::SetPictureHost("https://content.test");
  }
  // The hosts outlive the fixture, so the test values must not stay behind for later tests.
  ~FacebookFeedTest() override {
    FacebookShareInfo::SetDefaultLinkHost("https://apps.facebook.com/quillora/");
    FacebookShareInfo::SetPictureHost("");
  }
  // The links expected below end in referrer=42 because of this player.
  testing::PlatformWorld world;  // player 42, the SDK stand-in
};

// A row's position is the numeric value of its message type, so the rows must follow the order of
// the enum. A row put in the middle would shift each later one onto the wrong type.
TEST_F(FacebookFeedTest, TemplatesAsATable) {
  struct Row {
    std::string title;
    std::string description;
    std::string picture;
  };
  // Built on the picture host set in the fixture; the rows add folder and file name.
  const std::string p = "https://content.test//app-ql/uploads/";
  // Texts are compared exactly, so "I WON!" and "I Won!" are different titles, and {0} has to
  // survive unfilled in a template.
  const std::vector<Row> rows = {
      {"Check out my new hairstyle!",
       "I just bought a new hairstyle in Quillora. Come to my store to see my new look.",
       p + "2014/04/viraltilehairpurchase.png"},
      {"Check out my new makeup!",
       "I just bought a new makeup in Quillora. Come to my store to see my new look.",
       p + "2014/04/viraltilefreemakeup.png"},
      {"I WON!",
       "I just won {0} dollars on the Wheel Of Fashion in Quillora! What do you think I should "
       "buy first?",
       p + "2014/04/viraltilewofdollars.png"},
      {"I WON!",
       "I just won {0} credits on the Wheel Of Fashion in Quillora! What do you think I should "
       "buy first?",
       p + "2014/04/viraltilewofcredits.png"},
      {"I won: {0}!", "I just won a piece from the latest Wheel of Fashion collection in Quillora!",
       p + "2014/05/viraltilewofcollection.png"},
      {"I Won!",
       "I spun the Wheel of Fashion & unlocked a collection: {0}. What will you win from the "
       "wheel?",
       p + "2014/05/viraltilewofcollectionunlocked.png"},
      {"I've got Moxie!",
       "I've just filled up my moxie meter in Quillora by playing the Wheel of Fashion. That "
       "means my store is selling like hot cakes. Come play and see what you can win!",
       p + "2014/05/viraltilewofmoxie.png"},
      {"I Won!",
       "I just won {0} for my store on the Wheel of Fashion in Quillora! Come to my store if you "
       "want to buy it!",
       p + "2014/04/viraltilewofinventory.png"},
      {"I WON!",
       "I just unwrapped {0} dollars in a Mystery Box in Quillora! What do you think I should "
       "buy first?",
       p + "2014/05/viraltilemysteryboxprizedollars.png"},
      {"I WON!",
       "I just unwrapped {0} credits in a Mystery Box in Quillora! What do you think I should "
       "buy first?",
       p + "2014/05/viraltilemysteryboxprizecredits.png"},
      {"I completed the latest Mystery Box Collection!",
       "I unwrapped all the pieces in this week's Mystery Box collection in Quillora! Do you "
       "have them all yet?",
       p + "2014/05/viraltilemysteryboxcompletecollection.png"},
      {"I Won!",
       "I just unwrapped the {0} for my store in a Mystery Box in Quillora! Come to my store if "
       "you want to buy it!",
       p + "2014/05/viraltilemysteryboxprizeinventoryitem.png"},
  };
  // Guards the checks after the loop, which take 12 as the first value without a template.
  ASSERT_EQ(rows.size(), 12u);
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    auto story = FacebookFeed::GetShareInfoTemplate(static_cast<FeedMessageType>(i));
    // Stops before the null pointer would be read below.
    ASSERT_NE(story, nullptr);
    EXPECT_EQ(story->LinkName, rows[i].title);
    EXPECT_EQ(story->LinkDescription, rows[i].description);
    EXPECT_EQ(story->Picture, rows[i].picture);
    EXPECT_EQ(story->LinkCaption, "PLAY Quillora!");
    // A template has no link yet, since the link depends on the player and on what was won.
    EXPECT_EQ(story->Link, "");
  }
  // Valid values run from 0 to 11, so 12 and -1 probe just outside both ends; the answer is null,
  // not a default story.
  EXPECT_EQ(FacebookFeed::GetShareInfoTemplate(static_cast<FeedMessageType>(12)), nullptr);
  EXPECT_EQ(FacebookFeed::GetShareInfoTemplate(static_cast<FeedMessageType>(-1)), nullptr);
}

TEST_F(FacebookFeedTest, SharedStoriesFillTheirPlaceholderAndLink) {
  struct Row {
    FeedMessageType type;
    std::string title;
    std::string description_start;  // the filled part of the description
    std::string link_query;         // after the link host; empty for no link
  };
  // Names are percent-encoded in the link but plain in the text: "Red Dress" becomes Red%20Dress
  // only in the query. The order of the keys varies by type and is compared as text. The makeup
  // story is the one shared without a link.
  const std::vector<Row> rows = {
      {FeedMessageType::CLOSET_NEW_HAIRSTYLE, "Check out my new hairstyle!", "I just bought",
       "?qlrefcat=hairstylepurchased&referrer=42&fbrefcat=publish"},
      {FeedMessageType::CLOSET_NEW_MAKEUP, "Check out my new makeup!", "I just bought", ""},
      {FeedMessageType::WOF_WIN_DOLLARS, "I WON!", "I just won 500 dollars on",
       "?qlrefcat=wheel_dollars&amount=500&referrer=42&fbrefcat=publish "},
      {FeedMessageType::WOF_WIN_CREDITS, "I WON!", "I just won 500 credits on",
       "?qlrefcat=wheel_credits&amount=500&referrer=42&fbrefcat=publish"},
      {FeedMessageType::WOF_WIN_PREMIUM_GIFT, "I won: Red Dress!", "I just won a piece",
       "?qlrefcat=wheel_gift&name=Red%20Dress&referrer=42&fbrefcat=publish"},
      {FeedMessageType::WOF_WIN_COLLECTION, "I Won!",
       "I spun the Wheel of Fashion & unlocked a collection: Red Dress.",
       "?qlrefcat=wheel_collection&name=Red%20Dress&referrer=42&fbrefcat=publish"},
      {FeedMessageType::WOF_WIN_MOXIE, "I've got Moxie!", "I've just filled",
       "?qlrefcat=wheel_moxie&referrer=42&fbrefcat=publish"},
      {FeedMessageType::WOF_WIN_STOCKROOM, "I Won!", "I just won Red Dress for my store",
       "?qlrefcat=wheel_stockroom&referrer=42&fbrefcat=publish"},
      {FeedMessageType::MB_WIN_DOLLARS, "I WON!", "I just unwrapped 500 dollars",
       "?amount=500&qlrefcat=mystery_dollars&referrer=42&fbrefcat=publish"},
      {FeedMessageType::MB_WIN_CREDITS, "I WON!", "I just unwrapped 500 credits",
       "?amount=500&qlrefcat=mystery_credit&referrer=42&fbrefcat=publish"},
      {FeedMessageType::MB_WIN_COLLECTION_ITEM, "I completed the latest Mystery Box Collection!",
       "I unwrapped all", "?qlrefcat=mystery_collection&referrer=42&fbrefcat=publish"},
      {FeedMessageType::MB_WIN_STOCKROOM_ITEM, "I Won!", "I just unwrapped the Red Dress for",
       "?qlrefcat=mystery_stockroomitem&referrer=42&fbrefcat=publish"},
  };
  int answered = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.title);
    // Each call passes both a name and an amount, and the type decides which is used:
    // WOF_WIN_STOCKROOM shows "Red Dress", WOF_WIN_DOLLARS shows 500.
    FacebookFeed::ShareFeed(
        row.type, [&](const platform::SocialDialogResult&) { ++answered; }, "Red Dress", "500");
    // The newest share belongs to this row. The reference is used only until the next ShareFeed
    // call adds another.
    const platform::SocialFeedShare& share = world.sdk.feed_shares().back();
    // The story is addressed to the sharing player's own id.
    EXPECT_EQ(share.to_id, "42");
    EXPECT_EQ(share.link_name, row.title);
    EXPECT_EQ(share.link_caption, "PLAY Quillora!");
    EXPECT_TRUE(share.link_description.starts_with(row.description_start))
        << share.link_description;
    // The comparison above covers only the start, so this looks for a leftover placeholder in the
    // whole text.
    EXPECT_EQ(share.link_description.find("{0}"), std::string::npos);
    // Without a query the link is entirely empty, not the bare host.
    EXPECT_EQ(share.link,
              row.link_query.empty() ? "" : "https://apps.social.test/quillora/" + row.link_query);
    EXPECT_EQ(share.media_source, "");
    EXPECT_FALSE(share.picture.empty());
  }
  EXPECT_EQ(answered, 12);
  EXPECT_EQ(world.sdk.feed_shares().size(), 12u);

  // A type without a template shares nothing, so the count stays at 12, and the null callback goes
  // along without effect.
  FacebookFeed::ShareFeed(static_cast<FeedMessageType>(12), nullptr, "x", "1");
  EXPECT_EQ(world.sdk.feed_shares().size(), 12u);
}

// Tests the makeup link directly on a story, because sharing CLOSET_NEW_MAKEUP above leaves the
// link empty.
TEST_F(FacebookFeedTest, MakeupLinkCarriesVersionAssetAndReferrer) {
  FacebookShareInfo story("t", "d");
  // A story built from title and description alone has no picture.
  EXPECT_EQ(story.Picture, "");
  // Both arguments are strings, so the compiler would not notice a swap; the different values 3
  // and 77 show which one lands in versionId and which in assetId.
  story.SetLinkMakeup("3", "77");
  EXPECT_EQ(story.Link,
            "https://apps.social.test/quillora/"
            "?qlrefcat=makeupfree&versionId=3&assetId=77&referrer=42&fbrefcat=publish");
}

}  // namespace
}  // namespace game::shell
