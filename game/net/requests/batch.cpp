/*
 * Packs several server calls into one POST and spreads the answer over the run-long game records.
 * The Net routines build a list of BatchRequest values, send it through a RequestFrame and decode
 * one of two answer shapes: encoded, where a part is JSON text to read again, or plain, where it
 * is a nested object. At start-up StartUpLoad decodes one part per frame, while the other loads
 * decode everything in one handler. The purchases share RunBuyBatch and give the new user record
 * to their callback instead of storing it.
 */
#include "game/net/requests/batch.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/http/http_request.h"
#include "game/model/fashion_show.h"
#include "game/model/json.h"
#include "game/model/json_game.h"
#include "game/model/json_social.h"
#include "game/model/store.h"
#include "game/net/auth.h"
#include "game/net/net.h"
#include "game/net/requests/game_records_link.h"
#include "game/net/settings.h"
#include "game/net/url_manager.h"

namespace game::net {
namespace {

using model::Shared;
using FriendList = model::List<Shared<model::JsonFriend>>;
using BuyItemCallback = Net::BuyItemCallback;

// Gives the pair without a leading "?" or "&"; the caller adds whichever fits its place in the
// query.
std::string Version() { return "buildVersion=" + Settings::ApplicationVersion(); }

BatchRequest Sub(std::string method, std::string relative_url, std::string request_id) {
  BatchRequest sub;
  sub.method = std::move(method);
  sub.relative_url = std::move(relative_url);
  sub.request_id = std::move(request_id);
  return sub;
}

// Ends without a slash or "?", so callers can go on with a path or a query: 42 gives
// "api/v1/user/42".
std::string UserPath(int64_t user_id) { return "api/v1/user/" + std::to_string(user_id); }

BatchRequest RelationsSub(int64_t user_id) {
  return Sub("GET", UserPath(user_id) + "/relations?" + Version(), "relations");
}

// StoreSub(42, 7, 2) asks for "api/v1/user/42/store/7/floor/2" plus the version. The first id is
// the player who asks, the second the store to show.
BatchRequest StoreSub(int64_t user_id, int64_t store_id, int64_t floor) {
  return Sub("GET",
             UserPath(user_id) + "/store/" + std::to_string(store_id) + "/floor/" +
                 std::to_string(floor) + "?" + Version(),
             "store");
}

// Four parts for a guest, five for other players. The store part is the player's own store, hence
// user_id twice, at floor 1.
std::vector<BatchRequest> StartUpSubRequests(bool guest) {
  int64_t user_id = Auth::UserId();
  std::optional<std::string_view> platform = Settings::RuntimePlatform();
  std::vector<BatchRequest> subs{
      Sub("GET",
          "api/v2/app/" + std::string(platform.value_or("")) + "?forceFBAds=false&navSelect=true&" +
              Version(),
          "game"),
      Sub("GET", UserPath(user_id) + "?fields=stockroom,closet,login,sales&" + Version(), "user"),
      StoreSub(user_id, user_id, 1),
      Sub("GET", "api/v1/fashionshow?" + Version(), "fashionShow"),
  };
  // StartUpLoad must be given the same guest flag: its step 5 reads this part unless the flag says
  // guest.
  if (!guest) subs.push_back(RelationsSub(user_id));
  return subs;
}

// A request that never finished counts as a transport failure as well.
bool IsTransportFailure(const engine::HttpRequest& request) {
  return !request.is_done() || request.is_transport_failure();
}

// Throws instead of returning null, so a missing record set ends StartUpLoad::Step the way an
// unreadable part does. Parts ask for it again because frames pass between the steps.
GameRecordsLink& Records() {
  GameRecordsLink* records = GameRecordsLink::Current();
  if (records == nullptr) throw DecodingError("There are no run-long records to store into");
  return *records;
}

// An error record inside a successful answer: every code logs the player out.
void ReactInBand(model::ServerResponseErrorCode code) {
  Net::ReactOnServerResponseErrorCode(code, nullptr, nullptr);
}

// An answer without a list gives an empty list, so the friends of a loaded user can be looped over
// without a null test.
Shared<FriendList> FriendsOf(const model::JsonFriendData& relations) {
  return relations.data ? relations.data : std::make_shared<FriendList>();
}

// The start-up answer, decoded one part per step; the caller yields a frame between steps.
class StartUpLoad {
 public:
  // Must match the cases 0 to 6 in Step. The caller stops after kSteps - 1, so a case added
  // without raising this would not run.
  static constexpr int kSteps = 7;

