// The client of the game server's REST interface: the request frame every operation runs on, the
// two JSON readers, the error-code reaction and the remote error log.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/http/http_form.h"
#include "engine/http/http_request.h"
#include "engine/routine/routine.h"
#include "game/model/enums.h"
#include "game/model/json.h"
#include "game/net/url_manager.h"
// ---- ops: records handed over by the store, economy, side-game, closet, item-tool,
// fashion-show, gift, social, look-book, clearance and subscription operations
#include <chrono>
#include <cstdint>
#include <vector>

#include "game/model/json_records.h"
#include "game/net/answers.h"
#include "game/net/records.h"
// ---- end ops
// ---- ops: the player and item records the batch, log-in and account operations hand over
#include "game/model/shared.h"
#include "game/model/user.h"
// ---- end ops: batch, log-in and account

namespace game::net {

using ErrorCallback = std::function<void()>;
using CodeCallback = std::function<void(model::ServerResponseErrorCode)>;

// How an operation's failures are handled.
//   kReported       transport failure and decoding failure: error callback; error status: the
//                   error-code reaction with the error callback; every failure text posted to
//                   the remote log at the end, awaited.
//   kLoggingOut     no callbacks: an error status logs out on every code, a decoding failure logs
//                   out, a transport failure is only posted; posted at the end, awaited.
//   kWithCode       the code callback: 503 for a transport failure, the server's code, 400 for a
//                   decoding failure; remote log only where the operation asks for it.
//   kCallerHandled  every failure: error callback, the body of an error status unread; only a
//                   decoding failure is reported ("m: ..., s: ..."), not awaited.
//   kFullyReported  every failure: error callback and a remote log entry, not awaited.
//   kUnexamined     the handler runs once the exchange has ended, whatever its result.
//   kSilent         only a success counts; every failure is dropped.
enum class FailureVariant {
  kReported,
  kLoggingOut,
  kWithCode,
  kCallerHandled,
  kFullyReported,
  kUnexamined,
  kSilent,
};

// What a decoding failure writes as its failure text. There is no portable stack trace in C++:
// in its place stands the operation's origin, "   at Net.<operation> (<stage>)".
enum class DecodeFailureText {
  kMessage,             // the message alone
  kMessageThenOrigin,   // the message followed directly by the origin
  kMessageCommaOrigin,  // the message, ", ", the origin
};

// A failure while an answer is decoded or used.
class DecodingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Net {
 public:
  // Made by GameManager at start; the first Net (or the first read) sets up the readers.
  Net() { UseDefaultNsSerializerSettings(); }

  // General reader with the run's settings: names without regard to case; nulls and unknown
  // members skipped; a member that cannot be read keeps its value and is posted to the remote
  // log as "ERROR IN JSON! Cannot deserialize user. ..." (empty operation name, not awaited).
  // A text that cannot be read at all gives nullptr after that report.
  template <class T>
  static std::shared_ptr<T> ReadGeneral(std::string_view text) {
    UseDefaultNsSerializerSettings();
    return model::FromJson<T>(text);
  }
  // Strict reader: exact names; throws for a text it cannot read.
  template <class T>
  static std::shared_ptr<T> ReadStrict(std::string_view text) {
    return model::FromJsonStrict<T>(text);
  }
  // A record the answer must carry, handed back; throws DecodingError when it is absent.
  template <class T>
  static std::shared_ptr<T> Require(std::shared_ptr<T> record, std::string_view what) {
    if (!record) throw DecodingError("The answer has no " + std::string(what));
    return record;
  }
  // Connects the general reader's member reports to the remote log, once per run.
  static void UseDefaultNsSerializerSettings();

  // "userId" = Auth.UserId, the operation's own pairs, "apiToken" = Auth.AccessToken,
  // "buildVersion" = the application's version; pairs given for those keys replace them in place.
  static UrlParameters Parameters(std::initializer_list<UrlParameters::Entry> own = {});
  // The form of a POST without fields of its own: one field with empty name and value.
  static engine::HttpForm OneEmptyField();

