// Currencies on the server: coin balance, five-day gifts, daily spins, floors, rewarded ads,
// pending mall bundles, buying with credits, and the blocking purchase report.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "game/net/net.h"
#include "game/net/requests/templates.h"
#include "game/net/settings.h"

namespace game::net {
namespace {

using StatsCallback = std::function<void(std::shared_ptr<model::Stats>)>;

// The coin-balance pattern: a form POST whose answer carries the counters after the change.
engine::Routine ChangeRequest(std::string operation, std::string_view url_template,
                              engine::HttpForm form, StatsCallback callback,
                              ErrorCallback error_callback) {
  // The callbacks and the form are the coroutine's own copies, so the lambda below can refer to
  // them by reference while the request is under way.
  RequestFrame frame(operation, FailureVariant::kReported);
  frame.OnError(std::move(error_callback));
  co_await frame.Run(engine::HttpRequest::PostForm(frame.ApiUrl(url_template), form),
                     [&](const std::string& body) {
                       // ReadGeneral can give back null, as RequestSendAdmobReward allows for, so
                       // Require has to come before the answer is dereferenced. The callback gets
                       // the ChangeItems part, not the whole answer.
                       auto answer =
                           Net::Require(Net::ReadGeneral<ChangeResponse>(body), "ChangeResponse");
                       if (callback) callback(answer->ChangeItems);
                     });
}

// Buying spins, tokens or energy with credits: one field named like the resource.
engine::Routine BuyResource(std::string operation, std::string_view url_template, std::string field,
                            int32_t amount, std::function<void()> callback,
                            ErrorCallback error_callback) {
  // The answer's body isn't read, so the callback carries no new counters; a caller that shows a
  // balance has to get it another way. The amount is sent as given, with no range check: 10 spins
  // become the single field spins=10.
  RequestFrame frame(operation, FailureVariant::kReported);
  frame.OnError(std::move(error_callback));
  engine::HttpForm form;
  form.AddField(std::move(field), std::to_string(amount));
  co_await frame.Run(engine::HttpRequest::PostForm(frame.ApiUrl(url_template), form),
                     [&](const std::string&) {
                       if (callback) callback();
                     });
}

}  // namespace

// There is no form parameter because the caller has nothing to say: OneEmptyField supplies the
// form, and the counters in the answer tell what changed.
engine::Routine Net::RequestCollectCoinBalance(StatsCallback callback,
                                               ErrorCallback error_callback) {
  return ChangeRequest("RequestCollectCoinBalance", UrlManager::UserCoinBalance, OneEmptyField(),
                       std::move(callback), std::move(error_callback));
}

// Same path as the coin balance, except that the caller fills in the form. It is posted unchecked.
engine::Routine Net::RequestClaimFiveDayReward(engine::HttpForm form, StatsCallback callback,
                                               ErrorCallback error_callback) {
  return ChangeRequest("RequestClaimFiveDayReward", UrlManager::UserClaimFiveDayRewards,
                       std::move(form), std::move(callback), std::move(error_callback));
}

// Takes no error callback and uses the silent variant, so a caller can't learn of a failure
// through this call; it must not wait for the callback in order to go on.
engine::Routine Net::RequestCollectDailySpins(std::function<void()> callback) {
  RequestFrame frame("RequestCollectDailySpins", FailureVariant::kSilent);
  co_await frame.Run(
      engine::HttpRequest::PostForm(frame.ApiUrl(UrlManager::UserDailySpins), OneEmptyField()),
      [&](const std::string&) {
        if (callback) callback();
      });
}

engine::Routine Net::RequestFloorUnlock(
    std::function<void(std::shared_ptr<model::Stats>, int32_t)> callback,
    ErrorCallback error_callback) {
  RequestFrame frame("RequestFloorUnlock", FailureVariant::kReported);
  frame.OnError(std::move(error_callback));
  co_await frame.Run(
      engine::HttpRequest::PostForm(frame.ApiUrl(UrlManager::UserFloorUnlock), OneEmptyField()),
      [&](const std::string& body) {
        // One body is decoded twice, because it holds both the changed counters and the floor
        // number and each response type picks out its own part. Both must pass Require before the
        // callback runs, so it isn't called with only one of the two.
        auto change = Require(ReadGeneral<ChangeResponse>(body), "ChangeResponse");
        auto floors = Require(ReadGeneral<FloorsResponse>(body), "FloorsResponse");
        if (callback) callback(change->ChangeItems, floors->Floors);
      });
}

engine::Routine Net::RequestSendAdmobReward(engine::HttpForm form, StatsCallback callback,
                                            ErrorCallback error_callback) {
  RequestFrame frame("RequestSendAdmobReward", FailureVariant::kReported);
  frame.OnError(std::move(error_callback));
  co_await frame.Run(
      engine::HttpRequest::PostForm(frame.ApiUrl(OpsTemplates::AdmobAdsRewardWithToken), form),
      [&](const std::string& body) {
        // The reward is the server's to grant: only the counters it answers are handed on.
        std::shared_ptr<model::Stats> counters;
        // An empty body skips the decoding, and an answer that decodes to null is passed over, so
        // neither counts as a failure as it would through Require. In both cases counters stays
        // null.
        if (!body.empty()) {
          if (auto answer = ReadGeneral<ChangeResponse>(body)) counters = answer->ChangeItems;
        }
        // Runs with null counters too. The callback must check the pointer and read null as
        // "accepted, but no counters came back", not as a balance of zero.
        if (callback) callback(counters);
      });
}

engine::Routine Net::GetPendingMallBundles(
    std::function<void(std::shared_ptr<model::JsonPendingMallBundles>)> callback,
    ErrorCallback error_callback) {
  RequestFrame frame("GetPendingMallBundles", FailureVariant::kCallerHandled);
  frame.OnError(std::move(error_callback));
  // The address comes straight from UrlManager with an empty parameter set, not through
  // frame.ApiUrl as in the other routines here.
  co_await frame.Run(engine::HttpRequest::Get(UrlManager::Instance().BuildApiUrl(
                         OpsTemplates::PendingMalls, UrlParameters())),
                     [&](const std::string& body) {
                       auto answer = ReadStrict<model::JsonPendingMallBundles>(body);
                       if (callback) callback(answer);
                     });
}

// The field name must match the resource of the address, since BuyResource doesn't tie the two
// together. The same holds for the tokens and the energy below.
engine::Routine Net::RequestBuySpins(int32_t spins, std::function<void()> callback,
                                     ErrorCallback error_callback) {
  return BuyResource("RequestBuySpins", UrlManager::UserBuySpins, "spins", spins,
                     std::move(callback), std::move(error_callback));
}

engine::Routine Net::RequestBuyTokens(int32_t tokens, std::function<void()> callback,
                                      ErrorCallback error_callback) {
  return BuyResource("RequestBuyTokens", UrlManager::UserBuyTokens, "tokens", tokens,
                     std::move(callback), std::move(error_callback));
}

engine::Routine Net::RequestBuyEnergy(int32_t energy, std::function<void()> callback,
                                      ErrorCallback error_callback) {
  return BuyResource("RequestBuyEnergy", UrlManager::UserBuyEnergy, "energy", energy,
                     std::move(callback), std::move(error_callback));
}

// Works without a RequestFrame: there are no callbacks and no shared failure handling, only the
// returned bool. It must not be called on a thread that has to stay responsive. False covers both
// a report that didn't complete and an answer that wasn't a success, so it doesn't prove that the
// server missed the purchase.
bool Net::SynchronousRequestPurchase(const std::string& transaction_id,
                                     const std::string& product_id, const std::string& receipt) {
  std::optional<std::string_view> platform = Settings::RuntimePlatform();
  // The product and the platform go in the address, while the transaction id and the receipt go in
  // the form. A platform that isn't known is handed over as nullopt, which keeps it distinct from
  // an empty name.
  UrlParameters parameters = Parameters(
      {{"productId", product_id},
       {"platform", platform ? std::optional<std::string>(std::string(*platform)) : std::nullopt}});
  engine::HttpForm form;
  form.AddField("transactionId", transaction_id);
  form.AddField("receipt", receipt);
  engine::HttpRequest request = engine::HttpRequest::PostForm(
      UrlManager::Instance().BuildApiUrl(UrlManager::UserPurchase, parameters), form);
  // Holds the thread; a server that never answers costs at most the limit.
  if (!request.SendBlocking(kPurchaseReportLimit)) return false;
  // Reached only when the blocking send has completed, so the request's result can be read. The
  // body isn't looked at.
  return request.is_success();
}

}  // namespace game::net
