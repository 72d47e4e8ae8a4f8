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