  // Posts one entry to the remote error log and waits for the exchange; its outcome is not
  // examined.
  static engine::Routine RequestLog(std::string method, std::string message);
  // RequestLog as a routine of GameManager that nobody waits for.
  static void PostLogRunLong(std::string method, std::string message);

  // Decodes an error body and runs the error-code reaction. An undecodable body, or one without
  // an error record, is written to the local error log and thrown as DecodingError.
  static void ReactOnServerResponseErrorMessage(std::string_view json,
                                                const ErrorCallback& callback,
                                                const CodeCallback& callback_with_code);
  // 2001: ForceBuildUpdate and log-out; 2002: Maintenance and log-out; any other code: the code
  // callback, else the plain callback, else log-out.
  static void ReactOnServerResponseErrorCode(model::ServerResponseErrorCode code,
                                             const ErrorCallback& callback,
                                             const CodeCallback& callback_with_code);
  // The error code of an error body; see ReactOnServerResponseErrorMessage for failures.
  static model::ServerResponseErrorCode DecodeErrorCode(std::string_view json);

  // Writes `prefix` + `address` to the local log with the api_token and access_token values left
  // out: the only way an operation logs an address.
  static void LogAddress(std::string_view prefix, std::string_view address,
                         engine::LogLevel level = engine::LogLevel::kLog);

  // Hides the scene fader's image after a download, when the scene-change component exists.
  static void FinishedDownloading();

  // ---- ops: store floor (game/net/requests/store_floor.cpp)
  // The caller's form gets "action" (furniture) or "method" (goods on a shelf) appended last. The
  // callbacks get the caller's own objects back unchanged.
  engine::Routine RequestAddFurniture(
      engine::HttpForm form, std::shared_ptr<model::Item> item,
      std::shared_ptr<model::Position> position,
      std::function<void(std::shared_ptr<model::Item>, std::shared_ptr<model::Position>, int32_t)>
          callback,
      ErrorCallback error_callback);
  engine::Routine RequestMoveFurniture(
      engine::HttpForm form, std::shared_ptr<model::Item> item,
      std::shared_ptr<model::Position> position, int32_t identifier,
      store::IStockroomEntity* entity,
      std::function<void(std::shared_ptr<model::Item>, std::shared_ptr<model::Position>, int32_t,
                         store::IStockroomEntity*)>
          callback,
      ErrorCallback error_callback);
  // The callback's counters may be absent.
  engine::Routine RequestSellFurniture(
      engine::HttpForm form, std::shared_ptr<model::Item> item, int32_t identifier,
      std::function<void(std::shared_ptr<model::Item>, int32_t, std::shared_ptr<model::Stats>)>
          callback,
      ErrorCallback error_callback);
  engine::Routine RequestRemoveFurniture(
      engine::HttpForm form, std::shared_ptr<model::Item> item, int32_t identifier,
      std::function<void(std::shared_ptr<model::Item>, int32_t)> callback,
      ErrorCallback error_callback);
  engine::Routine RequestMoveGood(
      engine::HttpForm form, store::StoreItem* item, store::StoreShelf* target_item,
      int32_t shelf_slot,
      std::function<void(store::StoreItem*, store::StoreShelf*, int32_t)> callback,
      ErrorCallback error_callback);
  // `url`: the caller's address from UrlManager::StoreGoodOnFurniture, posted to unchanged.
  engine::Routine RequestAddGoodOnFurniture(
      std::string url, engine::HttpForm form, std::shared_ptr<model::Item> item,
      store::StoreShelf* shelf, int32_t shelf_slot,
      std::function<void(std::shared_ptr<model::Item>, store::StoreShelf*, int32_t)> callback,
      ErrorCallback error_callback);
  engine::Routine RequestDeleteGoodFromFurniture(std::string url, engine::HttpForm form,
                                                 store::StoreItem* store_item,
                                                 std::function<void(store::StoreItem*)> callback,
                                                 ErrorCallback error_callback);
  engine::Routine RequestRestockGoodOnFurniture(int64_t floor_id, int32_t item_id, int32_t quantity,
                                                std::function<void()> callback,
                                                ErrorCallback error_callback);
  engine::Routine RequestReceiveDeliveries();
  // ---- end ops: store floor

