// Hosts of the game and content servers and the building of every server, content and
// asset-bundle address.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/model/enums.h"

namespace game::net {

// The values a template's placeholders are filled with, in the order they were added. An absent
// value removes its placeholder.
class UrlParameters {
 public:
  using Entry = std::pair<std::string, std::optional<std::string>>;

  // An empty set leaves a template's placeholders standing, as FillTemplate replaces only keys it
  // is given.
  UrlParameters() = default;
  UrlParameters(std::initializer_list<Entry> entries);

  // Adds a pair; a key added again keeps its place and takes the new value.
  UrlParameters& Set(std::string_view key, std::optional<std::string> value);
  // Tells a missing key (null) from a key with an absent value (pointer to an empty optional). The
  // pointer does not survive a later Set.
  const std::optional<std::string>* Find(std::string_view key) const;
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  // A vector searched from the front: the lists are short, and the order of adding is the order in
  // which FillTemplate replaces.
  std::vector<Entry> entries_;
};

// Holds the endpoint templates next to the hosts they are joined with. Templates that begin with
// "/api/" carry their own version and belong with GetApiUrl; the others expect BuildApiUrl to put
// "/api/v1" in front. Mixing them up gives a doubled or a missing version, such as
// "/api/v1/api/v2/...".
class UrlManager {
 public:
  // Endpoint templates.
  static constexpr std::string_view ApiVersion = "v1";
  // Has no path of its own, so BuildApiUrl puts the query directly behind the version:
  // "/api/v1?api_token=...".
  static constexpr std::string_view Batch = "?api_token={apiToken}&buildVersion={buildVersion}";
  // Has no user or token placeholder, so it can be filled before anyone is logged in; the platform
  // is named instead.
  static constexpr std::string_view Log =
      "/app/log?buildVersion={buildVersion}&platform={platform}";
  // Registration and login carry the build version only, as there is no token to send before they
  // succeed.
  static constexpr std::string_view GuestRegister =
      "/mobile/user/register?buildVersion={buildVersion}";
  static constexpr std::string_view GuestLogin = "/mobile/user/login?buildVersion={buildVersion}";
  static constexpr std::string_view User =
      "/user/{userId}?api_token={apiToken}&buildVersion={buildVersion}";
  // The same path as User; the fields parameter asks for the closet in addition. The next template
  // asks for the stockroom and the closet in one read.
  static constexpr std::string_view UserWithWardrobe =
      "/user/{userId}?fields=closet&api_token={apiToken}&buildVersion={buildVersion}";
  static constexpr std::string_view UserWithWardrobeAndStockroom =
      "/user/{userId}?fields=stockroom,closet&api_token={apiToken}&buildVersion={buildVersion}";
  static constexpr std::string_view UserProgress =
      "/user/{userId}/progress?api_token={apiToken}&buildVersion={buildVersion}";
  static constexpr std::string_view UserTutorial =
      "/user/{userId}/tutorial?api_token={apiToken}&buildVersion={buildVersion}";
  static constexpr std::string_view UserPersonalizedAds =
      "/user/{userId}/personalizedads?api_token={apiToken}&buildVersion={buildVersion}";
  static constexpr std::string_view UserPrepareRequestedData =
      "/user/{userId}/preparerequesteddata?api_token={apiToken}&buildVersion={buildVersion}";
  static constexpr std::string_view UserRequestDeletion =
      "/user/{userId}/requestdeletion?api_token={apiToken}&buildVersion={buildVersion}";
  // The shelf is part of the path, so each shelf has its own address. This differs from
  // StoreFurniture, where the posted form says what on the floor is meant.
  static constexpr std::string_view StoreGoodOnFurniture =
      "/user/{userId}/floor/{floorId}/shelf/{shelfIdentifier}?api_token={apiToken}&buildVersion="
      "{buildVersion}";
  // Names the floor and the item but no shelf; the quantity is not part of the address and is
  // posted as a form field.
  static constexpr std::string_view StoreRestockGoodOnFurniture =
      "/user/{userId}/floor/{floorId}/item/{itemId}/restock?api_token={apiToken}&buildVersion="
      "{buildVersion}";
  // Shared by the add, move, sell and remove operations on furniture and by the moving of goods,
  // which differ in the form posted to it. A change here reaches them all.
  static constexpr std::string_view StoreFurniture =
      "/user/{userId}/floor/{floorId}?api_token={apiToken}&buildVersion={buildVersion}";
  static constexpr std::string_view UserDeliveries =
      "/user/{userId}/deliveries?api_token={apiToken}&buildVersion={buildVersion}";
  // Carries no token. OpsTemplates has a variant of the same path that does, so the two must be
  // changed together if the path moves.
  static constexpr std::string_view AdmobAdsReward = "/app/admobads?buildVersion={buildVersion}";
  static constexpr std::string_view UserCoinBalance =
      "/user/{userId}/coinbalance?api_token={apiToken}&buildVersion={buildVersion}";
  static constexpr std::string_view UserClaimFiveDayRewards =
      "/user/{userId}/claimfivedayrewards?api_token={apiToken}&buildVersion={buildVersion}";
  static constexpr std::string_view UserDailySpins =
      "/user/{userId}/dailyspins?api_token={apiToken}&buildVersion={buildVersion}";
  static constexpr std::string_view UserFloorUnlock =
      "/user/{userId}/floorunlock?api_token={apiToken}&buildVersion={buildVersion}";
  static constexpr std::string_view UserBuySpins =
      "/user/{userId}/spins?api_token={apiToken}&buildVersion={buildVersion}";
  static constexpr std::string_view UserBuyTokens =
      "/user/{userId}/tokens?api_token={apiToken}&buildVersion={buildVersion}";
  static constexpr std::string_view UserBuyEnergy =
      "/user/{userId}/energy?api_token={apiToken}&buildVersion={buildVersion}";
  // The platform stands in the path here, so an absent value leaves an empty segment behind and
  // not merely an empty query value.
  static constexpr std::string_view UserPurchase =
      "/user/{userId}/iap/{productId}/{platform}?api_token={apiToken}&buildVersion={buildVersion}";
  static constexpr std::string_view UserStockroom =
      "/user/{userId}/stockroom?api_token={apiToken}&buildVersion={buildVersion}";
  static constexpr std::string_view UserSpinWheel =
      "/user/{userId}/spinwheel?api_token={apiToken}&buildVersion={buildVersion}";
  static constexpr std::string_view UserPullSlotMachine =
      "/user/{userId}/store/{storeId}/pullslots?api_token={apiToken}&buildVersion={buildVersion}";
  static constexpr std::string_view UserMysteryBox =
      "/user/{userId}/mysterybox?api_token={apiToken}&buildVersion={buildVersion}";
  static constexpr std::string_view CollectionPurchase =
      "/user/{userId}/collection/{collectionId}?api_token={apiToken}&buildVersion={buildVersion}";
  static constexpr std::string_view UserAvatar =
      "/user/{userId}/avatar?api_token={apiToken}&buildVersion={buildVersion}";
  static constexpr std::string_view UserBuyHair =
      "/user/{userId}/hair?api_token={apiToken}&buildVersion={buildVersion}";
  static constexpr std::string_view UserBuyMakeup =
      "/user/{userId}/makeup?api_token={apiToken}&buildVersion={buildVersion}";
  // Extends the UserStockroom path by the item id. An absent itemId would leave "/stockroom/" with
  // nothing behind it.
  static constexpr std::string_view UserStockroomDeleteGood =
      "/user/{userId}/stockroom/{itemId}?api_token={apiToken}&buildVersion={buildVersion}";
  // The item tool's addresses name the token "accessToken" where the others use "api_token", and
  // they carry no build version. The placeholder is still {apiToken}, so the parameter key stays
  // the same.
  static constexpr std::string_view ItemWithAssets = "/api/v2/item/{itemId}?accessToken={apiToken}";
  static constexpr std::string_view UpdateItemAsset =
      "/api/v2/item/{itemId}/assets/{assetId}?accessToken={apiToken}";
  static constexpr std::string_view PostFashionShowJoin =
      "/fashionshow?api_token={apiToken}&buildVersion={buildVersion}";
  // The plural path reads a list and needs a format; the singular "/fashionshow" is used to join
  // and, with an id, for one show.
  static constexpr std::string_view GetFashionShows =
      "/fashionshows?api_token={apiToken}&buildVersion={buildVersion}&format={format}";
  static constexpr std::string_view GetFashionShow =
      "/fashionshow/{showId}?api_token={apiToken}&buildVersion={buildVersion}";
  static constexpr std::string_view GetFashionShowInvites =
      "/fashionshow/{showId}/invites?api_token={apiToken}&buildVersion={buildVersion}";
  // Reading and posting invites use one address, so the HTTP method has to tell them apart. The
  // alias keeps both in step.
  static constexpr std::string_view PostFashionShowInvites = GetFashionShowInvites;
  static constexpr std::string_view PostFashionShowVote =
      "/fashionshow/{showId}/entry/{entryId}/vote?api_token={apiToken}&buildVersion={buildVersion}";
  static constexpr std::string_view PostFashionShowClaimPrize =
      "/fashionshow/{showId}/entry/{entryId}/claimprize?api_token={apiToken}&buildVersion="
      "{buildVersion}";
  // Note the singular "gift" here and in FriendsReceivedFreeGift; the action gifts below use
  // "gifts". The paths otherwise look alike and are easily confused.
  static constexpr std::string_view UserFreeGift =
      "/user/{userId}/gift/{giftId}?api_token={apiToken}&buildVersion={buildVersion}";
  static constexpr std::string_view FriendsReceivedFreeGift =
      "/user/{userId}/gift/{giftId}/friends?api_token={apiToken}&buildVersion={buildVersion}";
  static constexpr std::string_view UserActionGift =
      "/user/{userId}/gifts/{giftId}?api_token={apiToken}&buildVersion={buildVersion}";
  static constexpr std::string_view UserActionGifts =
      "/user/{userId}/gifts?api_token={apiToken}&buildVersion={buildVersion}";
  static constexpr std::string_view UserActionRelations =
      "/user/{userId}/relations/{friendId}?api_token={apiToken}&buildVersion={buildVersion}";
  // Receives the closet snapshot as a multipart form; the kind of picture is a form field, not
  // part of the address.
  static constexpr std::string_view UserPhoto =
      "/user/{userId}/photo?api_token={apiToken}&buildVersion={buildVersion}";
  // The item id comes first in the query, and FillTemplate percent-encodes it, so a '&' inside an
  // id cannot start another parameter.
  static constexpr std::string_view UserFriendsWithItem =
      "/user/{userId}/findfriendswithitem?itemId={itemId}&api_token={apiToken}&buildVersion="
      "{buildVersion}";
  // The giver is {userId} and the receiver {friendId}. Both ids and the item stand in the address,
  // so the form posted to it is empty.
  static constexpr std::string_view GiveItemFromCloset =
      "/user/{userId}/friend/{friendId}/giveItemFromCloset?itemId={itemId}&api_token={apiToken}"
      "&buildVersion={buildVersion}";
  // Starts with "/facebook" and not "/user", yet still names the player by {userId}. The
  // recipients are sent as the "ids" form field.
  static constexpr std::string_view FacebookAppRequest =
      "/facebook/{userId}/apprequest?api_token={apiToken}&buildVersion={buildVersion}";
  static constexpr std::string_view UserLookBookEntries =
      "/api/v2/user/{userId}/lookbook?api_token={apiToken}&buildVersion={buildVersion}";
  // Filled through GetApiUrl this gives the same address as UserAvatar through BuildApiUrl,
  // because "/api/v1" is already written out here.
  static constexpr std::string_view UsersAvatar =
      "/api/v1/user/{userId}/avatar?api_token={apiToken}&buildVersion={buildVersion}";
  // The same text as UserLookBookEntries: reading the entries and posting one share the address,
  // so an edit to one usually belongs in both.
  static constexpr std::string_view PostLookBook =
      "/api/v2/user/{userId}/lookbook?api_token={apiToken}&buildVersion={buildVersion}";
  static constexpr std::string_view DeleteLookBook =
      "/api/v2/user/{userId}/lookbook/{lookBookId}?api_token={apiToken}&buildVersion="
      "{buildVersion}";
  static constexpr std::string_view GetLookBookRecipients =
      "/api/v2/user/{userId}/lookbookrecipients?api_token={apiToken}&buildVersion={buildVersion}";
  static constexpr std::string_view UserSubscriptions =
      "/api/v2/user/{userId}/subscriptions?api_token={apiToken}&buildVersion={buildVersion}";
  // Written with "/api/v1" although its neighbours use "/api/v2"; it still goes through GetApiUrl,
  // since the version is in the text.
  static constexpr std::string_view CancelGoogleSubscription =
      "/api/v1/user/{userId}/cancelgooglesubscription?api_token={apiToken}&buildVersion="
      "{buildVersion}";
  static constexpr std::string_view UserClearance =
      "/api/v2/user/{userId}/clearance?api_token={apiToken}&buildVersion={buildVersion}";
  // Needs the kind of clearance and the item besides the user; a missing pair would leave its
  // braces in the finished path.
  static constexpr std::string_view PostClearanceHelp =
      "/api/v2/user/{userId}/clearance/{clearanceType}/item/{itemId}?api_token={apiToken}"
      "&buildVersion={buildVersion}";
  // Carries no version, unlike the templates just above, so it goes through BuildApiUrl again.
  static constexpr std::string_view StoreBuyItem =
      "/user/{userId}/store/{storeId}/item/{itemId}?api_token={apiToken}&buildVersion="
      "{buildVersion}";

