/*
 * Runs the game's HTTP server around one shared world. Start seeds or loads the world, starts the
 * saver thread and opens the port; a request is then parsed, dispatched under the world's lock
 * and, if it changed something, answered after the saver has written or undone the change. Three
 * mutexes split the state: the world's own, save_mutex_ for the save counters and outcomes, and
 * control_mutex_ for logs, faults and the clock. Where they nest, the order is save, world,
 * control. Stop ends the workers before the saver, because a worker may be waiting for a save.
 */
#include "server/lib/server.h"

#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sodium.h>
#include <sys/socket.h>

#include <cstdio>
#include <fstream>
#include <iostream>

#include "engine/identity/receipt_signature.h"
#include "engine/io/file_util.h"
#include "engine/io/uri.h"
#include "server/content/layout/content_layout.h"
#include "server/lib/catalogue_items.h"
#include "server/lib/content_index.h"
#include "server/lib/game_config.h"
#include "server/lib/http_connection.h"
#include "server/lib/routes.h"
#include "server/lib/seed_games_collections.h"

namespace server {

// Splits first and decodes afterwards, so an encoded slash stays inside its segment:
// "/api/a%2Fb?x=1" gives the segments "api" and "a/b" and the query x = "1". Results are added to
// the given containers, which may be partly filled when a bad escape makes the call return false.
bool ParseTarget(std::string_view target, std::vector<std::string>& segments,
                 std::map<std::string, std::string>& query) {
  std::string_view path = target;
  std::string_view query_text;
  if (size_t mark = target.find('?'); mark != std::string_view::npos) {
    path = target.substr(0, mark);
    query_text = target.substr(mark + 1);
  }
  size_t start = 0;
  if (!path.empty() && path[0] == '/') start = 1;
  // The comparison includes the end, so the empty piece after a trailing slash is visited and
  // dropped below. An empty piece in the middle, as in "/a//b", is kept as a segment.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view raw = path.substr(start, end - start);
    auto decoded = engine::PercentDecode(raw);
    if (!decoded) return false;
    // A trailing slash adds no segment.
    if (!(decoded->empty() && end == path.size())) segments.push_back(std::move(*decoded));
    start = end + 1;
  }
  size_t position = 0;
  while (position < query_text.size()) {
    size_t end = query_text.find('&', position);
    if (end == std::string_view::npos) end = query_text.size();
    std::string_view pair = query_text.substr(position, end - position);
    position = end + 1;
    if (pair.empty()) continue;
    // Splits at the first equals sign: "b=1=2" gives b the value "1=2", and a bare "a" gets an
    // empty value.
    size_t equals = pair.find('=');
    auto name = engine::PercentDecode(pair.substr(0, equals), true);
    auto value = engine::PercentDecode(
        equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1), true);
    if (!name || !value) return false;
    query.emplace(std::move(*name), std::move(*value));  // the first of a repeated name holds
  }
  return true;
}

namespace {

bool ParseForm(std::string_view body, std::map<std::string, std::string>& form) {
  std::vector<std::string> no_segments;
  // A form body has the shape of a query.
  std::string target = "?";
  // The question mark put in front is the first one found, so a question mark inside the body
  // remains part of its data.
  target.append(body);
  return ParseTarget(target, no_segments, form);
}

std::string ContentType(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  if (extension == ".png") return "image/png";
  if (extension == ".gz") return "application/gzip";
  if (extension == ".json") return "application/json";
  if (extension == ".wav") return "audio/wav";
  if (extension == ".ogg") return "audio/ogg";
  return "application/octet-stream";
}

// These routes keep working during maintenance or a forced update, and HandleHttp asks here before
// it refuses.
bool IsControlRoute(const std::string& name) { return name == "Log" || name == "Graph"; }

constexpr size_t kMaxFormParts = 64;

// Temporary files of saves that a kill interrupted.
void RemoveTemporaryStateFiles(const std::filesystem::path& state_file) {
  std::error_code error;
  std::string prefix = state_file.filename().string() + ".tmp.";
  // A bare file name has no parent path, so the current folder is searched. Errors go into the
  // error code and do not stop the start.
  std::filesystem::path folder = state_file.parent_path().empty() ? "." : state_file.parent_path();
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().filename().string().rfind(prefix, 0) == 0) {
      std::filesystem::remove(entry.path(), error);
    }
  }
}
// This is 67108864 bytes, counted over the whole body including the part that was kept.
constexpr size_t kMaxDroppedBodyBytes = 64u << 20;

}  // namespace

