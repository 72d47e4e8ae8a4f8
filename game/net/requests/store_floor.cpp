// Placing, moving, selling and removing furniture, goods on shelves, restocks and deliveries.
#include <memory>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "game/net/auth.h"
#include "game/net/net.h"

namespace game::net {
namespace {

using ItemPtr = std::shared_ptr<model::Item>;
using PositionPtr = std::shared_ptr<model::Position>;

// The form is taken and returned by value, so callers can move theirs in, add the one field that
// selects the operation and pass the result straight to PostForm in a single expression.
engine::HttpForm WithField(engine::HttpForm form, std::string name, std::string value) {
  form.AddField(std::move(name), std::move(value));
  return form;
}

// The floor is read from Auth when the address is built, not passed by the caller. Adding, moving,
// selling and removing share this address, so the "action" field alone tells the server which one
// is meant.
std::string FurnitureUrl(const RequestFrame& frame) {
  return frame.ApiUrl(UrlManager::StoreFurniture,
                      {{"floorId", std::to_string(Auth::StoreFloor())}});
}

// The floor operations log a decoding failure and post its origin right after the message.
void FloorDecodeReport(RequestFrame& frame) {
  // Has to be called before Run, so that the settings are in place when a body is decoded.
  frame.SetDecodeFailureText(DecodeFailureText::kMessageThenOrigin).SetLogDecodeException(true);
}

}  // namespace

// Posts the caller's form with action "add" and hands the callback the same item and position
// together with the identifier from the answer. Later moves, sales and removals take such an
// identifier as a parameter. The form must already hold what describes the placement, because item
// and position are not written into it here.
engine::Routine Net::RequestAddFurniture(
    engine::HttpForm form, ItemPtr item, PositionPtr position,
    std::function<void(ItemPtr, PositionPtr, int32_t)> callback, ErrorCallback error_callback) {
  RequestFrame frame("RequestAddFurniture", FailureVariant::kReported);
  frame.OnError(std::move(error_callback));
  FloorDecodeReport(frame);
  co_await frame.Run(engine::HttpRequest::PostForm(FurnitureUrl(frame),
                                                   WithField(std::move(form), "action", "add")),
                     [&](const std::string& body) {
                       // The answer is dereferenced in the next statement without a check, so it
                       // depends on Require to let no null through. The text names the expected
                       // type.
                       auto answer =
                           Require(ReadGeneral<IdentifierResponse>(body), "IdentifierResponse");
                       if (callback) callback(item, position, answer->Identifier);
                     });
}

// The answer's body is not read: a successful request is enough, and the callback gets back the
// values that were passed in. The identifier is not added to the form here, so the caller has to
// put it there. The entity is a raw pointer that is only carried along; it must outlive the
// request if the callback uses it.
engine::Routine Net::RequestMoveFurniture(
    engine::HttpForm form, ItemPtr item, PositionPtr position, int32_t identifier,
    store::IStockroomEntity* entity,
    std::function<void(ItemPtr, PositionPtr, int32_t, store::IStockroomEntity*)> callback,
    ErrorCallback error_callback) {
  RequestFrame frame("RequestMoveFurniture", FailureVariant::kReported);
  frame.OnError(std::move(error_callback));
  FloorDecodeReport(frame);
  co_await frame.Run(engine::HttpRequest::PostForm(FurnitureUrl(frame),
                                                   WithField(std::move(form), "action", "move")),
                     [&](const std::string&) {
                       if (callback) callback(item, position, identifier, entity);
                     });
}

// Unlike a move or a removal, a sale needs its answer: the callback receives the ChangeItems the
// server reports, so the player's figures come from the server and not from a local sum.
engine::Routine Net::RequestSellFurniture(
    engine::HttpForm form, ItemPtr item, int32_t identifier,
    std::function<void(ItemPtr, int32_t, std::shared_ptr<model::Stats>)> callback,
    ErrorCallback error_callback) {
  RequestFrame frame("RequestSellFurniture", FailureVariant::kReported);
  frame.OnError(std::move(error_callback));
  FloorDecodeReport(frame);
  co_await frame.Run(engine::HttpRequest::PostForm(FurnitureUrl(frame),
                                                   WithField(std::move(form), "action", "sell")),
                     [&](const std::string& body) {
                       auto answer = Require(ReadGeneral<ChangeResponse>(body), "ChangeResponse");
                       if (callback) callback(item, identifier, answer->ChangeItems);
                     });
}

// Differs from a sale in the action sent and in the result: no stats are read, and the callback
// learns only which item and identifier were meant.
engine::Routine Net::RequestRemoveFurniture(engine::HttpForm form, ItemPtr item, int32_t identifier,
                                            std::function<void(ItemPtr, int32_t)> callback,
                                            ErrorCallback error_callback) {
  RequestFrame frame("RequestRemoveFurniture", FailureVariant::kReported);
  frame.OnError(std::move(error_callback));
  FloorDecodeReport(frame);
  co_await frame.Run(engine::HttpRequest::PostForm(FurnitureUrl(frame),
                                                   WithField(std::move(form), "action", "remove")),
                     [&](const std::string&) {
                       if (callback) callback(item, identifier);
                     });
}

// Uses the same address and the same action "move" as RequestMoveFurniture, so the fields of the
// caller's form are all that tells a good from a piece of furniture. The item and shelf pointers
// are not owned and must stay valid until the callback has run.
engine::Routine Net::RequestMoveGood(
    engine::HttpForm form, store::StoreItem* item, store::StoreShelf* target_item,
    int32_t shelf_slot,
    std::function<void(store::StoreItem*, store::StoreShelf*, int32_t)> callback,
    ErrorCallback error_callback) {
  RequestFrame frame("RequestMoveGood", FailureVariant::kReported);
  frame.OnError(std::move(error_callback));
  FloorDecodeReport(frame);
  co_await frame.Run(engine::HttpRequest::PostForm(FurnitureUrl(frame),
                                                   WithField(std::move(form), "action", "move")),
                     [&](const std::string&) {
                       if (callback) callback(item, target_item, shelf_slot);
                     });
}

// The address comes from the caller ready-made, since a shelf has its own endpoint. Here the
// operation is selected by the field "method", not "action" as on the furniture address; mixing
// the two names up would leave the server without its selector.
engine::Routine Net::RequestAddGoodOnFurniture(
    std::string url, engine::HttpForm form, ItemPtr item, store::StoreShelf* shelf,
    int32_t shelf_slot, std::function<void(ItemPtr, store::StoreShelf*, int32_t)> callback,
    ErrorCallback error_callback) {
  RequestFrame frame("RequestAddGoodOnFurniture", FailureVariant::kReported);
  frame.OnError(std::move(error_callback));
  FloorDecodeReport(frame);
  co_await frame.Run(
      engine::HttpRequest::PostForm(std::move(url), WithField(std::move(form), "method", "add")),
      [&](const std::string&) {
        if (callback) callback(item, shelf, shelf_slot);
      });
}

// The counterpart of RequestAddGoodOnFurniture, with method "delete". It is still sent as a form
// POST, so the deletion shows in the field and not in the HTTP verb. The store item is handed back
// as passed in and is not freed here.
engine::Routine Net::RequestDeleteGoodFromFurniture(std::string url, engine::HttpForm form,
                                                    store::StoreItem* store_item,
                                                    std::function<void(store::StoreItem*)> callback,
                                                    ErrorCallback error_callback) {
  RequestFrame frame("RequestDeleteGoodFromFurniture", FailureVariant::kReported);
  frame.OnError(std::move(error_callback));
  FloorDecodeReport(frame);
  co_await frame.Run(
      engine::HttpRequest::PostForm(std::move(url), WithField(std::move(form), "method", "delete")),
      [&](const std::string&) {
        if (callback) callback(store_item);
      });
}

// Takes the floor as a parameter where FurnitureUrl reads it from Auth, so a floor other than the
// current one can be restocked. The success body is ignored, which is why FloorDecodeReport is not
// used.
engine::Routine Net::RequestRestockGoodOnFurniture(int64_t floor_id, int32_t item_id,
                                                   int32_t quantity, std::function<void()> callback,
                                                   ErrorCallback error_callback) {
  RequestFrame frame("RequestRestockGoodOnFurniture", FailureVariant::kReported);
  frame.OnError(std::move(error_callback));
  // A lost connection reaches the caller only.
  frame.SetPostTransportFailure(false);
  engine::HttpForm form;
  form.AddField("quantity", std::to_string(quantity));
  // Floor and item go into the path and the quantity into the form: floor 2, item 15 and quantity
  // 10 give ".../floor/2/item/15/restock" with quantity=10. The quantity is sent as given, without
  // a range check.
  std::string url =
      frame.ApiUrl(UrlManager::StoreRestockGoodOnFurniture,
                   {{"floorId", std::to_string(floor_id)}, {"itemId", std::to_string(item_id)}});
  co_await frame.Run(engine::HttpRequest::PostForm(std::move(url), form), [&](const std::string&) {
    if (callback) callback();
  });
}

// Takes no callbacks, so a caller can wait for the end of the request but gets no result from it.
engine::Routine Net::RequestReceiveDeliveries() {
  engine::Log("RequestReceiveDeliveries Net method call");
  RequestFrame frame("RequestReceiveDeliveries", FailureVariant::kUnexamined);
  // The null handler means that the body of the answer is not used here.
  co_await frame.Run(
      engine::HttpRequest::PostForm(frame.ApiUrl(UrlManager::UserDeliveries), OneEmptyField()),
      nullptr);
}

}  // namespace game::net
