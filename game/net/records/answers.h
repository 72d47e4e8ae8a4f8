// Records the game server's answers are decoded into, and the sub-request record of a batch.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "engine/io/json/json.h"
#include "game/model/avatar.h"
#include "game/model/error.h"
#include "game/model/fashion_show.h"
#include "game/model/json.h"
#include "game/model/shared.h"
#include "game/model/side_game.h"
#include "game/model/stats.h"
#include "game/model/store.h"
#include "game/model/user.h"

namespace game::net {

using model::ErrorResponse;

// The counters after a change and the store goods sold since the last progress read.
struct ChangeResponse {
  // Null when no counters were read; ProgressChecker::OnProgress tests it before copying anything.
  model::Shared<model::Stats> ChangeItems;
  // Filled in place by the reader; never absent.
  model::OnFirstRead<model::List<int64_t>> SoldItems;

  static constexpr auto JsonMembers() {
    using engine::json::Member;
    // The strings are the JSON keys and the pointers say which field each one fills. Renaming a
    // field must leave its string alone, or the record no longer matches the answer.
    return std::tuple{Member("ChangeItems", &ChangeResponse::ChangeItems),
                      Member("SoldItems", &ChangeResponse::SoldItems)};
  }
};

struct IdentifierResponse {
  // Starts at 0, so a 0 here cannot be told from a record that was not filled.
  int32_t Identifier = 0;
  static constexpr auto JsonMembers() {
    return std::tuple{engine::json::Member("Identifier", &IdentifierResponse::Identifier)};
  }
};

struct FloorsResponse {
  // A 32-bit number, while the floor put into a store request by StoreSub in batch.cpp is 64-bit.
  int32_t Floors = 0;
  static constexpr auto JsonMembers() {
    return std::tuple{engine::json::Member("Floors", &FloorsResponse::Floors)};
  }
};

struct WheelOfFashionRewardResponse {
  // Null until a reward is read, so test it before use.
  model::Shared<model::WheelOfFashion::Reward> Reward;
  static constexpr auto JsonMembers() {
    return std::tuple{engine::json::Member("Reward", &WheelOfFashionRewardResponse::Reward)};
  }
};

struct MysteryBoxResponse {
  // Never absent.
  model::OnFirstRead<model::List<model::Shared<model::MysteryBox>>> Boxes;
  // Unlike Boxes, this can be null: a caller may loop over the boxes at once but must test the
  // avatar first.
  model::Shared<model::UserAvatar> Avatar;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("Boxes", &MysteryBoxResponse::Boxes),
                      Member("Avatar", &MysteryBoxResponse::Avatar)};
  }
};

struct FashionShowClaimPrize {
  // Starts at 0, which is also what an unfilled record holds.
  int32_t Rank = 0;
  static constexpr auto JsonMembers() {
    return std::tuple{engine::json::Member("Rank", &FashionShowClaimPrize::Rank)};
  }
};

struct LoginResponse {
  // 64-bit like the other player ids. A player id of 0 counts as "no player" in
  // ProgressChecker::RequestProgress, so 0 is no usable result.
  int64_t UserId = 0;
  std::string Token;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("UserId", &LoginResponse::UserId),
                      Member("Token", &LoginResponse::Token)};
  }
};

// Both strings start empty, so an unfilled record carries no credentials.
struct RegisterResponse {
  std::string Email;
  std::string Password;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("Email", &RegisterResponse::Email),
                      Member("Password", &RegisterResponse::Password)};
  }
};

// The keys here begin in lower case, unlike "UserId" or "Rank" above. The fields copy the spelling
// of their own answer, so the two styles must not be evened out.
struct JsonFashionShowVoteResponse {
  // Starts false, so a record that was never filled reads as a refusal and not as an accepted
  // vote.
  bool success = false;
  int32_t energy = 0;
  int32_t experience = 0;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("success", &JsonFashionShowVoteResponse::success),
                      Member("energy", &JsonFashionShowVoteResponse::energy),
                      Member("experience", &JsonFashionShowVoteResponse::experience)};
  }
};