// A request fills one of the two: parts for a multipart form, text for another body.
struct Server::HttpBody {
  std::string text;
  std::vector<httplib::MultipartFormData> parts;
};

Server::Server(ServerOptions options)
    : options_(std::move(options)), catalogue_path_(kCataloguePath) {
  // sodium_init returns 1 when the library is already initialised, so only a negative result is a
  // failure.
  if (sodium_init() < 0) std::abort();
}

Server::~Server() { Stop(); }

// The order matters: the world is seeded, then replaced by the state file if there is one, then
// the saver starts, and the port opens last, so no request meets a half-made world. A second call
// while running returns true and changes nothing.
bool Server::Start(int port, std::string* error) {
  if (running_) return true;
  // Prices come from the catalogue the content folder serves, when there is one: the file its
  // index names, else the one at the fixed path.
  std::string index_error;
  std::optional<ContentIndex> index = ReadContentIndex(options_.content_dir, &index_error);
  // No index and no error text means the folder simply has none, and the fixed path is used. An
  // error text stops the start.
  if (!index && !index_error.empty()) {
    if (error) *error = index_error;
    return false;
  }
  catalogue_path_ = index ? index->catalogue_path : std::string(kCataloguePath);
  CatalogueItems catalogue;
  std::filesystem::path catalogue_file =
      index ? index->catalogue_file : options_.content_dir / kCatalogueFile;
  if (!options_.content_dir.empty() && (index || std::filesystem::exists(catalogue_file))) {
    if (!LoadCatalogueItems(catalogue_file, &catalogue, error)) return false;
    Log("priced " + std::to_string(catalogue.items.size()) + " items from the catalogue");
  }
  {
    std::lock_guard lock(world_.mutex());
    world_.Seed(options_.seed, NowUnix(), catalogue.items, catalogue.malls);
    // Comes after Seed, because without collections in the catalogue this builds them from the
    // world's items.
    SeedGamesCollections(world_, std::move(catalogue.collections));
    world_.SetToolItems(std::move(catalogue.tool_items));
    world_.SetNewPlayersSkipTutorial(options_.new_players_skip_tutorial);
  }
  // After a state file is read, so the demo's social player keeps its progress.
  auto add_social_demo = [this] {
    if (options_.social_demo_token.empty()) return;
    std::lock_guard lock(world_.mutex());
    const int64_t id = options_.social_demo_user;
    // A player loaded from the state file keeps its record; the token is added in both cases.
    if (!world_.FindUser(id)) {
      world_.CreatePlayer(id, "Social Player", NowUnix());
      world_.state().accounts[id].kind = "social";
    }
    world_.AddToken(id, options_.social_demo_token);
  };
  if (!options_.state_file.empty()) {
    RemoveTemporaryStateFiles(options_.state_file);
    if (std::filesystem::exists(options_.state_file)) {
      if (!LoadState(error)) return false;
    } else {
      // A first file at once, so that a failed save can always roll back to what is on disk.
      std::lock_guard lock(world_.mutex());
      // SaveLoop loads saved_text_ when a write fails, so it must hold a full world before the
      // saver starts.
      saved_text_ = world_.Save();
      std::string reason;
      if (!engine::WriteFileAtomic(options_.state_file, saved_text_, &reason)) {
        if (error) *error = "cannot save the world: " + reason;
        return false;
      }
    }
    saver_stop_ = false;
    saver_ = std::thread([this] { SaveLoop(); });
  }
  add_social_demo();
  http_ = std::make_unique<HttpServer>(options_.request_read_limit);
  // Eight is the lower bound: a setting of 4 gives 8 threads, a setting of 32 stays 32. A worker
  // is held while its request waits for a save.
  size_t workers = std::max<size_t>(options_.worker_threads, 8);
  http_->new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
  http_->set_payload_max_length(options_.max_body_bytes);
  http_->set_keep_alive_max_count(1000);
  // The library listens with a backlog of five; remember the socket to widen it after binding,
  // or 64 clients connecting at once overflow it.
  int listen_socket = -1;
  // The callback writes to a local variable of Start, so the binding has to take place within this
  // call.
  http_->set_socket_options([&listen_socket](socket_t socket) {
    httplib::default_socket_options(socket);
    int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);  // inherited by accepted ones
    listen_socket = socket;
  });
  // Framing that two parsers could read differently is refused before any body is read, and so
  // is a body on a GET.
  http_->set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
    auto lengths = request.headers.equal_range("Content-Length");
    bool chunked = request.has_header("Transfer-Encoding");
    bool lengthy = lengths.first != lengths.second;
    bool mixed = false;
    // Repeated lengths pass when they agree: "5" and "5" is accepted, "5" and "7" is refused. A
    // GET with a stated length of "0" counts as having no body.
    for (auto it = lengths.first; it != lengths.second; ++it) {
      mixed = mixed || it->second != lengths.first->second;
    }
    bool has_body = chunked || (lengthy && lengths.first->second != "0");
    if (mixed || (chunked && lengthy) || (request.method == "GET" && has_body)) {
      response.status = 400;
      response.set_content(R"({"message":"malformed request"})", "application/json");
      response.set_header("Connection", "close");
      HttpServer::CloseAfterAnswer();
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  http_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
    HttpServer::Answering(true);
    HandleHttp(&request, nullptr, &response);
    HttpServer::Answering(false);
  });
  // Bodies are read here rather than by the library, so that the limit holds for chunked and
  // compressed bodies too: what is over it, counted after inflating, is refused with 413.
  auto reading = [this](const httplib::Request& request, httplib::Response& response,
                        const httplib::ContentReader& reader) {
    HttpBody body;
    size_t total = 0;
    bool over = false;
    // Past the limit the rest is read and dropped, so the next request on the connection starts
    // where it should; a body that goes on far beyond it ends the connection.
    auto keep = [&](size_t length) {
      total += length;
      over = over || total > options_.max_body_bytes;
      return !over;
    };
    auto go_on = [&] { return total <= kMaxDroppedBodyBytes; };
    bool read = false;
    if (request.is_multipart_form_data()) {
      read = reader(
          [&](const httplib::MultipartFormData& part) {
            // A 65th part marks the body as too large. It is not stored, and its content is not
            // either, since keep then returns false; back() below therefore refers to the part
            // being read.
            if (body.parts.size() >= kMaxFormParts) over = true;
            if (!over) body.parts.push_back(part);
            return go_on();
          },
          [&](const char* data, size_t length) {
            if (keep(length)) body.parts.back().content.append(data, length);
            return go_on();
          });
    } else {
      read = reader([&](const char* data, size_t length) {
        if (keep(length)) body.text.append(data, length);
        return go_on();
      });
    }
    HttpServer::Answering(true);
    over = over || (!read && response.status == 413);  // a stated length over the limit
    // Nothing reaches HandleHttp from a body that was cut or broken off, so a handler does not see
    // part of a form.
    if (over || !read) {
      response.status = over ? 413 : 400;
      response.set_content(
          over ? R"({"message":"the body is too large"})" : R"({"message":"malformed request"})",
          "application/json");
      response.set_header("Connection", "close");
      HttpServer::CloseAfterAnswer();
      HttpServer::Answering(false);
      return;
    }
    HandleHttp(&request, &body, &response);
    HttpServer::Answering(false);
  };
  http_->Post(".*", reading);
  http_->Delete(".*", reading);
  // Port 0 lets the system choose a free port, and port_ then holds the real one.
  if (port == 0) {
    port_ = http_->bind_to_any_port(options_.host);
    if (port_ <= 0) {
      if (error) *error = "cannot listen on " + options_.host;
      http_.reset();
      return false;
    }
  } else {
    if (!http_->bind_to_port(options_.host, port)) {
      if (error) *error = "cannot listen on " + options_.host + ":" + std::to_string(port);
      http_.reset();
      return false;
    }
    port_ = port;
  }
  if (listen_socket >= 0) ::listen(listen_socket, 1024);
  running_ = true;
  thread_ = std::thread([this] { http_->listen_after_bind(); });
  // A stop before the accept loop runs would be lost, so wait for the loop.
  for (int i = 0; i < 5000 && !http_->is_running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  Log("listening on " + options_.host + ":" + std::to_string(port_));
  return true;
}