  // ---- ops: economy (game/net/requests/economy.cpp)
  // The counters handed over may be absent.
  engine::Routine RequestCollectCoinBalance(
      std::function<void(std::shared_ptr<model::Stats>)> callback, ErrorCallback error_callback);
  engine::Routine RequestClaimFiveDayReward(
      engine::HttpForm form, std::function<void(std::shared_ptr<model::Stats>)> callback,
      ErrorCallback error_callback);
  // Only a success is heard of.
  engine::Routine RequestCollectDailySpins(std::function<void()> callback);
  engine::Routine RequestFloorUnlock(
      std::function<void(std::shared_ptr<model::Stats>, int32_t)> callback,
      ErrorCallback error_callback);
  // The address carries the player's token so the server can check the sender; the callback gets
  // the counters the server answers (none when it sends none) for the caller to apply.
  engine::Routine RequestSendAdmobReward(
      engine::HttpForm form, std::function<void(std::shared_ptr<model::Stats>)> callback,
      ErrorCallback error_callback);
  static engine::Routine GetPendingMallBundles(
      std::function<void(std::shared_ptr<model::JsonPendingMallBundles>)> callback,
      ErrorCallback error_callback);
  engine::Routine RequestBuySpins(int32_t spins, std::function<void()> callback,
                                  ErrorCallback error_callback);
  engine::Routine RequestBuyTokens(int32_t tokens, std::function<void()> callback,
                                   ErrorCallback error_callback);
  engine::Routine RequestBuyEnergy(int32_t energy, std::function<void()> callback,
                                   ErrorCallback error_callback);
  // Blocks the calling thread until the exchange ends, at most kPurchaseReportLimit; true only
  // for status 200.
  static constexpr std::chrono::milliseconds kPurchaseReportLimit{30000};
  static bool SynchronousRequestPurchase(const std::string& transaction_id,
                                         const std::string& product_id, const std::string& receipt);
  // ---- end ops: economy

  // ---- ops: side games (game/net/requests/side_games.cpp)
  // Reward and counters may be absent.
  engine::Routine RequestSpinWheel(
      std::function<void(std::shared_ptr<model::WheelOfFashion::Reward>,
                         std::shared_ptr<model::Stats>)>
          callback,
      ErrorCallback error_callback);
  // Goes to the store Auth::StoreId names when the routine first runs.
  engine::Routine RequestPullSlotMachine(
      std::function<void(std::shared_ptr<model::SlotMachine::Reward>,
                         std::shared_ptr<model::Stats>)>
          callback,
      ErrorCallback error_callback);
  using MysteryBoxes = model::List<model::Shared<model::MysteryBox>>;
  // No error callback: an error status logs the player out.
  static engine::Routine RequestMysteryBox(
      std::function<void(std::shared_ptr<model::UserAvatar>, std::shared_ptr<MysteryBoxes>)>
          callback);
  static engine::Routine RequestGuessMysteryBox(
      std::function<void(std::shared_ptr<MysteryBoxes>, std::shared_ptr<model::Stats>)> callback,
      ErrorCallback error_callback);
  // `url`: the caller's address from UrlManager::CollectionPurchase, posted to unchanged.
  engine::Routine RequestPurchaseCollection(
      std::string url, std::function<void(std::shared_ptr<model::Stats>)> callback,
      ErrorCallback error_callback);
  engine::Routine RequestOrderCollection(
      std::string collection_id, std::string items_csv, int32_t quantity, int32_t instantly,
      std::function<void(std::shared_ptr<JsonCatalogueOrderResponse>)> callback,
      ErrorCallback error_callback);
  // ---- end ops: side games

