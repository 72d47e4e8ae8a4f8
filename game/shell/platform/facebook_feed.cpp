/*
 * Builds stories for the player's social-network feed and hands them to the SDK. ShareFeed takes
 * the texts for a message type, puts the prize's name or amount into them, sets a link for the
 * types that have one and passes the result on. Fill does the placeholder work for both texts and
 * links. The link host and the picture host are strings shared by the whole process, and replacing
 * one affects only the links or stories made afterwards.
 */
#include "game/shell/platform/facebook_feed.h"

#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/io/uri.h"
#include "game/net/auth.h"
#include "game/net/settings.h"

namespace game::shell {
namespace {

// The static inside the function is created on first use, so it does not depend on the
// initialization order of other files. Returning a reference lets SetDefaultLinkHost assign to it.
std::string& LinkHost() {
  static std::string host = "https://apps.facebook.com/quillora/";
  return host;
}

// Empty means that no host was set; PictureHost then reads the content host from the configuration
// at each call.
std::string& PictureHostSetting() {
  static std::string host;
  return host;
}

// The position of a value is the number of its placeholder: "?name={0}&referrer={1}" with "hat"
// and "7" gives "?name=hat&referrer=7". Every occurrence is replaced, and a value without a
// placeholder has no effect.
std::string Fill(std::string_view text_template, std::initializer_list<std::string_view> values) {
  std::string text(text_template);
  size_t index = 0;
  for (std::string_view value : values) {
    std::string placeholder = "{" + std::to_string(index++) + "}";
    size_t at = 0;
    while ((at = text.find(placeholder, at)) != std::string::npos) {
      text.replace(at, placeholder.size(), value);
      // The search goes on behind the inserted text. Without this step a value that itself
      // contains "{0}" would be found again in the same pass, and the loop would not end.
      at += value.size();
    }
  }
  return text;
}

// Read when a link is built, so the link names the player logged in at that moment.
std::string Referrer() { return std::to_string(net::Auth::UserId()); }

// The views point at string literals, which live as long as the program. Numbered placeholders in
// the texts are still open here, and the picture path is appended to the picture host as it
// stands.
struct Template {
  std::string_view title;
  std::string_view description;
  std::string_view picture_path;
};

// By FeedMessageType value.
constexpr Template kTemplates[] = {
    {"Check out my new hairstyle!",
     "I just bought a new hairstyle in Quillora. Come to my store to see my new look.",
     "//app-ql/uploads/2014/04/viraltilehairpurchase.png"},
    {"Check out my new makeup!",
     "I just bought a new makeup in Quillora. Come to my store to see my new look.",
     "//app-ql/uploads/2014/04/viraltilefreemakeup.png"},
    {"I WON!",
     "I just won {0} dollars on the Wheel Of Fashion in Quillora! What do you think I should buy "
     "first?",
     "//app-ql/uploads/2014/04/viraltilewofdollars.png"},
    {"I WON!",
     "I just won {0} credits on the Wheel Of Fashion in Quillora! What do you think I should buy "
     "first?",
     "//app-ql/uploads/2014/04/viraltilewofcredits.png"},
    {"I won: {0}!", "I just won a piece from the latest Wheel of Fashion collection in Quillora!",
     "//app-ql/uploads/2014/05/viraltilewofcollection.png"},
    {"I Won!",
     "I spun the Wheel of Fashion & unlocked a collection: {0}. What will you win from the wheel?",
     "//app-ql/uploads/2014/05/viraltilewofcollectionunlocked.png"},
    {"I've got Moxie!",
     "I've just filled up my moxie meter in Quillora by playing the Wheel of Fashion. That means "
     "my store is selling like hot cakes. Come play and see what you can win!",
     "//app-ql/uploads/2014/05/viraltilewofmoxie.png"},
    {"I Won!",
     "I just won {0} for my store on the Wheel of Fashion in Quillora! Come to my store if you "
     "want to buy it!",
     "//app-ql/uploads/2014/04/viraltilewofinventory.png"},
    {"I WON!",
     "I just unwrapped {0} dollars in a Mystery Box in Quillora! What do you think I should buy "
     "first?",
     "//app-ql/uploads/2014/05/viraltilemysteryboxprizedollars.png"},
    {"I WON!",
     "I just unwrapped {0} credits in a Mystery Box in Quillora! What do you think I should buy "
     "first?",
     "//app-ql/uploads/2014/05/viraltilemysteryboxprizecredits.png"},
    {"I completed the latest Mystery Box Collection!",
     "I unwrapped all the pieces in this week's Mystery Box collection in Quillora! Do you have "
     "them all yet?",
     "//app-ql/uploads/2014/05/viraltilemysteryboxcompletecollection.png"},
    {"I Won!",
     "I just unwrapped the {0} for my store in a Mystery Box in Quillora! Come to my store if you "
     "want to buy it!",
     "//app-ql/uploads/2014/05/viraltilemysteryboxprizeinventoryitem.png"},
};

}  // namespace

FacebookShareInfo::FacebookShareInfo(std::string title, std::string description,
                                     std::string picture)
    : LinkName(std::move(title)),
      LinkCaption(_defaultLinkCaption),
      LinkDescription(std::move(description)),
      Picture(std::move(picture)) {}

// For a story without a picture: Picture stays empty, as does Link until one of the setters runs.
FacebookShareInfo::FacebookShareInfo(std::string title, std::string description)
    : LinkName(std::move(title)),
      LinkCaption(_defaultLinkCaption),
      LinkDescription(std::move(description)) {}

// The reference is to the setting itself, so it shows a later SetDefaultLinkHost; copy the string
// to keep the present value.
const std::string& FacebookShareInfo::DefaultLinkHost() { return LinkHost(); }
void FacebookShareInfo::SetDefaultLinkHost(std::string host) { LinkHost() = std::move(host); }

std::string FacebookShareInfo::PictureHost() {
  const std::string& host = PictureHostSetting();
  return host.empty() ? net::Settings::Config().default_cdn_host : host;
}
void FacebookShareInfo::SetPictureHost(std::string host) { PictureHostSetting() = std::move(host); }

void FacebookShareInfo::SetLink(std::string_view query_template,
                                std::initializer_list<std::string_view> values) {
  // The host ends in "/" and the templates begin with "?", so the two join without a separator.
  // Values go in unencoded, which leaves encoding to the caller, and any earlier link is replaced.
  Link = DefaultLinkHost() + Fill(query_template, values);
}

void FacebookShareInfo::SetLinkHairColor() {
  // The list holds a view of the temporary string from Referrer(). That string lives until the
  // SetLink call has finished, so SetLink must copy what it needs and not keep the views. The
  // other setters rely on the same thing.
  SetLink("?qlrefcat=hairstylepurchased&referrer={0}&fbrefcat=publish", {Referrer()});
}
// Expects a name that is already percent-encoded: a raw "&" in it would start a new query field.
// SetLinkGift has the same condition.
void FacebookShareInfo::SetLinkCollection(std::string_view item_name) {
  SetLink("?qlrefcat=wheel_collection&name={0}&referrer={1}&fbrefcat=publish",
          {item_name, Referrer()});
}
void FacebookShareInfo::SetLinkCredits(std::string_view amount) {
  SetLink("?qlrefcat=wheel_credits&amount={0}&referrer={1}&fbrefcat=publish", {amount, Referrer()});
}
void FacebookShareInfo::SetLinkDollars(std::string_view amount) {
  SetLink("?qlrefcat=wheel_dollars&amount={0}&referrer={1}&fbrefcat=publish ",
          {amount, Referrer()});
}
void FacebookShareInfo::SetLinkMoxie() {
  SetLink("?qlrefcat=wheel_moxie&referrer={0}&fbrefcat=publish", {Referrer()});
}
void FacebookShareInfo::SetLinkGift(std::string_view item_name) {
  SetLink("?qlrefcat=wheel_gift&name={0}&referrer={1}&fbrefcat=publish", {item_name, Referrer()});
}
void FacebookShareInfo::SetLinkStockroom() {
  SetLink("?qlrefcat=wheel_stockroom&referrer={0}&fbrefcat=publish", {Referrer()});
}
void FacebookShareInfo::SetLinkMysteryCredit(std::string_view amount) {
  SetLink("?amount={0}&qlrefcat=mystery_credit&referrer={1}&fbrefcat=publish",
          {amount, Referrer()});
}
void FacebookShareInfo::SetLinkMysteryDollars(std::string_view amount) {
  SetLink("?amount={0}&qlrefcat=mystery_dollars&referrer={1}&fbrefcat=publish",
          {amount, Referrer()});
}
void FacebookShareInfo::SetLinkMysteryStockroom() {
  SetLink("?qlrefcat=mystery_stockroomitem&referrer={0}&fbrefcat=publish", {Referrer()});
}
void FacebookShareInfo::SetLinkMysteryCollection() {
  SetLink("?qlrefcat=mystery_collection&referrer={0}&fbrefcat=publish", {Referrer()});
}
// Version 3 and asset 9 shared by player 7 give
// "?qlrefcat=makeupfree&versionId=3&assetId=9&referrer=7&fbrefcat=publish" behind the host. Both
// ids go in unencoded.
void FacebookShareInfo::SetLinkMakeup(std::string_view version_id, std::string_view asset_id) {
  SetLink("?qlrefcat=makeupfree&versionId={0}&assetId={1}&referrer={2}&fbrefcat=publish",
          {version_id, asset_id, Referrer()});
}

std::unique_ptr<FacebookShareInfo> FacebookFeed::GetShareInfoTemplate(model::FeedMessageType type) {
  auto index = static_cast<int32_t>(type);
  // The enum value indexes the table directly, so the order of kTemplates must follow
  // FeedMessageType and a new type needs its row at the matching place. The signed comparison also
  // catches negative values.
  if (index < 0 || index >= static_cast<int32_t>(std::size(kTemplates))) return nullptr;
  const Template& story = kTemplates[index];
  // The story gets its own copies of the texts with placeholders such as "{0}" unfilled; ShareFeed
  // fills them in.
  return std::make_unique<FacebookShareInfo>(
      std::string(story.title), std::string(story.description),
      FacebookShareInfo::PictureHost() + std::string(story.picture_path));
}

// The callback is given to the SDK only, so neither early return, for a missing story or a missing
// SDK, runs it.
void FacebookFeed::ShareFeed(model::FeedMessageType type,
                             platform::SocialNetworkSdk::DialogCallback callback,
                             std::string_view last_item_name, std::string_view last_amount) {
  std::unique_ptr<FacebookShareInfo> story = GetShareInfoTemplate(type);
  if (!story) {
    engine::LogWarning("ShareFeed: no story for feed message type " +
                       std::to_string(static_cast<int32_t>(type)));
    return;
  }
  using T = model::FeedMessageType;
  auto fill_description = [&](std::string_view value) {
    story->LinkDescription = Fill(story->LinkDescription, {value});
  };
  switch (type) {
    case T::CLOSET_NEW_HAIRSTYLE:
      story->SetLinkHairColor();
      break;
    case T::CLOSET_NEW_MAKEUP:
      // SetLinkMakeup needs a version id and an asset id, which ShareFeed does not receive, so
      // this story goes out with an empty link.
      break;
    case T::WOF_WIN_DOLLARS:
      fill_description(last_amount);
      story->SetLinkDollars(last_amount);
      break;
    case T::WOF_WIN_CREDITS:
      fill_description(last_amount);
      story->SetLinkCredits(last_amount);
      break;
    case T::WOF_WIN_PREMIUM_GIFT:
      // This template has its placeholder in the title, not in the description, so LinkName is
      // filled here.
      story->LinkName = Fill(story->LinkName, {last_item_name});
      // Readers see the plain name, while the link gets the encoded one: "&" becomes "%26" and
      // cannot split the query.
      story->SetLinkGift(engine::PercentEncode(last_item_name));
      break;
    case T::WOF_WIN_COLLECTION:
      fill_description(last_item_name);
      story->SetLinkCollection(engine::PercentEncode(last_item_name));
      break;
    case T::WOF_WIN_MOXIE:
      story->SetLinkMoxie();
      break;
    case T::WOF_WIN_STOCKROOM:
      // The item's name appears in the text alone; the stockroom links carry just the category and
      // the player.
      fill_description(last_item_name);
      story->SetLinkStockroom();
      break;
    case T::MB_WIN_DOLLARS:
      fill_description(last_amount);
      story->SetLinkMysteryDollars(last_amount);
      break;
    case T::MB_WIN_CREDITS:
      fill_description(last_amount);
      story->SetLinkMysteryCredit(last_amount);
      break;
    case T::MB_WIN_COLLECTION_ITEM:
      story->SetLinkMysteryCollection();
      break;
    case T::MB_WIN_STOCKROOM_ITEM:
      fill_description(last_item_name);
      story->SetLinkMysteryStockroom();
      break;
  }
  platform::SocialNetworkSdk* sdk = platform::SocialNetworkSdk::Current();
  if (sdk == nullptr) {
    engine::LogError("ShareFeed: no social-network SDK in this run");
    return;
  }
  // The recipient is the player's own id, which puts the story on their own feed.
  sdk->FeedShare(platform::SocialFeedShare{.to_id = std::to_string(net::Auth::UserId()),
                                           .link = story->Link,
                                           .link_name = story->LinkName,
                                           .link_caption = story->LinkCaption,
                                           .link_description = story->LinkDescription,
                                           .picture = story->Picture,
                                           .media_source = ""},
                 std::move(callback));
}

}  // namespace game::shell