// The listener stops first while the saver still runs, so requests waiting in WaitUntilSaved get
// their outcome and the workers can be joined. Joining the saver before them could leave a worker
// waiting forever. A final save follows once both are gone.
void Server::Stop() {
  if (!running_) return;
  http_->stop();
  if (thread_.joinable()) thread_.join();  // every worker has ended, none waits for a save
  http_.reset();
  running_ = false;
  if (saver_.joinable()) {
    {
      // The flag is set under the mutex, so the saver cannot test it, miss the change and then
      // sleep through the notification.
      std::lock_guard lock(save_mutex_);
      saver_stop_ = true;
    }
    save_wanted_cv_.notify_all();
    saver_.join();
  }
  if (!options_.state_file.empty()) {
    std::string error;
    if (!SaveState(&error)) Log("saving the world failed: " + error);
  }
}

bool Server::LoadState(std::string* error) {
  std::string reason;
  auto text = engine::ReadFileToString(options_.state_file, &reason);
  if (!text) {
    if (error)
      *error = "cannot read the state file " + options_.state_file.string() + ": " + reason;
    return false;
  }
  std::lock_guard lock(world_.mutex());
  if (!world_.Load(*text, &reason)) {
    if (error) *error = options_.state_file.string() + ": " + reason;
    return false;
  }
  // Moved only after the world has accepted the text, so a later roll-back does not load a file
  // that was refused.
  saved_text_ = std::move(*text);
  return true;
}