  // Asset-bundle folders and kinds.
  static constexpr std::string_view AssetBundleItemsDirectory = "items";
  // Used for mall previews only. Store bundles lie in the items folder and are told apart by the
  // kind at the end of the name.
  static constexpr std::string_view AssetBundleMallsDirectory = "malls";
  static constexpr std::string_view AssetBundleItemType = "item";
  static constexpr std::string_view AssetBundleStoreType = "store";
  static constexpr std::string_view AssetBundlePreviewType = "preview";
  // The kind is the last part of the bundle's name, after the id and a hyphen, as in
  // "42-mall-preview".
  static constexpr std::string_view AssetBundleMallPreviewType = "mall-preview";

  // The configuration values behind the host choice (see Settings).
  static const std::string& DefaultApiHost();
  // Chosen when the SDK's application id equals DevBAppAppId(); every other case uses the default
  // host.
  static const std::string& DevBAppApiHost();
  static const std::string& DefaultCdnHost();
  static const std::string& DefaultAppId();
  static const std::string& DevBAppAppId();

  // The run's object, made on first use with the application id of the current social-network
  // SDK (none: the empty id).
  static UrlManager& Instance();
  // Drops the run's object so that the next Instance() chooses the hosts again.
  static void ResetInstance();

  // Chooses the hosts for an application id and logs the choice.
  explicit UrlManager(std::string_view app_id);