  // ---- ops: closet (game/net/requests/closet.cpp)
  // The outfit as a save form: worn item ids once each in order, the pets' items, the eyes' and
  // the front hair's piece ids with their colour versions.
  static engine::HttpForm AvatarOutfitForm(const model::UserAvatar& avatar, int32_t eyeball_version,
                                           int32_t hair_version);
  // One makeup colour as a save form: 110 for an eyeshadow colour (category 1607), else 101.
  static engine::HttpForm AvatarMakeupForm(int32_t colour_category, int32_t version);
  engine::Routine RequestUserSaveAvatar(engine::HttpForm form, std::function<void()> callback,
                                        ErrorCallback error_callback);
  engine::Routine RequestBuyHairVersion(engine::HttpForm form, std::function<void()> callback,
                                        ErrorCallback error_callback);
  engine::Routine RequestBuyMakeup(engine::HttpForm form, std::function<void()> callback,
                                   ErrorCallback error_callback);
  engine::Routine DeleteStockroomGood(int32_t item_id, std::function<void()> success,
                                      ErrorCallback error);
  // ---- end ops: closet

  // ---- ops: item-asset tool (game/net/requests/item_tool.cpp)
  // Both use the tool's own access token, never the player's, and do not examine the outcome.
  static engine::Routine GetItemAssetsInfoWithoutCatalogue(
      int32_t item_id, std::function<void(std::shared_ptr<model::JsonItem>)> success,
      std::function<void(std::string)> failure);
  static engine::Routine UpdateItemOffsets(int32_t item_id, int32_t item_asset_id, float x_value,
                                           float y_value, std::function<void()> callback);
  // ---- end ops: item-asset tool

  // ---- ops: fashion shows (game/net/requests/fashion_shows.cpp)
  // A success hands over a record that is never absent: an answer without one is a failure.
  engine::Routine RequestFashionShows(
      std::function<void(std::shared_ptr<model::AllFashionShows>)> callback);
  engine::Routine RequestFashionShow(
      int32_t show_id, std::function<void(std::shared_ptr<model::DictionaryFashionShow>)> callback,
      ErrorCallback error_callback);
  // The same read for a background refresh: every failure, an error code too, goes to the error
  // callback instead of logging the player out.
  engine::Routine RequestFashionShowQuietly(
      int32_t show_id, std::function<void(std::shared_ptr<model::DictionaryFashionShow>)> callback,
      ErrorCallback error_callback);
  engine::Routine RequestFashionShowVote(
      int64_t show_id, int64_t fashion_show_entry_id,
      std::function<void(std::shared_ptr<JsonFashionShowVoteResponse>)> callback,
      ErrorCallback error_callback);
  engine::Routine RequestFashionShowJoin(
      std::shared_ptr<model::UserAvatar> user_avatar,
      std::function<void(std::shared_ptr<model::DictionaryFashionShow>)> callback,
      ErrorCallback error_callback);
  engine::Routine RequestFashionShowClaimPrize(int64_t show_id, int64_t fashion_show_entry_id,
                                               std::function<void(int32_t)> callback,
                                               ErrorCallback error_callback);
  static engine::Routine GetFriendsReceivedFashionShowInvitees(
      int32_t show_id,
      std::function<void(std::shared_ptr<model::JsonStringDataListResponse>)> callback,
      ErrorCallback error_callback);
  static engine::Routine AddFriendsReceivedFashionShowInvitees(int32_t show_id,
                                                               std::vector<std::string> invitees,
                                                               std::function<void()> callback);
  // ---- end ops: fashion shows

  // ---- ops: gifts and neighbours (game/net/requests/gifts.cpp)
  engine::Routine RequestSendFreeGift(
      std::string item_id, std::vector<std::string> invitees,
      std::function<void(std::shared_ptr<model::JsonStringDataListResponse>)> callback,
      ErrorCallback error_callback);
  static engine::Routine GetFriendsReceivedFreeGiftInvitees(
      std::string gift_id,
      std::function<void(std::shared_ptr<model::JsonStringDataListResponse>)> callback,
      ErrorCallback error_callback);
  // `url`: the caller's address from UrlManager::UserActionGift or UserActionGifts.
  engine::Routine RequestAcceptGift(std::string url, std::function<void()> callback,
                                    ErrorCallback error_callback);
  engine::Routine RequestIgnoreGift(std::string url, std::function<void()> callback,
                                    ErrorCallback error_callback);
  // `url`: the caller's address from UrlManager::UserActionRelations.
  engine::Routine RequestAcceptNeighbor(std::string url, std::function<void()> callback,
                                        ErrorCallback error_callback);
  engine::Routine RequestDeclineNeighbor(std::string url, std::function<void()> callback,
                                         ErrorCallback error_callback);
  engine::Routine RequestDeleteNeighbor(std::string url, std::function<void()> callback,
                                        ErrorCallback error_callback);
  // ---- end ops: gifts and neighbours

