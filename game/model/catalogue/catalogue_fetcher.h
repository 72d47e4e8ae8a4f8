// The download seam of the catalogue store: one HTTP GET, polled once per frame. The engine's
// HTTP request plugs in behind it; tests use the scripted fake below.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace game::model {

class CatalogueDownload {
 public:
  virtual ~CatalogueDownload() = default;
  virtual bool is_done() const = 0;
  // Once done: a connection error or an HTTP status of 400 and above.
  virtual bool is_error() const = 0;
  virtual std::string error() const = 0;
  virtual std::span<const uint8_t> body() const = 0;
};

class CatalogueFetcher {
 public:
  virtual ~CatalogueFetcher() = default;
  // Starts a GET of url. Dropping the download cancels it.
  virtual std::unique_ptr<CatalogueDownload> Get(const std::string& url) = 0;
};

// Answers from a script: each address gets a body or an error after a number of polls.
class FakeCatalogueFetcher : public CatalogueFetcher {
 public:
  struct Answer {
    std::vector<uint8_t> body;
    std::string error;  // non-empty: the request fails with this text
    int polls_until_done = 1;
  };

  void SetAnswer(const std::string& url, Answer answer) { answers_[url] = std::move(answer); }
  void SetBody(const std::string& url, std::vector<uint8_t> body) {
    SetAnswer(url, Answer{std::move(body), {}, 1});
  }
  void SetError(const std::string& url, std::string error) {
    SetAnswer(url, Answer{{}, std::move(error), 1});
  }

  std::unique_ptr<CatalogueDownload> Get(const std::string& url) override;

  // Every address asked for, in order.
  const std::vector<std::string>& requests() const { return requests_; }

 private:
  std::map<std::string, Answer> answers_;
  std::vector<std::string> requests_;
};

}  // namespace game::model
