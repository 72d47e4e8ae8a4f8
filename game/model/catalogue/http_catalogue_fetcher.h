// The catalogue download over the engine's HTTP request (the current HttpClient's transport, or
// the one given). Header-only, so the catalogue store itself does not depend on the HTTP module.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "engine/http/http_request.h"
#include "game/model/catalogue/catalogue_fetcher.h"

namespace game::model {

class HttpCatalogueDownload : public CatalogueDownload {
 public:
  HttpCatalogueDownload(std::string url, std::shared_ptr<engine::HttpTransport> transport)
      : request_(engine::HttpRequest::Get(std::move(url))) {
    if (transport) request_.SetTransport(std::move(transport));
    // The awaiter is not needed: the store polls is_done once per frame.
    (void)request_.Send();
  }
  bool is_done() const override { return request_.is_done(); }
  bool is_error() const override { return request_.is_transport_failure(); }
  std::string error() const override { return request_.error(); }
  std::span<const uint8_t> body() const override {
    const std::string& body = request_.body();
    return {reinterpret_cast<const uint8_t*>(body.data()), body.size()};
  }

 private:
  engine::HttpRequest request_;
};

class HttpCatalogueFetcher : public CatalogueFetcher {
 public:
  explicit HttpCatalogueFetcher(std::shared_ptr<engine::HttpTransport> transport = nullptr)
      : transport_(std::move(transport)) {}
  std::unique_ptr<CatalogueDownload> Get(const std::string& url) override {
    return std::make_unique<HttpCatalogueDownload>(url, transport_);
  }

 private:
  std::shared_ptr<engine::HttpTransport> transport_;
};

}  // namespace game::model