  // ---- ops: social network (game/net/requests/social.cpp)
  // `query`: "me/friends?..." or a decimal user id followed by "?fields=..."; anything else is
  // refused with a logged error and the error callback.
  static engine::Routine FacebookApiGet(std::string query,
                                        std::function<void(std::string)> callback,
                                        ErrorCallback error_callback);
  engine::Routine FbAppRequest(std::string data, std::string message, std::string ids,
                               std::function<void()> callback, ErrorCallback error_callback);
  engine::Routine FindFriendsWithItem(
      std::string item_id,
      std::function<void(std::shared_ptr<model::JsonStringDataListResponse>)> callback,
      ErrorCallback error_callback);
  engine::Routine GiveItemFromCloset(
      std::shared_ptr<model::Item> item, std::string friend_uid,
      std::function<void(std::shared_ptr<model::Item>, std::string,
                         std::shared_ptr<model::JsonIntDataListResponse>)>
          callback,
      ErrorCallback error_callback);
  // `photo`: the PNG bytes.
  engine::Routine UploadPhoto(
      std::string photo, std::function<void(std::shared_ptr<model::JsonPhotoIdResponse>)> callback,
      ErrorCallback error_callback);
  // ---- end ops: social network

  // ---- ops: look book (game/net/requests/look_book.cpp)
  using LookBookEntries = model::List<model::Shared<model::JsonLookBook>>;
  engine::Routine RequestLookBookEntriesForUser(
      std::string user_id, std::function<void(std::shared_ptr<LookBookEntries>)> callback,
      ErrorCallback error_callback);
  engine::Routine RequestUsersAvatar(
      int64_t user_id, std::function<void(std::shared_ptr<model::UserAvatar>)> callback,
      ErrorCallback error_callback);
  // Saves into the look book of `friend_id`.
  engine::Routine RequestSaveLookBook(
      int64_t friend_id, std::shared_ptr<model::UserAvatar> user_avatar,
      std::function<void(std::shared_ptr<model::JsonLookBook>)> callback,
      ErrorCallback error_callback);
  engine::Routine DeleteLookBookEntry(int64_t look_book_id, std::function<void()> callback,
                                      ErrorCallback error_callback);
  engine::Routine GetFriendsReceivedLooksToday(
      std::function<void(std::shared_ptr<model::JsonStringDataListResponse>)> callback,
      ErrorCallback error_callback);
  // ---- end ops: look book

  // ---- ops: clearance and subscriptions (game/net/requests/clearance.cpp)
  // The error callback may be absent.
  static engine::Routine GetUserClearance(
      std::function<void(std::shared_ptr<JsonUserClearanceResponse>)> success, ErrorCallback error);
  // `clearance_type`: "daily" or "weekly"; `recipient_id` and `item_id`: decimal. Anything else
  // is refused with a logged error and the error callback, and nothing is sent.
  static engine::Routine PostClearanceHelp(
      std::string clearance_type, std::string recipient_id, std::string item_id,
      std::function<void(std::shared_ptr<JsonClearanceHelpResponse>)> on_success,
      ErrorCallback on_error);
  // Sets the player's club flag from the answer before the callback.
  engine::Routine RequestUsersSubscriptions(
      std::function<void(std::shared_ptr<model::Subscriptions>)> success, ErrorCallback error);
  engine::Routine RequestCancelGoogleSubscription(std::function<void()> success,
                                                  ErrorCallback error);
  // ---- end ops: clearance and subscriptions