// Holds save_mutex_ for the whole write and takes the world's lock inside it for the snapshot.
// SaveLoop does not hold both at once, so the two cannot block each other.
bool Server::SaveState(std::string* error) {
  if (options_.state_file.empty()) return true;
  std::lock_guard save_lock(save_mutex_);
  std::string text;
  {
    std::lock_guard lock(world_.mutex());
    text = world_.Save();
  }
  if (!engine::WriteFileAtomic(options_.state_file, text, error)) return false;
  saved_text_ = std::move(text);
  return true;
}

// One write serves many requests. If change 7 is wanted and the world has reached 9 when the
// snapshot is taken, that single file covers everything up to 9 and wakes all who wait for those
// numbers.
void Server::SaveLoop() {
  std::unique_lock lock(save_mutex_);
  uint64_t done = 0;  // changes up to this number are saved or rolled back
  for (;;) {
    // The condition is checked before sleeping, so a change announced during the last write is
    // picked up at once.
    save_wanted_cv_.wait(lock, [&] { return saver_stop_ || save_wanted_ > done; });
    // A stop with changes still wanted goes through another round first, and the loop ends when
    // none is left.
    if (save_wanted_ <= done) return;  // stopping, nothing waits
    // Released during the write, so that other requests can register their changes and Stop can
    // set its flag.
    lock.unlock();
    // Every change numbered so far is in this text: numbers are given after the change, with the
    // world locked.
    std::string text;
    uint64_t through = 0;
    {
      std::lock_guard world_lock(world_.mutex());
      text = world_.Save();
      through = world_.changes();
    }
    std::string error;
    bool saved = engine::WriteFileAtomic(options_.state_file, text, &error);
    if (!saved) {
      // Back to what the file holds: no change that was not saved stays.
      Log("saving the world failed, changes since the last save are undone: " + error);
      std::lock_guard world_lock(world_.mutex());
      std::string reason;
      world_.Load(saved_text_, &reason);
      // Read again because changes made between the snapshot and the roll-back are undone as well.
      // With a snapshot at 9 and change 10 arriving during the write, the failure is recorded
      // through 10.
      through = world_.changes();
    }
    lock.lock();
    if (saved) saved_text_ = std::move(text);
    done = through;
    save_outcomes_.push_back({through, saved});
    // Outcomes are added in rising order and the oldest leaves first, so the list stays at 1024
    // entries.
    if (save_outcomes_.size() > 1024) save_outcomes_.pop_front();
    save_done_cv_.notify_all();
  }
}