  // Keeps a reference to the frame, which must therefore outlive the load; the caller declares the
  // frame first.
  StartUpLoad(const RequestFrame& frame, bool guest) : frame_(frame), guest_(guest) {}

  // False when the part could not be decoded: the load stops there.
  bool Step(int step) {
    // Set before the work of a step begins, so the catch blocks can say where it broke: bad user
    // text is logged with "reading user".
    const char* stage = "";
    try {
      switch (step) {
        case 0:
          stage = "noting the time";
          // Taken before the caller's first frame wait, so the time logged at the end includes the
          // frames between steps.
          started_ = Now();
          break;
        case 1:
          stage = "reading the answer";
          // The later steps read from envelope_, so this has to succeed before them.
          envelope_ = Net::ReadStrict<EncodedBatchResponse>(frame_.request().body());
          break;
        case 2:
          stage = "reading game";
          StoreGame();
          break;
        case 3:
          stage = "reading user";
          StoreUser();
          break;
        case 4:
          stage = "reading store";
          StoreStore();
          break;
        case 5:
          stage = "reading relations";
          if (!guest_) StoreRelations();
          break;
        case 6:
          stage = "reading fashionShow";
          StoreFashionShow();
          break;
      }
      return true;
    } catch (const std::exception& e) {
      engine::LogError(e.what() + frame_.Origin(stage));
    } catch (...) {
      engine::LogError("Unknown error" + frame_.Origin(stage));
    }
    // What earlier steps stored stays stored: when step 4 fails, the game and user records are
    // already the new ones.
    return false;
  }

  // A part carried an error record: its reaction logs the player out, so there is no routing.
  bool saw_error_record() const { return saw_error_record_; }

 private:
  static double Now() {
    engine::Engine* engine = engine::Engine::CurrentOrNull();
    // Without an engine both readings are 0 and the logged time is 0.
    return engine ? engine->time().realtime_since_startup() : 0;
  }

  void StoreGame() {
    Shared<model::JsonGame> game = Net::ReadStrict<model::JsonGame>(envelope_->game);
    // Here a record with code 0 is no error, while for the user and the store any error record
    // counts.
    if (game->error && game->error->code != 0) {
      saw_error_record_ = true;
      ReactInBand(static_cast<model::ServerResponseErrorCode>(game->error->code));
    }
    // Stored even after an error record; saw_error_record_ is what keeps the caller from going on.
    Records().SetGame(std::move(game));
  }

  void StoreUser() {
    Shared<model::User> user =
        Net::Require(Net::ReadGeneral<model::User>(envelope_->user), "user record");
    if (user->Error) {
      saw_error_record_ = true;
      ReactInBand(user->Error->Code);
    }
    Records().SetUser(std::move(user));
  }

  void StoreStore() {
    Shared<model::Store> store =
        Net::Require(Net::ReadGeneral<model::Store>(envelope_->store), "store record");
    if (store->Error) {
      saw_error_record_ = true;
      ReactInBand(store->Error->Code);
    }
    Records().SetStore(std::move(store));
  }

  void StoreRelations() {
    Shared<model::JsonFriendData> relations =
        Net::ReadStrict<model::JsonFriendData>(envelope_->relations);
    // Writes into the user that step 3 stored, so relations cannot be read before the user.
    Records().User()->friends = FriendsOf(*relations);
  }

  void StoreFashionShow() {
    // An unreadable part is a failed load, as for the player and the store, not "no show".
    Shared<model::DictionaryFashionShow> show =
        Net::Require(Net::ReadGeneral<model::DictionaryFashionShow>(envelope_->fashionShow),
                     "fashionShow record");
    GameRecordsLink& records = Records();
    // An error here means there is no show: the earlier show record stays, nobody is logged out,
    // and the load still counts as complete.
    if (!show->Error) records.SetFashionShow(std::move(show));
    // The cast drops the fraction, so 2.9 is logged as 2.
    engine::Log("RequestGameAndUserAndStore parsed response in: " +
                std::to_string(static_cast<int64_t>(Now() - started_)));
    // The player's own store is the one to show.
    Auth::SetStoreId(Auth::UserId());
    // Frees the answer's text as the last act. A step added after this one would find no envelope
    // to read.
    envelope_.reset();
  }