  // Overrides the constructor's choice for this object. Addresses already built keep the old host,
  // and ResetInstance() discards the override.
  void SetApiURL(std::string_view api_url);
  const std::string& GetApiURL() const { return api_host_; }
  const std::string& apiHost() const { return api_host_; }
  const std::string& cdnHost() const { return cdn_host_; }

  // API host + "/api/v1" + the filled template.
  std::string BuildApiUrl(std::string_view url_template, const UrlParameters& parameters) const;
  // API host + the filled template (templates with their own version path, the item tool).
  std::string GetApiUrl(std::string_view url_template, const UrlParameters& parameters) const;
  // A content address in absolute, normalised form; "" for an absent path or one that does not
  // make an address.
  std::string BuildCdnUrl(std::optional<std::string_view> path) const;
  // Writes the number in decimal and calls the text version, so 42 and "42" give the same address.
  std::string BuildAssetBundleUrl(int64_t id, model::AssetBundleType type) const;
  std::string BuildAssetBundleUrl(std::string_view id, model::AssetBundleType type) const;
  // `asset` is any item asset with GetAssetValue(item id) giving its preview path.
  template <class Asset>
  std::string GetPngPreviewURLForAsset(int32_t item_id, const Asset& asset) const {
    // A plain join: no slash is added and nothing is encoded or normalised, unlike BuildCdnUrl.
    // The asset's path therefore has to begin with its own "/".
    return cdn_host_ + asset.GetAssetValue(item_id);
  }

  // Fills a template: each pair, in order, replaces every "{key}" by its value percent-encoded;
  // an absent value removes the placeholder; placeholders without a pair stay.
  static std::string FillTemplate(std::string_view url_template, const UrlParameters& parameters);

 private:
  // Kept without a trailing slash, since the templates and the "/api/" prefix bring their own.
  std::string api_host_;
  // Set by the constructor from the configuration for any application id; SetApiURL does not touch
  // it.
  std::string cdn_host_;
};

}  // namespace game::net