// Must be called without the world's lock, since the saver needs that lock to make progress.
// Without a state file, or with change 0, there is nothing to wait for and the answer is true.
bool Server::WaitUntilSaved(uint64_t change) {
  if (options_.state_file.empty() || change == 0) return true;
  std::unique_lock lock(save_mutex_);
  // Holds the highest number asked for; a smaller one is covered by the same save and needs no new
  // wake-up.
  if (change > save_wanted_) {
    save_wanted_ = change;
    save_wanted_cv_.notify_one();
  }
  // The first save or roll-back that covers the change decides.
  for (;;) {
    // Searched from the oldest: with the outcomes {9, saved} and {12, failed}, change 8 is saved
    // and change 10 is not.
    for (const SaveOutcome& outcome : save_outcomes_) {
      if (outcome.through >= change) return outcome.saved;
    }
    save_done_cv_.wait(lock);
  }
}

void Server::Log(std::string line) {
  if (options_.log_to_stderr) std::cerr << "quillora-server: " << line << "\n";
  std::lock_guard lock(control_mutex_);
  // The oldest 5000 lines are removed at once, so the cost of shifting the rest is not paid on
  // each new line.
  if (server_log_.size() > 10000)
    server_log_.erase(server_log_.begin(), server_log_.begin() + 5000);
  server_log_.push_back(std::move(line));
}

std::vector<std::string> Server::ServerLog() const {
  std::lock_guard lock(control_mutex_);
  return server_log_;
}

void Server::InjectFault(const std::string& route, Fault fault) {
  std::lock_guard lock(control_mutex_);
  faults_.emplace(route, std::move(fault));
}

void Server::ClearFaults() {
  std::lock_guard lock(control_mutex_);
  faults_.clear();
}

// A fault for the named route goes before one for "*". A count of 2 fires twice and then
// disappears, while a count of 0 stays until ClearFaults. The copy is made before the count
// changes, because the entry may be erased before the return.
std::optional<Fault> Server::TakeFault(const std::string& route) {
  std::lock_guard lock(control_mutex_);
  for (const std::string& key : {route, std::string("*")}) {
    auto it = faults_.find(key);
    if (it == faults_.end()) continue;
    Fault fault = it->second;
    if (it->second.times > 0 && --it->second.times == 0) faults_.erase(it);
    return fault;
  }
  return std::nullopt;
}

std::vector<std::string> Server::RemoteLog() const {
  std::lock_guard lock(control_mutex_);
  return remote_log_;
}
std::vector<AppRequest> Server::AppRequests() const {
  std::lock_guard lock(control_mutex_);
  return app_requests_;
}
std::vector<PurchaseReport> Server::Purchases() const {
  std::lock_guard lock(control_mutex_);
  return purchases_;
}
bool Server::AddRemoteLog(std::string entry) {
  if (entry.size() > kMaxRemoteLogEntryBytes) return false;
  std::lock_guard lock(control_mutex_);
  // A full list loses its older half, so the newest entries stay available.
  if (remote_log_.size() >= kMaxRemoteLogEntries) {
    remote_log_.erase(remote_log_.begin(), remote_log_.begin() + kMaxRemoteLogEntries / 2);
  }
  remote_log_.push_back(std::move(entry));
  return true;
}
void Server::AddAppRequest(AppRequest request) {
  std::lock_guard lock(control_mutex_);
  if (app_requests_.size() >= kMaxRemoteLogEntries) {
    app_requests_.erase(app_requests_.begin(), app_requests_.begin() + kMaxRemoteLogEntries / 2);
  }
  app_requests_.push_back(std::move(request));
}
void Server::AddPurchase(PurchaseReport report) {
  std::lock_guard lock(control_mutex_);
  purchases_.push_back(std::move(report));
}

void Server::SetClock(std::chrono::system_clock::time_point now) {
  std::lock_guard lock(control_mutex_);
  // From here on the clock stands still at this time until it is set or advanced again.
  manual_now_ = now;
}
void Server::AdvanceClock(std::chrono::system_clock::duration by) {
  std::lock_guard lock(control_mutex_);
  // The first advance without a set time starts from the system clock and also stops it: Now then
  // returns this stored value.
  manual_now_ = (manual_now_ ? *manual_now_ : std::chrono::system_clock::now()) + by;
}
std::chrono::system_clock::time_point Server::Now() const {
  std::lock_guard lock(control_mutex_);
  return manual_now_ ? *manual_now_ : std::chrono::system_clock::now();
}
int64_t Server::NowUnix() const {
  return std::chrono::duration_cast<std::chrono::seconds>(Now().time_since_epoch()).count();
}

