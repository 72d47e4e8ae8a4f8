// The stand-in game, content and social-graph server: one HTTP server on loopback in front of an
// in-memory world. Tests run it in-process on an ephemeral port; quillora-server runs it alone.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/lib/world.h"

namespace server {

class HttpServer;

struct ServerOptions {
  uint64_t seed = 1;
  std::string host = "127.0.0.1";
  std::filesystem::path state_file;   // empty: the world is not saved
  std::filesystem::path content_dir;  // empty: no content is served
  // The item-asset tool's access token; empty refuses the tool's routes.
  std::string tool_token;
  // The key the purchase stand-in signs receipts with; empty refuses every receipt.
  std::string receipt_key;
  // The public key (hex) that Apple identity tokens are checked with; empty refuses Apple
  // sign-in. Tokens must be issued to `apple_audience`.
  std::string apple_public_key;
  std::string apple_audience = "com.quillora.game";
  // Rewarded-ad grants a player gets in one day.
  int32_t ad_rewards_per_day = 20;
  // Cheapest password hashing, for tests that register many players.
  bool fast_password_hashing = false;
  size_t max_body_bytes = 4u << 20;
  size_t worker_threads = 64;
  // The longest a client may take to send one request (or, on a kept connection, the next one
  // after an answer), and to take one answer, before its connection is closed, so slow clients
  // cannot hold the workers.
  std::chrono::milliseconds request_read_limit{10000};
  bool log_to_stderr = false;
  // A social-network account the demo's SDK stand-in logs in as: its access token (empty: none)
  // and the network's user id. Both sides read the token from the same setting.
  std::string social_demo_token;
  int64_t social_demo_user = 1000001;
  // New players start with the tutorial done: for tests of the screens behind it.
  bool new_players_skip_tutorial = false;
};

// One injected fault. Faults are looked up by route name (the names of the client's address
// templates, e.g. "UserProgress", "Batch", "GuestRegister"); "*" matches every route.
struct Fault {
  enum class Kind { kDropConnection, kStatus, kInBandCode, kBody, kDelay };
  Kind kind = Kind::kStatus;
  int status = 500;                    // kStatus
  int code = 0;                        // kInBandCode
  std::string body;                    // kBody: answered with status 200
  std::chrono::milliseconds delay{0};  // kDelay: then answered normally
  int times = -1;                      // how many requests it hits; -1 for all
};

struct AppRequest {
  int64_t sender = 0;
  std::string ids;
  std::string form;  // the whole relayed form, encoded
};

struct PurchaseReport {
  int64_t user_id = 0;
  std::string product_id;
  std::string platform;
  std::string transaction_id;
  bool granted = false;
};

// A parsed request, also used for the sub-requests of a batch.
struct Request {
  std::string method;                 // "GET", "POST" or "DELETE"
  std::vector<std::string> segments;  // decoded path segments
  std::map<std::string, std::string> query;
  std::map<std::string, std::string> form;
  std::map<std::string, std::string> files;     // multipart file parts: name -> bytes
  std::map<std::string, std::string> captures;  // route placeholders
  int64_t acting_user = 0;                      // the token's player, 0 without one
  std::string api_token;
  bool in_batch = false;

  std::string Query(const std::string& name) const {
    auto it = query.find(name);
    return it == query.end() ? std::string() : it->second;
  }
  std::string Form(const std::string& name) const {
    auto it = form.find(name);
    return it == form.end() ? std::string() : it->second;
  }
  bool HasForm(const std::string& name) const { return form.count(name) != 0; }
};

struct Response {
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  bool changed = false;  // the world changed: save it
  uint64_t change = 0;   // the change's number, given with the world locked
  bool drop = false;     // close the connection without an answer
};

class Server {
 public:
  explicit Server(ServerOptions options = {});
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Loads the state file when there is one (a damaged file fails with a clear message), else seeds
  // the world; then listens on `port` (0 picks a free one). False with the reason in `error`.
  bool Start(int port = 0, std::string* error = nullptr);
  // Stops listening and saves the world. Safe to call twice.
  void Stop();
  int port() const { return port_; }
  bool running() const { return running_; }
  const ServerOptions& options() const { return options_; }
  // The catalogue's address path the configuration names: the content index's, or the fixed
  // path when the content folder has no index. Set by Start.
  const std::string& catalogue_path() const { return catalogue_path_; }