  const RequestFrame& frame_;
  bool guest_;
  double started_ = 0;
  Shared<EncodedBatchResponse> envelope_;
  bool saw_error_record_ = false;
};

engine::HttpRequest BatchPost(const RequestFrame& frame, const std::vector<BatchRequest>& subs,
                              bool encoded) {
  return engine::HttpRequest::PostForm(frame.ApiUrl(UrlManager::Batch), BatchForm(subs, encoded));
}

// The order of the tests decides what the caller hears. A user error comes first and goes through
// the general reaction, then a refused purchase reports its own code. The user record is required
// only after that, so a refusal is still reported when the answer has no user in it.
void HandleBuyAnswer(const std::string& body, const BuyItemCallback& callback,
                     const CodeCallback& error, const std::string& item_recipient_id) {
  Shared<BatchResponse> answer = Net::Require(Net::ReadGeneral<BatchResponse>(body), "answer");
  if (answer->User && answer->User->Error) {
    // Passes the error callback along, which ReactInBand does not do.
    Net::ReactOnServerResponseErrorCode(answer->User->Error->Code, nullptr, error);
    return;
  }
  Shared<BuyItem> buy = Net::Require(answer->BuyItem, "BuyItem record");
  if (buy->Error) {
    if (error) error(buy->Error->Code);
    return;
  }
  Shared<model::User> user = Net::Require(answer->User, "User record");
  if (callback) callback(std::move(user), item_recipient_id);
}

// Takes its arguments by value because the routine outlives the call that made it; the handler's
// references then point into the coroutine's own frame.
engine::Routine RunBuyBatch(std::string operation, BatchRequest buy, std::string item_recipient_id,
                            BuyItemCallback callback, CodeCallback error, bool remote_log) {
  RequestFrame frame(operation, FailureVariant::kWithCode);
  // Copied, not moved: HandleBuyAnswer needs the same callback for refusals inside a successful
  // answer.
  frame.OnCode(error);
  if (remote_log) {
    frame.SetRemoteLogAwaited(true);
  } else {
    frame.SetLogDecodeException(true);
  }
  // The closet read is that of the logged-in player, whose id can differ from item_recipient_id.
  // The ids "BuyItem" and "User" match the members of BatchResponse.
  std::vector<BatchRequest> subs{
      std::move(buy), Sub("GET", UserPath(Auth::UserId()) + "?fields=closet&" + Version(), "User")};
  co_await frame.Run(BatchPost(frame, subs, false), [&](const std::string& body) {
    HandleBuyAnswer(body, callback, error, item_recipient_id);
  });
}

// A coroutine, so a purchase refused before anything is sent still gives its caller a Routine like
// the others.
engine::Routine FailWithCode(CodeCallback error, model::ServerResponseErrorCode code) {
  if (error) error(code);
  co_return;
}

}  // namespace

// The sub-requests travel as one JSON array in a single field. "encoded" is left out rather than
// sent as "false", and the choice must fit the reader: EncodedBatchResponse with it, BatchResponse
// without.
engine::HttpForm BatchForm(const std::vector<BatchRequest>& sub_requests, bool encoded) {
  engine::HttpForm form;
  form.AddField("batch", model::ToJson(sub_requests));
  if (encoded) form.AddField("encoded", "true");
  return form;
}

// Calls back at most once. A clean load calls callback; a transport failure or an unreadable part
// calls on_failure. Another failed request, or an error record inside a part, calls neither, as
// the log-out reaction takes over.
engine::Routine Net::RequestGameAndUserAndStore(std::function<void()> callback,
                                                std::function<void()> on_failure) {
  RequestFrame frame("RequestGameAndUserAndStore", FailureVariant::kLoggingOut);
  // Read once, so the parts asked for and the parts decoded agree even if the log-in state changes
  // while the request runs.
  bool guest = Auth::IsGuest();
  co_await frame.Send(BatchPost(frame, StartUpSubRequests(guest), true));
  if (!frame.succeeded()) {
    bool transport = IsTransportFailure(frame.request());
    frame.HandleFailure();
    // Told before the remote log post, which may itself wait on a dead connection.
    if (transport && on_failure) on_failure();
    co_await frame.Finish();
    co_return;
  }
  StartUpLoad load(frame, guest);
  bool completed = true;
  for (int step = 0; step < StartUpLoad::kSteps; ++step) {
    // One part per frame, so no single frame carries the whole answer.
    if (step > 0) co_await engine::NextFrame();
    if (!load.Step(step)) {
      completed = false;
      break;
    }
  }
  // Finished before either callback runs, so a callback that changes scene does not come in the
  // middle of the request's closing work.
  co_await frame.Finish();
  if (!completed) {
    if (on_failure) on_failure();
  } else if (!load.saw_error_record() && callback) {
    callback();
  }
}

// Reloads the player and the store currently chosen in Auth, which may belong to someone else.
// Guests get no relations part, and the slot machine is asked for only in a mall.
engine::Routine Net::RequestUserAndStore(bool is_mall) {
  engine::Log("RequestUserWithStockroomAndCloset: " + std::to_string(Auth::StoreId()));
  RequestFrame frame("RequestUserAndStore", FailureVariant::kLoggingOut);
  bool guest = Auth::IsGuest();
  int64_t user_id = Auth::UserId();
  int64_t store_id = Auth::StoreId();
  std::vector<BatchRequest> subs{
      Sub("GET", UserPath(user_id) + "?fields=stockroom,closet,sales&" + Version(), "user"),
      StoreSub(user_id, store_id, Auth::StoreFloor()),
  };
  if (!guest) subs.push_back(RelationsSub(user_id));
  if (is_mall) {
    subs.push_back(
        Sub("GET",
            UserPath(user_id) + "/store/" + std::to_string(store_id) + "/fashionmatch?" + Version(),
            "slotMachine"));
  }
  // Both flags are captured by value and must be the ones that chose the sub-requests above, since
  // they also decide which parts are read.
  co_await frame.Run(BatchPost(frame, subs, true), [guest, is_mall](const std::string& body) {
    Shared<EncodedBatchResponse> answer = Net::ReadStrict<EncodedBatchResponse>(body);
    // Every part is read before anything is stored, so an unusable answer keeps the old records.
    Shared<model::User> user =
        Net::Require(Net::ReadGeneral<model::User>(answer->user), "user record");
    Shared<model::Store> store =
        Net::Require(Net::ReadGeneral<model::Store>(answer->store), "store record");
    Shared<model::JsonFriendData> relations =
        guest ? nullptr : Net::ReadStrict<model::JsonFriendData>(answer->relations);
    // Not passed through Net::Require: a slot machine that cannot be read leaves the store without
    // a new one but does not fail the load.
    Shared<model::SlotMachine> slot_machine =
        is_mall ? Net::ReadGeneral<model::SlotMachine>(answer->slotMachine) : nullptr;
    GameRecordsLink& records = Records();
    if (user->Error) ReactInBand(user->Error->Code);
    records.SetUser(user);
    if (store->Error) ReactInBand(store->Error->Code);
    records.SetStore(store);
    if (relations) user->friends = FriendsOf(*relations);
    if (slot_machine) store->SlotMachine = slot_machine;
  });
}

engine::Routine Net::RequestUserAndNeighborAndStore() {
  engine::Log("RequestUserAndNeighborAndStore");
  RequestFrame frame("RequestUserAndNeighborAndStore", FailureVariant::kLoggingOut);
  int64_t user_id = Auth::UserId();
  std::vector<BatchRequest> subs{
      Sub("GET", UserPath(user_id) + "?fields=stockroom,closet&" + Version(), "user"),
      Sub("GET", "api/v1/neighbor/" + std::to_string(Auth::NeighborId()) + "?" + Version(),
          "neighbor"),
      StoreSub(user_id, Auth::StoreId(), Auth::StoreFloor()),
      RelationsSub(user_id),
  };
  co_await frame.Run(BatchPost(frame, subs, true), [](const std::string& body) {
    Shared<EncodedBatchResponse> answer = Net::ReadStrict<EncodedBatchResponse>(body);
    Shared<model::User> user =
        Net::Require(Net::ReadGeneral<model::User>(answer->user), "user record");
    Shared<model::Store> store =
        Net::Require(Net::ReadGeneral<model::Store>(answer->store), "store record");
    Shared<model::JsonFriendData> relations =
        Net::ReadStrict<model::JsonFriendData>(answer->relations);
    Shared<model::User> neighbor =
        Net::Require(Net::ReadGeneral<model::User>(answer->neighbor), "neighbor record");
    // Nothing is stored until the four parts have been read, so one bad part leaves the old
    // records together. A part with an error record triggers the reaction and is stored all the
    // same.
    GameRecordsLink& records = Records();
    if (user->Error) ReactInBand(user->Error->Code);
    if (store->Error) ReactInBand(store->Error->Code);
    if (neighbor->Error) ReactInBand(neighbor->Error->Code);
    // Attached before SetUser, so the user is handed over with its friends already in place.
    user->friends = FriendsOf(*relations);
    records.SetUser(user);
    records.SetStore(store);
    records.SetNeighbor(neighbor);
  });
}

engine::Routine Net::RequestUserAndFashionShow() {
  RequestFrame frame("RequestUserAndFashionShow", FailureVariant::kLoggingOut);
  int64_t user_id = Auth::UserId();
  std::vector<BatchRequest> subs{
      Sub("GET", UserPath(user_id) + "?" + Version(), "User"),
      Sub("GET", "api/v1/fashionshow/" + std::to_string(Auth::FashionShowId()) + "?" + Version(),
          "FashionShow"),
  };
  // Sent without the encoded flag, so the parts arrive as objects and need no second read.
  co_await frame.Run(BatchPost(frame, subs, false), [](const std::string& body) {
    Shared<BatchResponse> answer = Net::Require(Net::ReadGeneral<BatchResponse>(body), "answer");
    Shared<model::User> user = Net::Require(answer->User, "User record");
    Shared<model::DictionaryFashionShow> show =
        Net::Require(answer->FashionShow, "FashionShow record");
    // Needs a user stored by an earlier load, because only the Stats are taken over. The request
    // names no extra fields, so the stored user keeps its other data.
    GameRecordsLink& records = Records();
    if (user->Error) ReactInBand(user->Error->Code);
    // The record itself is replaced: listeners of the old one subscribe to the new one.
    records.User()->Stats = user->Stats.get();
    // When the show carries an error, the show visited before stays in the records.
    if (!show->Error) records.SetVisitedFashionShow(show);
  });
}

engine::Routine Net::RequestBuyItemAndUsersWardrobe(std::string item_recipient_id,
                                                    std::string store_id, int64_t item_id,
                                                    std::string store_floor,
                                                    BuyItemCallback callback, CodeCallback error) {
  std::string url = "api/v1/user/" + item_recipient_id + "/store/" + store_id + "/item/" +
                    std::to_string(item_id) + "?" + Version();
  // The floor is optional. The query has already begun, so "2" is added as "&floor=2".
  if (!store_floor.empty()) url += "&floor=" + store_floor;
  // The recipient is moved only now, after the address above has been built from it.
  return RunBuyBatch("RequestBuyItemAndUsersWardrobe", Sub("POST", std::move(url), "BuyItem"),
                     std::move(item_recipient_id), std::move(callback), std::move(error), true);
}

engine::Routine Net::RequestBuyItemFromLookBookAndUsersWardrobe(
    std::string item_recipient_id, int64_t item_id, model::Shared<model::JsonLookBook> look_book,
    BuyItemCallback callback, CodeCallback error) {
  // Without a look book there is no owner or id to build the address from, so the caller gets
  // BadRequest and nothing is sent.
  if (!look_book) return FailWithCode(std::move(error), model::ServerResponseErrorCode::BadRequest);
  // The path names the look book's owner, so the recipient goes into the query; in the other two
  // purchases the recipient stands in the path.
  std::string url = "api/v2/user/" + look_book->userId + "/lookbook/" +
                    std::to_string(look_book->lookBookId) + "/item/" + std::to_string(item_id) +
                    "?itemRecipientId=" + item_recipient_id + "&" + Version();
  return RunBuyBatch("RequestBuyItemFromLookBookAndUsersWardrobe",
                     Sub("POST", std::move(url), "BuyItem"), std::move(item_recipient_id),
                     std::move(callback), std::move(error), false);
}

engine::Routine Net::RequestBuyItemFromFashionShowAndUsersWardrobe(
    std::string item_recipient_id, int64_t item_id, int32_t fashion_show_id,
    int64_t fashion_show_participant_id, BuyItemCallback callback, CodeCallback error) {
  // Recipient 42, show 5, participant 9 and item 77 give
  // "api/v1/user/42/fashionshow/5/entry/9/item/77" plus the version.
  std::string url = "api/v1/user/" + item_recipient_id + "/fashionshow/" +
                    std::to_string(fashion_show_id) + "/entry/" +
                    std::to_string(fashion_show_participant_id) + "/item/" +
                    std::to_string(item_id) + "?" + Version();
  engine::Log("url: " + url);
  return RunBuyBatch("RequestBuyItemFromFashionShowAndUsersWardrobe",
                     Sub("POST", std::move(url), "BuyItem"), std::move(item_recipient_id),
                     std::move(callback), std::move(error), false);
}

}  // namespace game::net