std::string Server::RandomHex(size_t bytes) {
  std::vector<unsigned char> random(bytes);
  randombytes_buf(random.data(), random.size());
  // Two digits per byte plus one place for the zero byte that sodium_bin2hex writes, which
  // pop_back removes. Sixteen bytes give 32 digits.
  std::string hex(bytes * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), random.data(), random.size());
  hex.pop_back();
  return hex;
}

// The result carries its own salt and cost settings, so VerifyPassword needs no options and hashes
// made with either setting can be checked. An empty string means that hashing failed, usually for
// lack of memory.
std::string Server::HashPassword(std::string_view password) const {
  char hash[crypto_pwhash_STRBYTES];
  unsigned long long ops = options_.fast_password_hashing ? crypto_pwhash_OPSLIMIT_MIN
                                                          : crypto_pwhash_OPSLIMIT_INTERACTIVE;
  size_t memory = options_.fast_password_hashing ? crypto_pwhash_MEMLIMIT_MIN
                                                 : crypto_pwhash_MEMLIMIT_INTERACTIVE;
  if (crypto_pwhash_str(hash, password.data(), password.size(), ops, memory) != 0) return {};
  return hash;
}

bool Server::VerifyPassword(std::string_view hash, std::string_view password) {
  // An account without a hash accepts no password, which also covers the empty result of a failed
  // HashPassword.
  if (hash.empty()) return false;
  // The library expects a zero-terminated hash and a string_view does not promise one, hence the
  // copy.
  std::string terminated(hash);
  return crypto_pwhash_str_verify(terminated.c_str(), password.data(), password.size()) == 0;
}

std::string Server::SignReceipt(std::string_view key, std::string_view transaction_id,
                                std::string_view product_id) {
  // The purchase stand-in signs with the same function.
  return engine::identity::SignReceipt(key, transaction_id, product_id);
}

Server::Credentials Server::CreateGuest() {
  Credentials credentials;
  credentials.password = RandomHex(12);
  credentials.token = "mobileguest" + RandomHex(16);
  // Hashing is slow by design, so it is done before the world is locked and other requests can go
  // on.
  std::string hash = HashPassword(credentials.password);
  std::lock_guard lock(world_.mutex());
  WorldState& state = world_.state();
  // Taken under the lock, so two guests created at once get different ids. The plain password
  // leaves in the returned credentials, and the account keeps just the hash.
  credentials.user_id = state.next_guest_id++;
  credentials.email = "guest" + std::to_string(credentials.user_id) + "@guest.quillora";
  world_.CreatePlayer(credentials.user_id, "Guest " + std::to_string(credentials.user_id),
                      NowUnix());
  Account& account = state.accounts[credentials.user_id];
  account.user_id = credentials.user_id;
  account.kind = "guest";
  account.email = credentials.email;
  account.password_hash = hash;
  world_.AddToken(credentials.user_id, credentials.token);
  return credentials;
}

std::string Server::IssueSocialToken(int64_t user_id) {
  std::string token = "sn" + RandomHex(16);
  std::lock_guard lock(world_.mutex());
  // A known user keeps its name and account and merely gains another token.
  if (!world_.FindUser(user_id)) {
    world_.CreatePlayer(user_id, "Player " + std::to_string(user_id), NowUnix());
    world_.state().accounts[user_id].kind = "social";
  }
  world_.AddToken(user_id, token);
  return token;
}

