// Relations and social-network records.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "game/model/json.h"
#include "game/model/shared.h"

namespace game::model {

// A relation of the player.
struct JsonFriend {
  std::string id;  // the other player's user id, decimal
  std::string name;
  std::string type;  // "Neighbor", "Friend", "Request" or "Add"
  bool IsNew = false;

  // IsNew is listed with the others, so it belongs to the wire form and is not just a client-side
  // mark.
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("id", &JsonFriend::id), Member("name", &JsonFriend::name),
                      Member("type", &JsonFriend::type), Member("IsNew", &JsonFriend::IsNew)};
  }
};

// The outer object of a relation answer; the relations are an array under "data". The list starts
// empty, but its elements are pointers and can be null.
struct JsonFriendData {
  Shared<List<Shared<JsonFriend>>> data = std::make_shared<List<Shared<JsonFriend>>>();
  static constexpr auto JsonMembers() {
    return std::tuple{engine::json::Member("data", &JsonFriendData::data)};
  }
};

struct FbUserPicture {
  int32_t width = 0;
  int32_t height = 0;
  std::string url;
  bool is_silhouette = false;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("width", &FbUserPicture::width),
                      Member("height", &FbUserPicture::height), Member("url", &FbUserPicture::url),
                      Member("is_silhouette", &FbUserPicture::is_silhouette)};
  }
};

// An extra layer in the social graph's form: a user's picture address is at picture.data.url. Both
// picture and data start null, so each step needs its own check.
struct FbUserPictureData {
  Shared<FbUserPicture> data;
  static constexpr auto JsonMembers() {
    return std::tuple{engine::json::Member("data", &FbUserPictureData::data)};
  }
};

struct FbUser {
  int64_t id = 0;  // the social graph sends it as a number or as decimal text
  bool installed = false;
  std::string name;
  std::string first_name;
  Shared<FbUserPictureData> picture;

  // Decodes one user with the strict reader; throws engine::json::JsonError on a bad text.
  static Shared<FbUser> CreateFromJson(std::string_view text);

  static constexpr auto JsonMembers() {
    using engine::json::Member;
    using engine::json::MemberWith;
    using engine::json::NumberOrDecimalText;
    // Only id goes through the special reader: 42 and "42" both give the number 42. The other
    // members must have the JSON type of their field.
    return std::tuple{MemberWith<NumberOrDecimalText<int64_t>>("id", &FbUser::id),
                      Member("installed", &FbUser::installed), Member("name", &FbUser::name),
                      Member("first_name", &FbUser::first_name),
                      Member("picture", &FbUser::picture)};
  }
};

// Wraps a list of users under "data"; each element follows the FbUser rules, including the two
// forms of id.
struct FbUserFriendsData {
  Shared<List<Shared<FbUser>>> data = std::make_shared<List<Shared<FbUser>>>();
  static constexpr auto JsonMembers() {
    return std::tuple{engine::json::Member("data", &FbUserFriendsData::data)};
  }
};

// Carries one text, which this record neither parses nor checks.
struct JsonFbAppInvite {
  std::string data;
  static constexpr auto JsonMembers() {
    return std::tuple{engine::json::Member("data", &JsonFbAppInvite::data)};
  }
};

struct JsonFbAppRequest {
  std::string message;
  // Starts as an empty list, as does excludeIds, so ids can be added without creating a list
  // first.
  Shared<List<std::string>> to = std::make_shared<List<std::string>>();
  std::string filterName;
  Shared<List<std::string>> excludeIds = std::make_shared<List<std::string>>();
  // Optional so that "no limit given" stays distinct from a limit of 0; test it before reading the
  // value.
  std::optional<int32_t> maxRecipients;
  std::string data;
  std::string title;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("message", &JsonFbAppRequest::message),
                      Member("to", &JsonFbAppRequest::to),
                      Member("filterName", &JsonFbAppRequest::filterName),
                      Member("excludeIds", &JsonFbAppRequest::excludeIds),
                      Member("maxRecipients", &JsonFbAppRequest::maxRecipients),
                      Member("data", &JsonFbAppRequest::data),
                      Member("title", &JsonFbAppRequest::title)};
  }
};

// What a token check reports. The app and user ids are text here, while FbUser::id is a number, so
// matching a token to a user needs a conversion.
struct FbTokenDebugData {
  std::string app_id;
  std::string type;
  std::string application;
  std::string user_id;
  int32_t data_access_expires_at = 0;
  int32_t expires_at = 0;
  // Starts false, so a record that was never filled does not count as a valid token.
  bool is_valid = false;
  Shared<List<std::string>> scopes = std::make_shared<List<std::string>>();
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    using T = FbTokenDebugData;
    return std::tuple{Member("app_id", &T::app_id),
                      Member("type", &T::type),
                      Member("application", &T::application),
                      Member("user_id", &T::user_id),
                      Member("data_access_expires_at", &T::data_access_expires_at),
                      Member("expires_at", &T::expires_at),
                      Member("is_valid", &T::is_valid),
                      Member("scopes", &T::scopes)};
  }
};

// The outer object of a token check. Its data is null until set, so test the pointer before
// reading is_valid.
struct FbTokenDebug {
  Shared<FbTokenDebugData> data;
  static constexpr auto JsonMembers() {
    return std::tuple{engine::json::Member("data", &FbTokenDebug::data)};
  }
};

// The category is preset, so a sender only fills in showId: with "12" the record stands for
// {"qlrefcat": "fashionShow", "showId": "12"}. When decoding, compare qlrefcat with the expected
// text, bearing in mind that an untouched record already matches.
struct FashionShowAppRequestData {
  std::string qlrefcat = "fashionShow";
  std::string showId;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("qlrefcat", &FashionShowAppRequestData::qlrefcat),
                      Member("showId", &FashionShowAppRequestData::showId)};
  }
};

}  // namespace game::model

// These five types are the ones compiled in json_instances_social.cpp; a type added to one list
// must be added to the other.
QUILLORA_JSON_EXTERN(game::model::JsonFriendData);
QUILLORA_JSON_EXTERN(game::model::FbUser);
QUILLORA_JSON_EXTERN(game::model::FbUserFriendsData);
QUILLORA_JSON_EXTERN(game::model::JsonFbAppRequest);
QUILLORA_JSON_EXTERN(game::model::FashionShowAppRequestData);
