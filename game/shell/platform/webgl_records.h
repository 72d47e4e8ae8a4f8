// The records the web build sends to its host page and gets back, and the data records every app
// request carries. Written by the strict writer, members in the order listed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/io/json/json.h"

namespace game::shell {

// WebglFbAppRequest fills this by position. Several neighbours are strings, so swapping `data` and
// `title` here would still compile and send each under the other's name.
struct WebglFbAppAppRequestParams {
  std::string message;
  std::vector<std::string> to;
  std::string filter;
  std::vector<std::string> exclude_ids;
  int32_t max_recipients = 0;
  // A string, not a nested object: JSON placed here is escaped once more when the record is
  // written, and its reader has to parse it a second time.
  std::string data;
  std::string title;
  // This list, not the order of the fields, sets the names and order in the JSON. A field missing
  // from it is not written, and a renamed field keeps its JSON name until the text here changes.
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    using T = WebglFbAppAppRequestParams;
    return std::tuple{Member("message", &T::message),
                      Member("to", &T::to),
                      Member("filter", &T::filter),
                      Member("exclude_ids", &T::exclude_ids),
                      Member("max_recipients", &T::max_recipients),
                      Member("data", &T::data),
                      Member("title", &T::title)};
  }
};

// `method` comes first, so initialising by position with a single text would replace "share" and
// leave `href` empty. Set `href` by name.
struct FbUiShareParams {
  std::string method = "share";
  std::string href;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("method", &FbUiShareParams::method),
                      Member("href", &FbUiShareParams::href)};
  }
};

// The base of the five payment records; its method is written first.
struct FbUiPayParams {
  std::string method = "pay";
  static constexpr auto JsonMembers() {
    return std::tuple{engine::json::Member("method", &FbUiPayParams::method)};
  }
};

// Written as method "pay", action "create_subscription", then the product. The defaults fill the
// first two, so the caller supplies just the product.
struct FbUICreateSubscription : FbUiPayParams {
  std::string action = "create_subscription";
  std::string product;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    using T = FbUICreateSubscription;
    // This JsonMembers hides the base's, so the base list has to be joined in by hand. Without it
    // `method` would be missing, and joined second it would no longer lead the record.
    return std::tuple_cat(FbUiPayParams::JsonMembers(),
                          std::tuple{Member("action", &T::action), Member("product", &T::product)});
  }
};

// Names an existing subscription and no product; FbUIChangeSubscription is the record that carries
// both.
struct FbUIModifySubscription : FbUiPayParams {
  std::string action = "modify_subscription";
  std::string subscription_id;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    using T = FbUIModifySubscription;
    return std::tuple_cat(
        FbUiPayParams::JsonMembers(),
        std::tuple{Member("action", &T::action), Member("subscription_id", &T::subscription_id)});
  }
};

// Needs both ids filled in: the subscription to change and the product to change it to. Both start
// empty, and nothing here checks them.
struct FbUIChangeSubscription : FbUiPayParams {
  std::string action = "change_subscription";
  std::string subscription_id;
  std::string product;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    using T = FbUIChangeSubscription;
    return std::tuple_cat(
        FbUiPayParams::JsonMembers(),
        std::tuple{Member("action", &T::action), Member("subscription_id", &T::subscription_id),
                   Member("product", &T::product)});
  }
};

// Has the same shape as the modify and reactivate records. The default `action` is what tells them
// apart, so it must not be overwritten.
struct FbUICancelSubscription : FbUiPayParams {
  std::string action = "cancel_subscription";
  std::string subscription_id;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    using T = FbUICancelSubscription;
    return std::tuple_cat(
        FbUiPayParams::JsonMembers(),
        std::tuple{Member("action", &T::action), Member("subscription_id", &T::subscription_id)});
  }
};

// Takes the id of an existing subscription, where FbUICreateSubscription takes a product.
struct FbUIReactivateSubscription : FbUiPayParams {
  std::string action = "reactivate_subscription";
  std::string subscription_id;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    using T = FbUIReactivateSubscription;
    return std::tuple_cat(
        FbUiPayParams::JsonMembers(),
        std::tuple{Member("action", &T::action), Member("subscription_id", &T::subscription_id)});
  }
};

// Carries the address alone, with no `method`, because it goes to the page's WebglFbShareDialog
// call and not to FbUiDialog.
struct WebglFbShareDialogParams {
  std::string href;
  static constexpr auto JsonMembers() {
    return std::tuple{engine::json::Member("href", &WebglFbShareDialogParams::href)};
  }
};