// Matches the route, checks access and runs the handler under a single hold of the world's lock,
// so nothing can change between the check and the work. Routes that lock for themselves are
// checked under a short lock of their own, which is released before the handler runs.
Response Server::Dispatch(Request& request, const std::string& route_name_hint) {
  (void)route_name_hint;
  const Route* route = MatchRoute(request.method, request.segments, request.captures);
  if (!route) return NotFound();
  // Runs with the world locked; an answer when the request may not reach the handler.
  auto refuse = [&]() -> std::optional<Response> {
    // A request inside a batch keeps the token and acting user it came with, and its own query is
    // not consulted for them.
    if (!request.in_batch) {
      request.api_token = request.Query("api_token");
      request.acting_user = world_.UserForToken(request.api_token);
    }
    switch (route->access) {
      case Access::kPublic:
        break;
      case Access::kLoggedIn:
        if (request.acting_user == 0) return Unauthorized();
        break;
      case Access::kPlayer: {
        auto id = ParseId(request.captures["userId"]);
        if (!id) return BadRequest("the user id is not a number");
        // Ownership comes before existence: a token of user 8 on a path of user 7 gets the
        // unauthorized answer whether or not user 7 exists.
        if (request.acting_user == 0 || request.acting_user != *id) return Unauthorized();
        if (!world_.FindUser(*id)) return NotFound();
        break;
      }
      case Access::kTool: {
        const std::string& token = options_.tool_token;
        std::string given = request.Query("accessToken");
        // An empty configured token closes these routes. The lengths are compared first because
        // sodium_memcmp reads token.size() bytes from both sides, in a time that does not depend
        // on where they differ. A refusal looks like an unknown route.
        if (token.empty() || given.size() != token.size() ||
            sodium_memcmp(given.data(), token.data(), token.size()) != 0) {
          return NotFound();
        }
        break;
      }
      case Access::kGraph:
        // These routes take the token from a different query name, and the user found replaces the
        // one set above.
        request.acting_user = world_.UserForToken(request.Query("access_token"));
        if (request.acting_user == 0) return Unauthorized();
        break;
    }
    return std::nullopt;
  };
  if (route->takes_lock_itself) {
    {
      std::lock_guard lock(world_.mutex());
      if (auto refused = refuse()) return *refused;
    }
    return route->handler(*this, request);  // numbers its changes itself
  }
  std::lock_guard lock(world_.mutex());
  if (auto refused = refuse()) return *refused;
  Response response = route->handler(*this, request);
  // Numbered while the lock is still held; SaveLoop relies on this when it takes the number
  // together with the text.
  if (response.changed) response.change = world_.NoteChange();
  return response;
}

Response Server::ServeContent(const Request& request) {
  // Decoded segments are joined back into an address path, so none may carry a separator or a
  // query mark, and nothing may climb out of the folder. An empty segment is left to the layout: a
  // bundle address without a platform name has one.
  std::string address;
  for (const std::string& segment : request.segments) {
    // The length 5 is given explicitly because the set ends in a zero byte, at which a view made
    // from the plain literal would stop.
    if (segment == "." || segment == ".." ||
        segment.find_first_of(std::string_view("/\\?#\0", 5)) != std::string::npos) {
      return BadRequest("bad content path");
    }
    address += '/';
    address += segment;
  }
  if (request.segments.empty()) return NotFound();
  std::optional<std::filesystem::path> relative_file = content::ResolveContentPath(address);
  if (!relative_file) return BadRequest("bad content path");
  std::filesystem::path path = options_.content_dir / *relative_file;
  if (options_.content_dir.empty()) return NotFound();
  std::error_code error;
  // Both paths are resolved through symbolic links before they are compared, so a link that leads
  // out of the folder is refused too. A file beside the root gives a relative path that starts
  // with "..".
  auto root = std::filesystem::weakly_canonical(options_.content_dir, error);
  auto target = std::filesystem::weakly_canonical(path, error);
  if (error) return NotFound();
  auto relative = target.lexically_relative(root);
  if (relative.empty() || *relative.begin() == "..") return NotFound();
  if (!std::filesystem::is_regular_file(target, error)) return NotFound();
  auto bytes = engine::ReadFileToString(target);
  if (!bytes) return NotFound();
  Response response;
  response.body = std::move(*bytes);
  response.content_type = ContentType(target);
  return response;
}

