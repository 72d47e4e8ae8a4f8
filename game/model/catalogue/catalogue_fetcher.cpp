/*
 * Serves catalogue downloads from a table of prepared answers, logging each requested URL; an
 * unknown one gets a 404 error after one poll.
 */
#include "game/model/catalogue/catalogue_fetcher.h"

namespace game::model {
namespace {

class FakeDownload : public CatalogueDownload {
 public:
  explicit FakeDownload(FakeCatalogueFetcher::Answer answer) : answer_(std::move(answer)) {}
  // Asking is what advances the download: with polls_until_done at 3, the first two calls return
  // false and the third true.
  bool is_done() const override { return ++polls_ >= answer_.polls_until_done; }
  bool is_error() const override { return !answer_.error.empty(); }
  std::string error() const override { return answer_.error; }
  std::span<const uint8_t> body() const override { return answer_.body; }

 private:
  FakeCatalogueFetcher::Answer answer_;
  mutable int polls_ = 0;
};

}  // namespace

std::unique_ptr<CatalogueDownload> FakeCatalogueFetcher::Get(const std::string& url) {
  requests_.push_back(url);
  auto it = answers_.find(url);
  if (it == answers_.end()) {
    return std::make_unique<FakeDownload>(Answer{{}, "HTTP/1.1 404 Not Found", 1});
  }
  return std::make_unique<FakeDownload>(it->second);
}

}  // namespace game::model