  // ---- test control ----
  void InjectFault(const std::string& route, Fault fault);
  void ClearFaults();
  void SetMaintenance(bool on) { maintenance_ = on; }
  void SetForceUpdate(bool on) { force_update_ = on; }
  std::vector<std::string> RemoteLog() const;
  std::vector<AppRequest> AppRequests() const;
  std::vector<PurchaseReport> Purchases() const;
  // Lines the server itself logged (never a token or a password).
  std::vector<std::string> ServerLog() const;

  // The world's clock; real time until a test sets it.
  void SetClock(std::chrono::system_clock::time_point now);
  void AdvanceClock(std::chrono::system_clock::duration by);
  std::chrono::system_clock::time_point Now() const;
  int64_t NowUnix() const;

  // Runs `f` on the world under its lock.
  template <class F>
  auto WithWorld(F&& f) {
    std::lock_guard lock(world_.mutex());
    return f(world_);
  }

  struct Credentials {
    int64_t user_id = 0;
    std::string token;
    std::string email;
    std::string password;
  };
  // A new guest account, as registration and log-in would make it.
  Credentials CreateGuest();
  // A social-network player's token for the Graph API stand-in and the game routes.
  std::string IssueSocialToken(int64_t user_id);
  // A receipt as the purchase stand-in signs it with the receipt key.
  static std::string SignReceipt(std::string_view key, std::string_view transaction_id,
                                 std::string_view product_id);

  // Answers one parsed request (also the batch's sub-requests). Exposed for tests.
  Response Dispatch(Request& request, const std::string& route_name_hint = "");

  // Used by the route handlers.
  World& world() { return world_; }
  void Log(std::string line);
  std::string HashPassword(std::string_view password) const;
  static bool VerifyPassword(std::string_view hash, std::string_view password);
  static std::string RandomHex(size_t bytes);
  // The remote log keeps the newest entries of a bounded size (false for an entry over it), and
  // the relayed app requests the newest as many.
  static constexpr size_t kMaxRemoteLogEntryBytes = 8192;
  static constexpr size_t kMaxRemoteLogEntries = 1000;
  bool AddRemoteLog(std::string entry);
  void AddAppRequest(AppRequest request);
  void AddPurchase(PurchaseReport report);
  // Saves now, on the caller's thread (at stop, with no saver running).
  bool SaveState(std::string* error = nullptr);
  // Waits until change number `change` is in the state file: true then, false when saving failed
  // and the world was rolled back to the file. True at once without a state file.
  bool WaitUntilSaved(uint64_t change);
  // The next injected fault of a route, counted as used; batch sub-requests take theirs here.
  std::optional<Fault> TakeFault(const std::string& route);

  struct Route;

 private:
  struct HttpBody;
  // `body` is null for a GET.
  void HandleHttp(const void* http_request, const HttpBody* body, void* http_response);
  Response ServeContent(const Request& request);
  bool LoadState(std::string* error);

  ServerOptions options_;
  World world_;
  std::unique_ptr<HttpServer> http_;
  std::thread thread_;
  int port_ = 0;
  std::string catalogue_path_;
  std::atomic<bool> running_{false};
  std::atomic<bool> maintenance_{false};
  std::atomic<bool> force_update_{false};

  mutable std::mutex control_mutex_;
  std::multimap<std::string, Fault> faults_;
  std::vector<std::string> remote_log_;
  std::vector<AppRequest> app_requests_;
  std::vector<PurchaseReport> purchases_;
  std::vector<std::string> server_log_;
  std::optional<std::chrono::system_clock::time_point> manual_now_;
  // Saving in the background: requests that changed the world wait for a save that holds their
  // change (group commit), so many changes share one write and none is answered before it is on
  // disk.
  void SaveLoop();
  std::thread saver_;
  std::mutex save_mutex_;
  std::condition_variable save_wanted_cv_, save_done_cv_;
  uint64_t save_wanted_ = 0;  // the newest change number waited for
  bool saver_stop_ = false;
  struct SaveOutcome {
    uint64_t through;  // changes up to this number were saved, or rolled back
    bool saved;
  };
  std::deque<SaveOutcome> save_outcomes_;  // the newest few
  std::string saved_text_;                 // what the state file holds
};

}  // namespace server