// Filled by position, function name first. Both members are strings, so swapping them would
// compile and ask the page for a function named after the value.
struct WebglFunctionWithStringParam {
  std::string functionName;
  std::string functionParamValue;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    using T = WebglFunctionWithStringParam;
    return std::tuple{Member("functionName", &T::functionName),
                      Member("functionParamValue", &T::functionParamValue)};
  }
};

// ---- answers of the page ----------------------------------------------------------------------

struct WebglFbAppAppRequestResult {
  // "dummy" in the local answer, and empty when the page's answer was empty or unreadable, so an
  // empty request means that none was made.
  std::string request;
  // The local answer repeats the recipients asked for; it does not show who was really reached.
  std::vector<std::string> to;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("request", &WebglFbAppAppRequestResult::request),
                      Member("to", &WebglFbAppAppRequestResult::to)};
  }
};

// Wraps the yes or no handed to a BooleanCallback. The bridge builds it from a bool in both the
// local and the page's answer, so the page sends plain text here, not this record.
struct WebglBooleanResult {
  bool result = false;
  static constexpr auto JsonMembers() {
    return std::tuple{engine::json::Member("result", &WebglBooleanResult::result)};
  }
};

// ---- app-request data records -----------------------------------------------------------------
// "qlrefcat" names the kind of request; `referrer` is the sender's own user id in decimal.

struct SendClosetGiftData {
  // Has no default here, so the sender must set it; an unset one is written as an empty text. The
  // collection and fashion show records below bring their own.
  std::string qlrefcat;
  std::string giftType;
  int32_t itemId = 0;
  std::string referrer;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    using T = SendClosetGiftData;
    return std::tuple{Member("qlrefcat", &T::qlrefcat), Member("giftType", &T::giftType),
                      Member("itemId", &T::itemId), Member("referrer", &T::referrer)};
  }
};

struct NewLookData {
  std::string qlrefcat;
  std::string giftType;
  // 64 bits wide, while the item, gift and collection ids of the other request records have 32.
  int64_t lookBookId = 0;
  std::string referrer;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    using T = NewLookData;
    return std::tuple{Member("qlrefcat", &T::qlrefcat), Member("giftType", &T::giftType),
                      Member("lookBookId", &T::lookBookId), Member("referrer", &T::referrer)};
  }
};

// Carries the gift's id without a `giftType`; ReturnGiftData adds that member between the id and
// the referrer.
struct SendGiftData {
  std::string qlrefcat;
  int32_t giftId = 0;
  std::string referrer;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    using T = SendGiftData;
    return std::tuple{Member("qlrefcat", &T::qlrefcat), Member("giftId", &T::giftId),
                      Member("referrer", &T::referrer)};
  }
};

// The order differs from the closet and look records, where `giftType` comes before the id. Here
// `giftId` is written first.
struct ReturnGiftData {
  std::string qlrefcat;
  int32_t giftId = 0;
  std::string giftType;
  std::string referrer;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    using T = ReturnGiftData;
    return std::tuple{Member("qlrefcat", &T::qlrefcat), Member("giftId", &T::giftId),
                      Member("giftType", &T::giftType), Member("referrer", &T::referrer)};
  }
};

// The smallest of the request records: the kind and the sender, with no item, since an invitation
// between neighbours hands nothing over.
struct NeighborAppRequestData {
  std::string qlrefcat;
  std::string referrer;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("qlrefcat", &NeighborAppRequestData::qlrefcat),
                      Member("referrer", &NeighborAppRequestData::referrer)};
  }
};

struct BonusCollectionGiftData {
  // An integer, so it is written as a number such as 0 or 1, not as true or false. It is also
  // written ahead of `qlrefcat`, which leads the other request records.
  int32_t isPremium = 0;
  // Preset, so a sender fills in just the remaining members. Changing the text changes the kind of
  // request a receiver sees.
  std::string qlrefcat = "collectionunlockgift";
  int32_t collectionId = 0;
  std::string referrer;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    using T = BonusCollectionGiftData;
    return std::tuple{Member("isPremium", &T::isPremium), Member("qlrefcat", &T::qlrefcat),
                      Member("collectionId", &T::collectionId), Member("referrer", &T::referrer)};
  }
};

struct FashionShowInviteData {
  std::string qlrefcat = "fashionShow";
  // Both show ids are text and are written in quotes, unlike the numeric ids above. A reader that
  // needs a number has to convert them, as SetGameLaunchFashionShowId does with the page's text.
  std::string showId;
  std::string currentShowId;
  std::string referrer;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    using T = FashionShowInviteData;
    return std::tuple{Member("qlrefcat", &T::qlrefcat), Member("showId", &T::showId),
                      Member("currentShowId", &T::currentShowId), Member("referrer", &T::referrer)};
  }
};

}  // namespace game::shell
