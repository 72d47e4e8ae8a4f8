// Registration, log-in, the reads of the player record, the progress read and the tutorial end.
#include <memory>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/http/http_form.h"
#include "engine/http/http_request.h"
#include "game/net/auth.h"
#include "game/net/net.h"
#include "game/net/requests/game_records_link.h"
#include "game/net/url_manager.h"

namespace game::net {
namespace {

using model::Shared;

// Builds the request without sending it; the frame is passed in because it turns the template into
// an address.
engine::HttpRequest GetUser(const RequestFrame& frame, std::string_view url_template) {
  return engine::HttpRequest::Get(frame.ApiUrl(url_template));
}

// Shared by the player reads below. Require stands between decoding and use, which is why they
// dereference the result with no null check of their own.
Shared<model::User> RequireUser(const std::string& body) {
  return Net::Require(Net::ReadGeneral<model::User>(body), "User record");
}

// The held player, whose records an answer replaces.
const Shared<model::User>& HeldUser() {
  // Looked up when the answer is applied, not when the request starts, because the owner or its
  // player may have changed while the request was pending.
  GameRecordsLink* records = GameRecordsLink::Current();
  if (records == nullptr || !records->User()) {
    // Throwing, not returning null, lets the callers write through the result directly. They get
    // here just when no callback was given, as their callback branch returns earlier.
    throw DecodingError("There is no player record to update");
  }
  return records->User();
}

// Both kinds of registration end here and post to the same address; the form's fields and the
// operation name are what differ.
engine::Routine RunRegister(std::string operation, engine::HttpForm form,
                            std::function<void()> callback) {
  RequestFrame frame(operation, FailureVariant::kLoggingOut);
  co_await frame.Run(engine::HttpRequest::PostForm(frame.ApiUrl(UrlManager::GuestRegister), form),
                     [&callback](const std::string& body) {
                       Shared<RegisterResponse> answer = Net::Require(
                           Net::ReadGeneral<RegisterResponse>(body), "RegisterResponse");
                       // The credentials are stored before the callback runs, so the callback can
                       // start RequestUserLogin, which reads them back from Auth.
                       Auth::SetEmail(answer->Email);
                       Auth::SetPassword(answer->Password);
                       if (callback) callback();
                     });
}

}  // namespace

engine::Routine Net::RequestUserRegister(std::function<void()> callback) {
  return RunRegister("RequestUserRegister", Net::OneEmptyField(), std::move(callback));
}

engine::Routine Net::RequestAppleRegister(std::string email, std::string display_name,
                                          std::string id_token, std::string user_id,
                                          std::function<void()> callback) {
  engine::HttpForm form;
  // With an empty e-mail and a display name, the form holds three fields: name, token and user id.
  // The last two are added even when empty.
  if (!email.empty()) form.AddField("appleEmail", std::move(email));
  if (!display_name.empty()) form.AddField("appleDisplayName", std::move(display_name));
  form.AddField("appleIdToken", std::move(id_token));
  form.AddField("appleUserId", std::move(user_id));
  return RunRegister("RequestAppleRegister", std::move(form), std::move(callback));
}

engine::Routine Net::RequestUserLogin(std::function<void()> callback) {
  RequestFrame frame("RequestUserLogin", FailureVariant::kLoggingOut);
  // Takes the credentials from Auth, so a registration or an earlier stored account must have
  // filled them in first.
  engine::HttpForm form{{"email", Auth::Email()}, {"password", Auth::Password()}};
  co_await frame.Run(engine::HttpRequest::PostForm(frame.ApiUrl(UrlManager::GuestLogin), form),
                     [&callback](const std::string& body) {
                       Shared<LoginResponse> answer =
                           Net::Require(Net::ReadGeneral<LoginResponse>(body), "LoginResponse");
                       // All three values are set before the callback, so code started from it
                       // sees the new session and not the previous one.
                       Auth::SetUserId(answer->UserId);
                       Auth::SetStoreFloor(1);
                       Auth::SetAccessToken(answer->Token);
                       if (callback) callback();
                     });
}

// Unlike the two wardrobe reads below, a call without a callback stores nothing: the answer is
// checked and then dropped.
engine::Routine Net::RequestUser(UserCallback callback) {
  RequestFrame frame("RequestUser", FailureVariant::kLoggingOut);
  co_await frame.Run(GetUser(frame, UrlManager::User), [&callback](const std::string& body) {
    Shared<model::User> user = RequireUser(body);
    if (callback) callback(std::move(user));
  });
}

engine::Routine Net::RequestUserWithWardrobe(UserCallback callback) {
  RequestFrame frame("RequestUserWithWardrobe", FailureVariant::kLoggingOut);
  // Relaxes kLoggingOut for undecodable answers alone; an error status still logs the player out.
  // The stockroom variant below does not make this exception.
  frame.SetDecodeFailureLogsOut(false);
  co_await frame.Run(GetUser(frame, UrlManager::UserWithWardrobe),
                     [&callback](const std::string& body) {
                       // Checked before the two paths part, so an unusable answer fails whether or
                       // not there is a callback.
                       Shared<model::User> user = RequireUser(body);
                       // A callback takes over the whole record and the held player stays
                       // untouched; storing it is then the callback's job.
                       if (callback) {
                         callback(std::move(user));
                         return;
                       }
                       // The records themselves, so no change event fires.
                       const Shared<model::User>& held = HeldUser();
                       // Replaces two members inside the held player and does not call SetUser, so
                       // the player object stays the same one and its other records, such as
                       // Stockroom, keep their values.
                       held->Stats = user->Stats.get();
                       held->Wardrobe = user->Wardrobe.get();
                     });
}

engine::Routine Net::RequestUserWithWardrobeAndStockroom(UserCallback callback) {
  // Keeps the variant's default for decoding failures, so here an unusable answer logs the player
  // out.
  RequestFrame frame("RequestUserWithWardrobeAndStockroom", FailureVariant::kLoggingOut);
  co_await frame.Run(GetUser(frame, UrlManager::UserWithWardrobeAndStockroom),
                     [&callback](const std::string& body) {
                       Shared<model::User> user = RequireUser(body);
                       if (callback) {
                         callback(std::move(user));
                         return;
                       }
                       // Fetched once for the three assignments, so they go to the same player. If
                       // there is none, HeldUser throws before any of them is made.
                       const Shared<model::User>& held = HeldUser();
                       held->Stats = user->Stats.get();
                       held->Wardrobe = user->Wardrobe.get();
                       held->Stockroom = user->Stockroom.get();
                     });
}

engine::Routine Net::RequestUserProgress(ChangeResponseCallback success, ErrorCallback error) {
  RequestFrame frame("RequestUserProgress", FailureVariant::kFullyReported);
  frame.OnError(std::move(error));
  // Logs the template constant, not the finished address that ApiUrl makes from it.
  engine::Log("RequestUserProgress: " + std::string(UrlManager::UserProgress));
  co_await frame.Run(
      engine::HttpRequest::PostForm(frame.ApiUrl(UrlManager::UserProgress), Net::OneEmptyField()),
      [&success](const std::string& body) {
        Shared<ChangeResponse> answer =
            Net::Require(Net::ReadGeneral<ChangeResponse>(body), "ChangeResponse");
        // The checked answer is handed over without being applied to the held player; using the
        // changes is up to the callback.
        if (success) success(std::move(answer));
      });
}

engine::Routine Net::RequestUserFinishTutorial(std::function<void()> callback) {
  RequestFrame frame("RequestUserFinishTutorial", FailureVariant::kLoggingOut);
  // Only an unreadable error body fails to decode here; it is reported, not a log-out.
  frame.SetDecodeFailureLogsOut(false)
      .SetDecodeFailureText(DecodeFailureText::kMessage)
      .SetLogDecodeException(false);
  // The body of a successful answer is not read, so the callback signals completion and carries no
  // data.
  co_await frame.Run(
      engine::HttpRequest::PostForm(frame.ApiUrl(UrlManager::UserTutorial), Net::OneEmptyField()),
      [&callback](const std::string&) {
        if (callback) callback();
      });
}

}  // namespace game::net