  // ---- ops: batch (game/net/requests/batch.cpp)
  // The buyer with a fresh closet, and the recipient id that was passed in.
  using BuyItemCallback =
      std::function<void(model::Shared<model::User> user, const std::string& item_recipient_id)>;
  // Loads configuration, player, the player's store floor 1, the current fashion show and, for a
  // player who is not a guest, the relations; the parts are decoded one per frame into the run's
  // records. `callback` runs when every part is stored and no part carried an error record (such a
  // record logs the player out instead). `on_failure` runs on a transport failure and on an answer
  // that cannot be decoded, so the log-in scene can offer a retry; records of later parts stay.
  static engine::Routine RequestGameAndUserAndStore(std::function<void()> callback,
                                                    std::function<void()> on_failure = {});
  // Scene loads; they run to their end and write the records. A failure logs the player out; an
  // answer that lacks a record changes nothing.
  static engine::Routine RequestUserAndStore(bool is_mall);
  static engine::Routine RequestUserAndNeighborAndStore();
  static engine::Routine RequestUserAndFashionShow();
  // Purchases of a catalogue item. `error` receives 503 for a transport failure, the server's code
  // (an error status, or an error record in the answer) and 400 for an answer that cannot be used.
  // An empty `store_floor` leaves the floor out.
  static engine::Routine RequestBuyItemAndUsersWardrobe(std::string item_recipient_id,
                                                        std::string store_id, int64_t item_id,
                                                        std::string store_floor,
                                                        BuyItemCallback callback,
                                                        CodeCallback error);
  static engine::Routine RequestBuyItemFromLookBookAndUsersWardrobe(
      std::string item_recipient_id, int64_t item_id, model::Shared<model::JsonLookBook> look_book,
      BuyItemCallback callback, CodeCallback error);
  static engine::Routine RequestBuyItemFromFashionShowAndUsersWardrobe(
      std::string item_recipient_id, int64_t item_id, int32_t fashion_show_id,
      int64_t fashion_show_participant_id, BuyItemCallback callback, CodeCallback error);
  // ---- end ops: batch

  // ---- ops: log-in (game/net/requests/login.cpp)
  // These log the player out on an error status (any code) and on an answer they cannot use; a
  // transport failure only reaches the remote log. A success callback never receives an absent
  // record.
  using UserCallback = std::function<void(model::Shared<model::User> user)>;
  using ChangeResponseCallback = std::function<void(model::Shared<ChangeResponse> answer)>;
  // A guest account; stores the e-mail and password the server returns.
  static engine::Routine RequestUserRegister(std::function<void()> callback);
  // An account from a Sign in with Apple credential; an empty e-mail or display name is left out.
  static engine::Routine RequestAppleRegister(std::string email, std::string display_name,
                                              std::string id_token, std::string user_id,
                                              std::function<void()> callback);
  // Logs in with the stored e-mail and password; stores user id, floor 1 and token, in this order.
  static engine::Routine RequestUserLogin(std::function<void()> callback);
  static engine::Routine RequestUser(UserCallback callback);
  // Without a callback the player's Stats and Wardrobe records are replaced by the answer's. An
  // answer it cannot use is only reported.
  static engine::Routine RequestUserWithWardrobe(UserCallback callback = {});
  // Without a callback the player's Stats, Wardrobe and Stockroom records are replaced.
  static engine::Routine RequestUserWithWardrobeAndStockroom(UserCallback callback = {});
  // Every failure calls `error` and is posted to the remote log.
  static engine::Routine RequestUserProgress(ChangeResponseCallback success, ErrorCallback error);
  static engine::Routine RequestUserFinishTutorial(std::function<void()> callback);
  // ---- end ops: log-in