// Takes a request from parsing to its written answer. A GET passes no body and gets an empty one.
// The stages run in a fixed order: parse, check the text, apply an injected fault, check
// maintenance, dispatch, log, wait for the save, answer.
void Server::HandleHttp(const void* http_request, const HttpBody* body, void* http_response) {
  const auto& http = *static_cast<const httplib::Request*>(http_request);
  auto& out = *static_cast<httplib::Response*>(http_response);
  static const HttpBody kNoBody;
  if (!body) body = &kNoBody;
  Request request;
  request.method = http.method;
  Response response;
  bool parsed = ParseTarget(http.target, request.segments, request.query);
  if (parsed && request.method != "GET") {
    std::string type = http.get_header_value("Content-Type");
    if (type.rfind("multipart/form-data", 0) == 0) {
      for (const auto& part : body->parts) {
        // A part without a file name is an ordinary form field. As with a query, the first of a
        // repeated field name is kept.
        if (part.filename.empty()) {
          request.form.emplace(part.name, part.content);
        } else {
          request.files.emplace(part.name, part.content);
        }
      }
    } else if (!ParseForm(body->text, request.form)) {
      parsed = false;
    }
  }
  std::string route_name = "content";
  std::string path_for_log = parsed ? PathForLog(request.segments) : "(malformed)";
  if (!parsed) {
    response = BadRequest("malformed request");
  } else if (!RequestIsUtf8(request)) {
    response = BadRequest("the request is not UTF-8 text");
  } else if (!request.segments.empty() &&
             (request.segments[0] == "api" || request.segments[0] == "v15.0" ||
              request.segments[0] == "privacy")) {
    std::map<std::string, std::string> captures;
    const Route* route = MatchRoute(request.method, request.segments, captures);
    route_name = route ? route->name : "unknown";
    // Each matched request uses up one count of the fault, even while maintenance is on.
    std::optional<Fault> fault = route ? TakeFault(route->name) : std::nullopt;
    if (fault && fault->kind == Fault::Kind::kDelay) {
      std::this_thread::sleep_for(fault->delay);
      // A delay is cleared after the sleep, so the request goes on to its normal answer. No lock
      // is held while sleeping.
      fault.reset();
    }
    if (fault) {
      switch (fault->kind) {
        case Fault::Kind::kDropConnection:
          response.drop = true;
          break;
        case Fault::Kind::kStatus:
          response.status = fault->status;
          response.body = "{}";
          break;
        case Fault::Kind::kInBandCode:
          response = InBand(fault->code, "injected");
          break;
        case Fault::Kind::kBody:
          response.body = fault->body;
          break;
        case Fault::Kind::kDelay:
          break;
      }
    } else if (route && !IsControlRoute(route->name) && (maintenance_ || force_update_)) {
      response = maintenance_ ? InBand(ErrorCode::Maintenance, "The game is under maintenance")
                              : InBand(ErrorCode::ForceClientUpdate, "Please update the game");
    } else {
      // An exception ends this request alone: unwinding releases the world's lock, and the client
      // gets status 500.
      try {
        response = Dispatch(request);
      } catch (const std::exception& e) {
        Log(std::string("handler failed: ") + e.what());
        response.status = 500;
        response.body = "{}";
      }
    }
  } else if (request.method == "GET") {
    response = ServeContent(request);
  } else {
    response = NotFound();
  }
  // Never the query (it holds the player's token), nor the key of a privacy page.
  if (route_name == "PrivacyPage") path_for_log = "/privacy/...";
  // Written before the wait for the save, so a request whose save fails is logged with its
  // handler's status. A dropped connection is logged as 0.
  Log(request.method + " " + path_for_log + " " + route_name + " " +
      std::to_string(response.drop ? 0 : response.status));
  // Dispatch has released the world's lock by now, which the saver needs. The handler's answer is
  // thrown away on failure, because it describes a change that has been undone.
  if (response.changed && !WaitUntilSaved(response.change)) {
    response = Response{};
    response.status = 500;
    response.body = JsonObject({{"message", JsonString("the change could not be saved")}});
  }
  if (response.drop) {
    // Announces 64 bytes and then supplies none, so the client sees a connection that breaks off
    // in the middle of an answer.
    out.set_content_provider(64, "application/json",
                             [](size_t, size_t, httplib::DataSink&) { return false; });
    return;
  }
  out.status = response.status;
  out.set_content(response.body, response.content_type);
}

}  // namespace server