// An element of JsonCatalogueOrderResponse::addedDeliveries. It differs from JsonStoreGood by its
// delivery time, which is 64-bit while the other two numbers are 32-bit.
struct JsonCatalogueDelivery {
  int32_t itemId = 0;
  int32_t quantity = 0;
  int64_t deliveryTime = 0;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("itemId", &JsonCatalogueDelivery::itemId),
                      Member("quantity", &JsonCatalogueDelivery::quantity),
                      Member("deliveryTime", &JsonCatalogueDelivery::deliveryTime)};
  }
};

// An element of JsonCatalogueOrderResponse::addedStoreGoods, with no delivery time to wait for.
struct JsonStoreGood {
  int32_t itemId = 0;
  int32_t quantity = 0;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("itemId", &JsonStoreGood::itemId),
                      Member("quantity", &JsonStoreGood::quantity)};
  }
};

struct JsonCatalogueOrderResponse {
  bool success = false;
  int32_t credit = 0;
  int32_t coins = 0;
  int32_t experience = 0;
  // Null until read, unlike ChangeResponse::SoldItems, and the elements are shared pointers too.
  // Test both the list and an element before reading through them.
  model::Shared<model::List<model::Shared<JsonCatalogueDelivery>>> addedDeliveries;
  // Separate from addedDeliveries: either list can be null while the other is filled.
  model::Shared<model::List<model::Shared<JsonStoreGood>>> addedStoreGoods;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("success", &JsonCatalogueOrderResponse::success),
                      Member("credit", &JsonCatalogueOrderResponse::credit),
                      Member("coins", &JsonCatalogueOrderResponse::coins),
                      Member("experience", &JsonCatalogueOrderResponse::experience),
                      Member("addedDeliveries", &JsonCatalogueOrderResponse::addedDeliveries),
                      Member("addedStoreGoods", &JsonCatalogueOrderResponse::addedStoreGoods)};
  }
};

struct JsonRequestedUserDataResponse {
  bool success = false;
  std::string type;
  // The one field Net::RequestCollectingUserData hands to its callback.
  std::string dataUrl;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("success", &JsonRequestedUserDataResponse::success),
                      Member("type", &JsonRequestedUserDataResponse::type),
                      Member("dataUrl", &JsonRequestedUserDataResponse::dataUrl)};
  }
};

struct RequestedUserDeletionResponse {
  bool success = false;
  // Handed to the callback of Net::RequestUserDeletion as it was read.
  std::string deletionStatusUrl;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{
        Member("success", &RequestedUserDeletionResponse::success),
        Member("deletionStatusUrl", &RequestedUserDeletionResponse::deletionStatusUrl)};
  }
};

// One sub-request of a batch; written with the members in this order.
struct BatchRequest {
  // The HTTP verb of the sub-request: batch.cpp uses "GET" for reads and "POST" for purchases.
  std::string method;
  // Starts without a slash and carries its own query, as in "api/v1/user/42?buildVersion="
  // followed by the version.
  std::string relative_url;
  // Names the member the sub-answer is read from, case included: "user" goes with
  // EncodedBatchResponse::user, "User" with BatchResponse::User. A changed id needs the matching
  // record changed too.
  std::string request_id;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("method", &BatchRequest::method),
                      Member("relative_url", &BatchRequest::relative_url),
                      Member("request_id", &BatchRequest::request_id)};
  }
};