  // ---- ops: account (game/net/requests/account.cpp)
  // The player's privacy requests: the personalised-ads consent, a copy of the player's data and
  // the deletion of the account.
  // Sends "yes" for Yes and "no" for No and Na; calls back with the value passed in.
  static engine::Routine RequestPersonalizedAds(
      model::PersonalizedAds option, std::function<void(model::PersonalizedAds)> callback,
      ErrorCallback error);
  // The caller's form goes unchanged; calls back with the path of the prepared data.
  static engine::Routine RequestCollectingUserData(engine::HttpForm form,
                                                   std::function<void(const std::string&)> callback,
                                                   ErrorCallback error);
  // Calls back with the path of the deletion status page.
  static engine::Routine RequestUserDeletion(std::function<void(const std::string&)> callback,
                                             ErrorCallback error);
  // ---- end ops: account
};

// The shared frame of one operation: holds the request, the callbacks and the failure text, and
// applies the operation's failure variant. It lives in the operation's routine, so the request
// goes with the routine.
//
//   engine::Routine Net::RequestCollectCoinBalance(StatsCallback callback, ErrorCallback error) {
//     RequestFrame frame("RequestCollectCoinBalance", FailureVariant::kReported);
//     frame.OnError(std::move(error));
//     co_await frame.Run(
//         engine::HttpRequest::PostForm(frame.ApiUrl(UrlManager::UserCoinBalance),
//                                       Net::OneEmptyField()),
//         [callback](const std::string& body) {
//           auto answer = Net::Require(Net::ReadGeneral<ChangeResponse>(body), "ChangeResponse");
//           if (callback) callback(answer->ChangeItems);
//         });
//   }
class RequestFrame {
 public:
  using SuccessHandler = std::function<void(const std::string& body)>;

  RequestFrame(std::string_view operation, FailureVariant variant);
  RequestFrame(const RequestFrame&) = delete;
  RequestFrame& operator=(const RequestFrame&) = delete;

  RequestFrame& OnError(ErrorCallback callback);
  RequestFrame& OnCode(CodeCallback callback);
  // The differences an operation's own rules add to its variant.
  RequestFrame& SetDecodeFailureText(DecodeFailureText text);
  RequestFrame& SetLogDecodeException(bool value);
  RequestFrame& SetDecodeFailureLogsOut(bool value);  // logging out
  RequestFrame& SetPostTransportFailure(bool value);  // a transport failure's text is posted
  RequestFrame& SetRemoteLogAwaited(bool value);      // post the failure text at the end

  // Address helpers with Net::Parameters.
  std::string ApiUrl(std::string_view url_template,
                     std::initializer_list<UrlParameters::Entry> own = {}) const;
  std::string VersionedApiUrl(std::string_view url_template,
                              std::initializer_list<UrlParameters::Entry> own = {}) const;

  // The whole exchange: send and wait, then on status 200 (on any end for kUnexamined) run
  // `on_success` with the body, where an exception is a decoding failure; other outcomes as the
  // variant says; then the awaited remote log where the variant asks for it.
  engine::Routine Run(engine::HttpRequest request, SuccessHandler on_success);

  // The same steps one by one, for operations that work between them.
  engine::HttpAwaiter Send(engine::HttpRequest request);
  bool succeeded() const { return request_.is_success(); }
  void HandleFailure();
  void HandleDecodingFailure(std::string_view message, std::string_view stage);
  // Runs `handler`; an exception it throws becomes a decoding failure at `stage`.
  void Guard(const std::function<void()>& handler, std::string_view stage);
  engine::Routine Finish();

  const std::string& operation() const { return operation_; }
  FailureVariant variant() const { return variant_; }
  const std::string& failure_text() const { return failure_text_; }
  void SetFailureText(std::string text) { failure_text_ = std::move(text); }
  const engine::HttpRequest& request() const { return request_; }
  // "   at Net.<operation> (<stage>)".
  std::string Origin(std::string_view stage) const;

 private:
  void CallError() const;
  void CallCode(model::ServerResponseErrorCode code) const;
  void ReactOnErrorBody(const ErrorCallback& callback, const CodeCallback& callback_with_code);

  std::string operation_;
  FailureVariant variant_;
  ErrorCallback on_error_;
  CodeCallback on_code_;
  DecodeFailureText decode_failure_text_;
  bool log_decode_exception_;
  bool decode_failure_logs_out_ = true;
  bool post_transport_failure_ = true;
  bool remote_log_awaited_;
  std::string failure_text_;
  engine::HttpRequest request_;
};

}  // namespace game::net
