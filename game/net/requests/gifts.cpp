// Free gifts, received gifts and neighbour relations.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/net/net.h"

namespace game::net {
namespace {

using IdsCallback = std::function<void(std::shared_ptr<model::JsonStringDataListResponse>)>;

// The comma goes in before each value except the first, so {"7", "9"} becomes "7,9", a single
// value gets no comma and an empty list gives an empty string.
std::string Join(const std::vector<std::string>& values) {
  std::string text;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ",";
    text += values[i];
  }
  return text;
}

// The gift and neighbour actions: "action" posted to the caller's address.
engine::Routine Action(std::string operation, std::string url, std::string action,
                       std::function<void()> callback, ErrorCallback error_callback) {
  // The strings and callbacks are parameters by value, so they live in the coroutine while the
  // request is pending. The lambda's by-reference capture depends on that, and on Run being
  // awaited here.
  RequestFrame frame(operation, FailureVariant::kReported);
  frame.OnError(std::move(error_callback));
  engine::HttpForm form;
  form.AddField("action", std::move(action));
  // The body is ignored: these actions answer by succeeding, and an empty callback is allowed.
  co_await frame.Run(engine::HttpRequest::PostForm(std::move(url), form), [&](const std::string&) {
    if (callback) callback();
  });
}

}  // namespace

engine::Routine Net::RequestSendFreeGift(std::string item_id, std::vector<std::string> invitees,
                                         IdsCallback callback, ErrorCallback error_callback) {
  RequestFrame frame("RequestSendFreeGift", FailureVariant::kReported);
  frame.OnError(std::move(error_callback));
  engine::HttpForm form;
  form.AddField("giftType", "FR");
  // The invitees travel as one form field, while the gift id goes into the address: {"12", "34"}
  // is sent as invitees=12,34.
  form.AddField("invitees", Join(invitees));
  std::string url = frame.ApiUrl(UrlManager::UserFreeGift, {{"giftId", item_id}});
  co_await frame.Run(engine::HttpRequest::PostForm(std::move(url), form),
                     [&](const std::string& body) {
                       // Decoding comes before the callback, so an answer that throws here does
                       // not reach the caller as a success.
                       auto answer = ReadStrict<model::JsonStringDataListResponse>(body);
                       if (callback) callback(answer);
                     });
}

engine::Routine Net::GetFriendsReceivedFreeGiftInvitees(std::string gift_id, IdsCallback callback,
                                                        ErrorCallback error_callback) {
  // Failures here use kCallerHandled, where the sending request above uses kReported.
  RequestFrame frame("GetFriendsReceivedFreeGiftInvitees", FailureVariant::kCallerHandled);
  frame.OnError(std::move(error_callback));
  std::string url = frame.ApiUrl(UrlManager::FriendsReceivedFreeGift, {{"giftId", gift_id}});
  co_await frame.Run(engine::HttpRequest::Get(std::move(url)), [&](const std::string& body) {
    auto answer = ReadStrict<model::JsonStringDataListResponse>(body);
    if (callback) callback(answer);
  });
}

// Not a coroutine itself: it hands back Action's routine, which owns the moved arguments. The
// caller supplies the complete address.
engine::Routine Net::RequestAcceptGift(std::string url, std::function<void()> callback,
                                       ErrorCallback error_callback) {
  return Action("RequestAcceptGift", std::move(url), "accept", std::move(callback),
                std::move(error_callback));
}

engine::Routine Net::RequestIgnoreGift(std::string url, std::function<void()> callback,
                                       ErrorCallback error_callback) {
  return Action("RequestIgnoreGift", std::move(url), "ignore", std::move(callback),
                std::move(error_callback));
}

// Posts the same "accept" as RequestAcceptGift; the address is what tells the server which of the
// two is meant, so the caller must not mix them up.
engine::Routine Net::RequestAcceptNeighbor(std::string url, std::function<void()> callback,
                                           ErrorCallback error_callback) {
  return Action("RequestAcceptNeighbor", std::move(url), "accept", std::move(callback),
                std::move(error_callback));
}

// The refusing word differs by kind: "decline" for a neighbour, "ignore" for a gift.
engine::Routine Net::RequestDeclineNeighbor(std::string url, std::function<void()> callback,
                                            ErrorCallback error_callback) {
  return Action("RequestDeclineNeighbor", std::move(url), "decline", std::move(callback),
                std::move(error_callback));
}

// The deletion is a form POST with action "delete", not an HTTP DELETE as in DeleteLookBookEntry.
engine::Routine Net::RequestDeleteNeighbor(std::string url, std::function<void()> callback,
                                           ErrorCallback error_callback) {
  return Action("RequestDeleteNeighbor", std::move(url), "delete", std::move(callback),
                std::move(error_callback));
}

}  // namespace game::net
