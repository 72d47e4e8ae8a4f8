// Wheel of fashion, slot machine, mystery boxes, collection purchase and collection orders.
#include <memory>
#include <string>
#include <utility>

#include "game/net/auth.h"
#include "game/net/net.h"

namespace game::net {

namespace {
using StatsPtr = std::shared_ptr<model::Stats>;
}  // namespace

// One body is decoded twice, as two views of the same answer: the changes to the player's stats
// and the reward. Both must succeed before the callback runs, so it gets the pair or is not
// called.
engine::Routine Net::RequestSpinWheel(
    std::function<void(std::shared_ptr<model::WheelOfFashion::Reward>, StatsPtr)> callback,
    ErrorCallback error_callback) {
  RequestFrame frame("RequestSpinWheel", FailureVariant::kReported);
  frame.OnError(std::move(error_callback));
  co_await frame.Run(
      engine::HttpRequest::PostForm(frame.ApiUrl(UrlManager::UserSpinWheel), OneEmptyField()),
      [&](const std::string& body) {
        auto change = Require(ReadGeneral<ChangeResponse>(body), "ChangeResponse");
        auto reward = Require(ReadGeneral<WheelOfFashionRewardResponse>(body),
                              "WheelOfFashionRewardResponse");
        // The reward sits in a nested Reward member here, unlike the slot machine's. Require was
        // applied to the two answers, not to the members passed on.
        if (callback) callback(reward->Reward, change->ChangeItems);
      });
}

engine::Routine Net::RequestPullSlotMachine(
    std::function<void(std::shared_ptr<model::SlotMachine::Reward>, StatsPtr)> callback,
    ErrorCallback error_callback) {
  RequestFrame frame("RequestPullSlotMachine", FailureVariant::kReported);
  frame.OnError(std::move(error_callback));
  // The store id is read from Auth while the address is built, so the pull counts for the store
  // current at that time. The wheel sends no store.
  std::string url =
      frame.ApiUrl(UrlManager::UserPullSlotMachine, {{"storeId", std::to_string(Auth::StoreId())}});
  co_await frame.Run(
      engine::HttpRequest::PostForm(std::move(url), OneEmptyField()), [&](const std::string& body) {
        // The changes are read first, so an answer that fits neither type fails as a
        // ChangeResponse.
        auto change = Require(ReadGeneral<ChangeResponse>(body), "ChangeResponse");
        // The reward's members stand at the top level, beside ChangeItems.
        auto reward = Require(ReadGeneral<model::SlotMachine::Reward>(body), "SlotMachine.Reward");
        if (callback) callback(reward, change->ChangeItems);
      });
}

// Reads the boxes with a GET; RequestGuessMysteryBox posts to the same address. There is no error
// callback, and the frame uses kLoggingOut where the other requests here use kReported.
engine::Routine Net::RequestMysteryBox(
    std::function<void(std::shared_ptr<model::UserAvatar>, std::shared_ptr<MysteryBoxes>)>
        callback) {
  RequestFrame frame("RequestMysteryBox", FailureVariant::kLoggingOut);
  co_await frame.Run(engine::HttpRequest::Get(frame.ApiUrl(UrlManager::UserMysteryBox)),
                     [&](const std::string& body) {
                       auto answer =
                           Require(ReadGeneral<MysteryBoxResponse>(body), "MysteryBoxResponse");
                       // Avatar and boxes come from a single decoded answer. Neither member is
                       // tested before it is passed on.
                       if (callback) callback(answer->Avatar, answer->Boxes.get());
                     });
}

engine::Routine Net::RequestGuessMysteryBox(
    std::function<void(std::shared_ptr<MysteryBoxes>, StatsPtr)> callback,
    ErrorCallback error_callback) {
  RequestFrame frame("RequestGuessMysteryBox", FailureVariant::kReported);
  frame.OnError(std::move(error_callback));
  // Sets the wording and logging of decoding failures for this request; the other requests here
  // keep what their variant gives them.
  frame.SetDecodeFailureText(DecodeFailureText::kMessageCommaOrigin).SetLogDecodeException(true);
  co_await frame.Run(
      engine::HttpRequest::PostForm(frame.ApiUrl(UrlManager::UserMysteryBox), OneEmptyField()),
      [&](const std::string& body) {
        // Boxes are read before the changes, the reverse of the wheel and the slot machine, so an
        // answer that fits neither type fails as a MysteryBoxResponse. The order does not affect
        // the callback, which waits for both.
        auto boxes = Require(ReadGeneral<MysteryBoxResponse>(body), "MysteryBoxResponse");
        auto change = Require(ReadGeneral<ChangeResponse>(body), "ChangeResponse");
        if (callback) callback(boxes->Boxes.get(), change->ChangeItems);
      });
}

// The purchase is identified wholly by the caller's address, as the form carries one empty field.
// The callback receives the stat changes and has to apply them, since nothing is stored here.
engine::Routine Net::RequestPurchaseCollection(std::string url,
                                               std::function<void(StatsPtr)> callback,
                                               ErrorCallback error_callback) {
  RequestFrame frame("RequestPurchaseCollection", FailureVariant::kReported);
  frame.OnError(std::move(error_callback));
  co_await frame.Run(engine::HttpRequest::PostForm(std::move(url), OneEmptyField()),
                     [&](const std::string& body) {
                       auto answer = Require(ReadGeneral<ChangeResponse>(body), "ChangeResponse");
                       if (callback) callback(answer->ChangeItems);
                     });
}

// Takes the item list already joined into one string and forwards it unchanged, so the caller is
// responsible for its format.
engine::Routine Net::RequestOrderCollection(
    std::string collection_id, std::string items_csv, int32_t quantity, int32_t instantly,
    std::function<void(std::shared_ptr<JsonCatalogueOrderResponse>)> callback,
    ErrorCallback error_callback) {
  RequestFrame frame("RequestOrderCollection", FailureVariant::kReported);
  frame.OnError(std::move(error_callback));
  engine::HttpForm form;
  form.AddField("collectionId", collection_id);
  form.AddField("items", items_csv);
  // Numbers go out as plain decimal text without a range check: quantity 3 and instantly 1 are
  // sent as "3" and "1", and a zero or negative quantity would be sent too.
  form.AddField("quantity", std::to_string(quantity));
  form.AddField("instantly", std::to_string(instantly));
  co_await frame.Run(engine::HttpRequest::PostForm(frame.ApiUrl(UrlManager::UserStockroom), form),
                     [&](const std::string& body) {
                       // The order answer is read with ReadStrict and passed on whole, in contrast
                       // to the ReadGeneral and Require pair used above.
                       auto answer = ReadStrict<JsonCatalogueOrderResponse>(body);
                       if (callback) callback(answer);
                     });
}

}  // namespace game::net
