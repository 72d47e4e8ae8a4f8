// Stories on the player's own social-network feed: one template per moment of play, and the
// links back into the game, whose query names a referral category and the player.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "game/model/enums.h"
#include "platform/social/social_network_sdk.h"

namespace game::shell {

class FacebookShareInfo {
 public:
  FacebookShareInfo(std::string title, std::string description, std::string picture);
  FacebookShareInfo(std::string title, std::string description);

  std::string Link;  // empty: the story has no link
  std::string LinkName;
  std::string LinkCaption;
  std::string LinkDescription;
  std::string Picture;

  void SetLinkHairColor();
  void SetLinkCollection(std::string_view item_name);
  void SetLinkCredits(std::string_view amount);
  void SetLinkDollars(std::string_view amount);
  void SetLinkMoxie();
  void SetLinkGift(std::string_view item_name);
  void SetLinkStockroom();
  void SetLinkMysteryCredit(std::string_view amount);
  void SetLinkMysteryDollars(std::string_view amount);
  void SetLinkMysteryStockroom();
  void SetLinkMysteryCollection();
  void SetLinkMakeup(std::string_view version_id, std::string_view asset_id);

  static constexpr std::string_view _defaultLinkCaption = "PLAY Quillora!";
  // The game's page in the social network's canvas, ending in "/".
  static const std::string& DefaultLinkHost();
  static void SetDefaultLinkHost(std::string host);
  // The host the story pictures are on; the content host unless set.
  static std::string PictureHost();
  static void SetPictureHost(std::string host);

 private:
  // The link host followed by the template, "{0}", "{1}"... filled in order.
  void SetLink(std::string_view query_template, std::initializer_list<std::string_view> values);
};

class FacebookFeed {
 public:
  // A new story of the type's template; none for a value outside 0 to 11.
  static std::unique_ptr<FacebookShareInfo> GetShareInfoTemplate(model::FeedMessageType type);
  // Shares the story of `type` to the player's own feed with the prize's name and amount filled
  // in; a type without a template shares nothing.
  static void ShareFeed(model::FeedMessageType type,
                        platform::SocialNetworkSdk::DialogCallback callback,
                        std::string_view last_item_name, std::string_view last_amount);
};

}  // namespace game::shell