// Each member is the JSON text of one sub-request's answer.
struct EncodedBatchResponse {
  // Needs a second read: the batch is decoded into these strings first, and then each wanted
  // string into its own record.
  std::string game;
  std::string user;
  std::string store;
  // Not asked for when the player is a guest, so the loads that can run for guests skip reading it
  // then.
  std::string relations;
  std::string fashionShow;
  std::string neighbor;
  // Asked for by Net::RequestUserAndStore for a mall only.
  std::string slotMachine;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("game", &EncodedBatchResponse::game),
                      Member("user", &EncodedBatchResponse::user),
                      Member("store", &EncodedBatchResponse::store),
                      Member("relations", &EncodedBatchResponse::relations),
                      Member("fashionShow", &EncodedBatchResponse::fashionShow),
                      Member("neighbor", &EncodedBatchResponse::neighbor),
                      Member("slotMachine", &EncodedBatchResponse::slotMachine)};
  }
};

// Carries nothing but a possible refusal. A null Error means the purchase went through, and
// HandleBuyAnswer in batch.cpp then goes on to the user record.
struct BuyItem {
  model::Shared<model::Error> Error;
  static constexpr auto JsonMembers() {
    return std::tuple{engine::json::Member("Error", &BuyItem::Error)};
  }
};

struct RelationsList {
  // Data and Error are both null until read, so neither may be used untested.
  model::Shared<model::List<model::Shared<model::Friend>>> Data;
  model::Shared<model::Error> Error;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("Data", &RelationsList::Data), Member("Error", &RelationsList::Error)};
  }
};

// A plain batch answer: each member is one sub-request's answer object.
struct BatchResponse {
  // Members stay null for sub-requests that were not in the batch. Callers pass the ones they
  // depend on through Net::Require before use.
  model::Shared<model::User> User;
  model::Shared<model::Store> Store;
  model::Shared<model::User> Neighbor;
  model::Shared<RelationsList> Relations;
  model::Shared<model::User> RecordLogin;
  model::Shared<model::SlotMachine> SlotMachine;
  // The type is written net::BuyItem because the member has the same name: inside this struct a
  // plain BuyItem would change its meaning from type to member.
  model::Shared<net::BuyItem> BuyItem;
  model::Shared<model::AllFashionShows> AllFashionShows;
  model::Shared<model::DictionaryFashionShow> FashionShow;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    using T = BatchResponse;
    return std::tuple{Member("User", &T::User),
                      Member("Store", &T::Store),
                      Member("Neighbor", &T::Neighbor),
                      Member("Relations", &T::Relations),
                      Member("RecordLogin", &T::RecordLogin),
                      Member("SlotMachine", &T::SlotMachine),
                      Member("BuyItem", &T::BuyItem),
                      Member("AllFashionShows", &T::AllFashionShows),
                      Member("FashionShow", &T::FashionShow)};
  }
};

struct FashionShowJoinResponse {
  // The odd spelling follows the JSON key "Show_id".
  int32_t Show_id = 0;
  static constexpr auto JsonMembers() {
    return std::tuple{engine::json::Member("Show_id", &FashionShowJoinResponse::Show_id)};
  }
};

struct FashionShowCheckFilled {
  // Starts false, so an unfilled record does not claim success.
  bool Success = false;
  static constexpr auto JsonMembers() {
    return std::tuple{engine::json::Member("Success", &FashionShowCheckFilled::Success)};
  }
};

}  // namespace game::net

// Read in more than one file: compiled once, in json_instances_answers.cpp.
QUILLORA_JSON_EXTERN(game::net::ChangeResponse);
// This list and the one in json_instances_answers.cpp must name the same types: a type declared
// here but not instantiated there has no compiled reader to link with. Both stand outside the
// namespace, so the names are written in full.
QUILLORA_JSON_EXTERN(game::net::BatchResponse);
QUILLORA_JSON_EXTERN(game::net::EncodedBatchResponse);
QUILLORA_JSON_EXTERN(game::net::MysteryBoxResponse);
QUILLORA_JSON_EXTERN(game::net::JsonCatalogueOrderResponse);
QUILLORA_JSON_EXTERN(game::net::JsonFashionShowVoteResponse);
QUILLORA_JSON_EXTERN(game::net::JsonRequestedUserDataResponse);
