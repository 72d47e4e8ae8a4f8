// The closet's item-asset tool: an item with its assets straight from the server, and new offsets.
#include <charconv>
#include <exception>
#include <string>
#include <utility>

#include "game/net/net.h"
#include "game/net/settings.h"

namespace game::net {
namespace {

// The tool's own token from the configuration, never the player's.
UrlParameters ToolParameters(std::initializer_list<UrlParameters::Entry> own) {
  UrlParameters parameters(own);
  parameters.Set("apiToken", Settings::Config().item_tool_access_token);
  return parameters;
}

// The shortest decimal text that reads back as the same float.
std::string FloatText(float value) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, result.ptr);
}

}  // namespace

engine::Routine Net::GetItemAssetsInfoWithoutCatalogue(
    int32_t item_id, std::function<void(std::shared_ptr<model::JsonItem>)> success,
    std::function<void(std::string)> failure) {
  RequestFrame frame("GetItemAssetsInfoWithoutCatalogue", FailureVariant::kUnexamined);
  std::string url = UrlManager::Instance().GetApiUrl(
      UrlManager::ItemWithAssets, ToolParameters({{"itemId", std::to_string(item_id)}}));
  co_await frame.Run(engine::HttpRequest::Get(std::move(url)), [&](const std::string& body) {
    std::string message;
    bool failed = false;
    // Only an answer with status 200 is an item; an error page is not read as one.
    if (!frame.succeeded()) {
      if (failure) failure("the item could not be fetched");
      return;
    }
    try {
      auto item = ReadStrict<model::JsonItem>(body);
      if (success) success(item);
    } catch (const std::exception& e) {
      failed = true;
      message = e.what();
    }
    if (failed && failure) failure(message);
  });
}

engine::Routine Net::UpdateItemOffsets(int32_t item_id, int32_t item_asset_id, float x_value,
                                       float y_value, std::function<void()> callback) {
  return UpdateItemOffsetsReported(item_id, item_asset_id, x_value, y_value,
                                   [callback = std::move(callback)](bool) {
                                     if (callback) callback();
                                   });
}

engine::Routine Net::UpdateItemOffsetsReported(int32_t item_id, int32_t item_asset_id,
                                               float x_value, float y_value,
                                               std::function<void(bool saved)> callback) {
  RequestFrame frame("UpdateItemOffsets", FailureVariant::kUnexamined);
  std::string url = UrlManager::Instance().GetApiUrl(
      UrlManager::UpdateItemAsset, ToolParameters({{"itemId", std::to_string(item_id)},
                                                   {"assetId", std::to_string(item_asset_id)}}));
  engine::HttpForm form;
  form.AddField("x_pos", FloatText(x_value));
  form.AddField("y_pos", FloatText(y_value));
  co_await frame.Run(engine::HttpRequest::PostForm(std::move(url), form), [&](const std::string&) {
    if (callback) callback(frame.succeeded());
  });
}

}  // namespace game::net
