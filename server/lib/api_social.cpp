// Gifts, neighbours, the social-network stand-in, friend look-ups, photos and look books.
#include <stb_image_write.h>

#include <algorithm>

#include "game/model/json.h"
#include "game/model/json_social.h"
#include "server/lib/game_config.h"
#include "server/lib/handlers.h"
#include "server/lib/seed_social.h"

namespace server::handlers {

namespace {

// A gift request with more recipients than this is refused as a whole, before anyone receives
// anything.
constexpr size_t kMaxInvitees = 100;
// 2 shifted left by 20 bits is 2097152 bytes. A photo of exactly that size still passes.
constexpr size_t kMaxPhotoBytes = 2u << 20;
constexpr size_t kMaxMessage = 500;

// The id in the path must parse and name an existing user, since both results are dereferenced
// here. Use this only on routes where that has been settled before the handler runs.
model::User& PathUser(Server& s, Request& r) {
  return *s.world().FindUser(*ParseId(r.captures["userId"]));
}

// Today's free-gift recipients, emptied when the day changes.
model::List<std::string>& GiftsToday(Server& s, model::User& user) {
  // The list is stored on the user and its day on the player state, so the two are compared on
  // each access. Go through this function rather than reading the list directly, or yesterday's
  // recipients would still block a gift.
  PlayerState& player = s.world().Player(user.Info->user_id);
  std::string today = DayOf(s.NowUnix());
  if (player.gift_day != today) {
    player.gift_day = today;
    user.UsersReceivedFreeGiftsToday->clear();
  }
  return *user.UsersReceivedFreeGiftsToday;
}

std::string StringIds(const std::vector<std::string>& ids) {
  std::vector<std::string> raw;
  for (const auto& id : ids) raw.push_back(JsonString(id));
  return JsonArray(raw);
}

// Relation ids are stored as text, hence the conversion. The pointer leads into the user's own
// list and must not be used after DropRelation has removed that relation.
model::JsonFriend* RelationTo(model::User& user, int64_t other) {
  for (auto& relation : *user.friends) {
    if (relation && relation->id == std::to_string(other)) return relation.get();
  }
  return nullptr;
}

// Also clears out null elements while it is there. Only this user's side changes, so ending a
// relation for both takes a second call with the roles swapped.
void DropRelation(model::User& user, int64_t other) {
  auto& list = *user.friends;
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const auto& r) { return !r || r->id == std::to_string(other); }),
             list.end());
}

// A pending "Request" does not count as related. Only the list of the given user is read, so a
// caller for whom either side will do has to ask twice.
bool AreRelated(model::User& user, int64_t other) {
  model::JsonFriend* relation = RelationTo(user, other);
  return relation && (relation->type == "Neighbor" || relation->type == "Friend");
}

// Handles one gift when an id is given and the whole list when it is not. Accepting hands the item
// over first and then removes the gift; ignoring just removes it. An empty list is a success for
// the whole-list form, while a given id that matches nothing is an error.
Response GiftAction(Server& s, Request& r, std::optional<int64_t> only) {
  model::User& user = PathUser(s, r);
  std::string action = r.Form("action");
  if (action != "accept" && action != "ignore") return BadRequest("unknown action");
  auto& gifts = *user.ReceivedGifts;
  bool found = false;
  for (auto it = gifts.begin(); it != gifts.end();) {
    if (!*it || (only && (*it)->Id != *only)) {
      ++it;
      continue;
    }
    found = true;
    if (action == "accept") {
      // A gift whose item is no longer known gives nothing but is still removed, as is a garment
      // the player already owns, for which GiveItem adds no second copy.
      if (const ItemInfo* item = s.world().FindItem((*it)->ItemId)) GiveItem(user, *item);
    }
    // Erasing invalidates the iterator, so the loop goes on from the one that erase returns and
    // steps forward itself only when it keeps a gift.
    it = gifts.erase(it);
  }
  if (only && !found) return BadRequest("no such gift");
  return Changed();
}

// The write callback for stb_image_write. ProfilePicture passes its string as the context, and the
// explicit size matters because PNG data contains zero bytes.
void AppendPng(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                             static_cast<size_t>(size));
}

// A small picture whose colours come from the user id.
std::string ProfilePicture(int64_t user_id) {
  constexpr int kSize = 50;
  std::vector<unsigned char> pixels(kSize * kSize * 4);
  // The unsigned multiplication wraps by definition, so the same id always gives the same colours.
  // For id 1 the three bytes taken below are 0x7C, 0x4A and 0x7F: a background of 124, 74, 127 and
  // a disc of 131, 181, 128.
  uint64_t h = static_cast<uint64_t>(user_id) * 0x9E3779B97F4A7C15ull;
  unsigned char r = static_cast<unsigned char>(h >> 8), g = static_cast<unsigned char>(h >> 16),
                b = static_cast<unsigned char>(h >> 24);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      unsigned char* p = &pixels[static_cast<size_t>((y * kSize + x) * 4)];
      int dx = x - kSize / 2, dy = y - kSize / 2;
      // Integer division makes the radius 16, so a pixel belongs to the disc when its squared
      // distance from the centre is below 256. The disc takes the inverse of the background
      // colour.
      bool head = dx * dx + dy * dy < (kSize / 3) * (kSize / 3);
      p[0] = head ? 255 - r : r;
      p[1] = head ? 255 - g : g;
      p[2] = head ? 255 - b : b;
      p[3] = 255;
    }
  }
  std::string png;
  stbi_write_png_to_func(AppendPng, &png, kSize, kSize, 4, pixels.data(), kSize * 4);
  return png;
}

// Null when the id names no user; callers skip such a friend or answer not found.
model::Shared<model::FbUser> GraphUser(Server& s, int64_t id) {
  model::User* user = s.world().FindUser(id);
  if (!user) return nullptr;
  auto fb = std::make_shared<model::FbUser>();
  fb->id = id;
  fb->installed = true;
  fb->name = user->Info->user_name;
  // Without a space, find returns npos and substr then gives the whole name: "Ann Lee" becomes
  // "Ann", and "Ann" stays as it is.
  fb->first_name = fb->name.substr(0, fb->name.find(' '));
  fb->picture = std::make_shared<model::FbUserPictureData>();
  fb->picture->data = std::make_shared<model::FbUserPicture>();
  fb->picture->data->width = 50;
  fb->picture->data->height = 50;
  // A public address, as the network's picture servers give: no token in it.
  fb->picture->data->url = "http://127.0.0.1:" + std::to_string(s.port()) + "/v15.0/pictures/" +
                           std::to_string(id) + ".png";
  return fb;
}

// Both user ids go out as text. The owner is the player whose book holds the look, and the author
// the one who sent it.
model::Shared<model::JsonLookBook> LookJson(const LookBookEntry& entry) {
  auto look = std::make_shared<model::JsonLookBook>();
  look->lookBookId = entry.id;
  look->userId = std::to_string(entry.owner);
  look->otherUserId = std::to_string(entry.author);
  look->message = entry.message;
  look->createDate = entry.create_date;
  look->avatar = entry.avatar;
  return look;
}

}  // namespace

Response SendFreeGift(Server& s, Request& r) {
  model::User& user = PathUser(s, r);
  auto item = ParseId(r.captures["itemId"]);
  auto invitees = ParseIdList(r.Form("invitees"));
  // The item is settled before any recipient is looked at. Bad recipients are merely skipped later
  // on, but a bad item fails the whole request.
  if (!item || !s.world().FindItem(*item)) return BadRequest("unknown item");
  if (r.Form("giftType") != "FR" || !invitees || invitees->size() > kMaxInvitees) {
    return BadRequest("bad gift");
  }
  // Free gifts cost nothing, so only the configuration's gifts may be sent.
  FreeGiftLists free_gifts = FreeGifts(s.world());
  auto offered = [&](const std::vector<int32_t>& gifts) {
    return std::find(gifts.begin(), gifts.end(), *item) != gifts.end();
  };
  // The item has to be in one of the two lists. They hold 32-bit ids, so a match here also means
  // that the narrowing of the item id further down loses nothing.
  if (!offered(free_gifts.current) && !offered(free_gifts.back)) {
    return BadRequest("not a free gift");
  }
  auto& today = GiftsToday(s, user);
  for (int64_t id : *invitees) {
    std::string text = std::to_string(id);
    model::User* friend_user = s.world().FindUser(id);
    // Relations only: either side lists the other as a neighbour or a friend.
    if (!friend_user || id == user.Info->user_id ||
        !(AreRelated(user, id) || AreRelated(*friend_user, user.Info->user_id)) ||
        std::find(today.begin(), today.end(), text) != today.end()) {
      // Unknown users, the sender, strangers and those already served today are passed over
      // without an error, and the rest of the list still gets its gifts.
      continue;
    }
    auto gift = std::make_shared<model::ReceivedGift>();
    gift->Id = s.world().state().next_gift_id++;
    gift->SenderId = user.Info->user_id;
    gift->ItemId = static_cast<int32_t>(*item);
    friend_user->ReceivedGifts->push_back(gift);
    // Recorded inside the loop, so an id given twice in one request is caught by the search on its
    // second turn and brings one gift, not two.
    today.push_back(text);
  }
  // The reply lists everyone served today, including recipients of earlier requests.
  return Changed(JsonObject({{"success", "true"}, {"data", StringIds(today)}}));
}

Response FreeGiftFriends(Server& s, Request& r) {
  model::User& user = PathUser(s, r);
  return Ok(JsonObject({{"success", "true"}, {"data", StringIds(GiftsToday(s, user))}}));
}

Response ActionGifts(Server& s, Request& r) { return GiftAction(s, r, std::nullopt); }

Response ActionGift(Server& s, Request& r) {
  auto id = ParseId(r.captures["giftId"]);
  if (!id) return BadRequest("the gift id is not a number");
  return GiftAction(s, r, *id);
}

// Answers a request or ends a relation, with the path user as the one who acts. The other user
// must exist and be on this user's list, whatever the action. Accepting or declining something
// that is not a pending request ends up in the unknown action reply.
Response ActionRelations(Server& s, Request& r) {
  model::User& user = PathUser(s, r);
  auto other_id = ParseId(r.captures["friendId"]);
  if (!other_id) return BadRequest("the friend id is not a number");
  model::User* other = s.world().FindUser(*other_id);
  model::JsonFriend* relation = RelationTo(user, *other_id);
  if (!other || !relation) return BadRequest("no such relation");
  std::string action = r.Form("action");
  if (action == "accept" && relation->type == "Request") {
    relation->type = "Neighbor";
    // Accepting has to leave both sides as neighbours. An entry already on the other side is
    // changed in place, since adding one would list the same person twice; without one, a new
    // entry is made from this user's id and name.
    if (model::JsonFriend* back = RelationTo(*other, user.Info->user_id)) {
      back->type = "Neighbor";
    } else {
      auto mine = std::make_shared<model::JsonFriend>();
      mine->id = std::to_string(user.Info->user_id);
      mine->name = user.Info->user_name;
      mine->type = "Neighbor";
      other->friends->push_back(mine);
    }
  } else if (action == "decline" && relation->type == "Request") {
    // Declining touches only the list of the user who was asked, whereas deleting below clears
    // both sides.
    DropRelation(user, *other_id);
  } else if (action == "delete") {
    DropRelation(user, *other_id);
    DropRelation(*other, user.Info->user_id);
  } else {
    return BadRequest("unknown action");
  }
  return Changed();
}

Response GraphApi(Server& s, Request& r) {
  // /v15.0/me/friends, /v15.0/{id|me}, /v15.0/{id|me}/picture
  const auto& parts = r.segments;
  int64_t me = r.acting_user;
  // Turns "me" into the acting user and parses anything else as an id, so both forms of the path
  // share the code below.
  auto who = [&](const std::string& text) -> std::optional<int64_t> {
    return text == "me" ? std::optional<int64_t>(me) : ParseId(text);
  };
  if (parts.size() == 3 && parts[1] == "me" && parts[2] == "friends") {
    model::FbUserFriendsData friends;
    for (const auto& relation : *s.world().FindUser(me)->friends) {
      auto id = relation ? ParseId(relation->id) : std::nullopt;
      if (!id || IsGuestId(*id)) continue;
      // Relations to users who no longer exist give null and are left out of the reply.
      if (auto fb = GraphUser(s, *id)) friends.data->push_back(fb);
    }
    return Ok(game::model::ToJson(friends));
  }
  if (parts.size() == 2 || (parts.size() == 3 && parts[2] == "picture")) {
    auto id = who(parts[1]);
    if (!id) return BadRequest("bad id");
    auto fb = GraphUser(s, *id);
    if (!fb) return NotFound();
    // Two segments ask for the profile and three for the picture. The look-up above serves both,
    // so an unknown user has no picture either.
    if (parts.size() == 2) return Ok(game::model::ToJson(*fb));
    Response picture = Ok(ProfilePicture(*id));
    picture.content_type = "image/png";
    return picture;
  }
  return NotFound();
}

Response GraphPicture(Server& s, Request& r) {
  std::string name = r.captures["picture"];
  // Five characters is the shortest valid name, one digit and the extension, as in "7.png".
  // Testing the length first also keeps the subtraction from wrapping on a shorter name.
  if (name.size() < 5 || name.substr(name.size() - 4) != ".png") return NotFound();
  auto id = ParseId(name.substr(0, name.size() - 4));
  if (!id || !s.world().FindUser(*id)) return NotFound();
  Response picture = Ok(ProfilePicture(*id));
  picture.content_type = "image/png";
  return picture;
}

Response AppRequest(Server& s, Request& r) {
  std::string ids = r.Form("ids");
  if (ids.empty() || ids.size() > 2000 || r.Form("message").size() > kMaxMessage) {
    return BadRequest("ids are needed");
  }
  // The request is kept as one form-style line, in the order data, message, ids, together with the
  // sender and the raw id list.
  std::string form = "data=" + r.Form("data") + "&message=" + r.Form("message") + "&ids=" + ids;
  s.AddAppRequest({r.acting_user, ids, form});
  return Ok();
}

Response FriendsWithItem(Server& s, Request& r) {
  model::User& user = PathUser(s, r);
  auto item = ParseId(r.Query("itemId"));
  if (!item) return BadRequest("itemId must be a number");
  std::vector<std::string> owners;
  for (const auto& relation : *user.friends) {
    auto id = relation ? ParseId(relation->id) : std::nullopt;
    model::User* other = id ? s.world().FindUser(*id) : nullptr;
    if (!other) continue;
    const auto& closet = *other->Wardrobe->Closet;
    // The closet holds 32-bit ids and the parsed one has 64 bits. The comparison widens the
    // closet's value, so an id beyond the 32-bit range simply matches nothing.
    if (std::find(closet.begin(), closet.end(), *item) != closet.end())
      owners.push_back(relation->id);
  }
  return Ok(JsonObject({{"success", "true"}, {"data", StringIds(owners)}}));
}

Response GiveItemFromCloset(Server& s, Request& r) {
  model::User& user = PathUser(s, r);
  auto friend_id = ParseId(r.captures["friendId"]);
  auto item = ParseId(r.Query("itemId"));
  if (!friend_id || !item) return BadRequest("bad friend or item");
  model::User* other = s.world().FindUser(*friend_id);
  // Unlike a free gift, this needs the relation on the giver's own list; an entry on the friend's
  // side alone is not enough.
  if (!other || !AreRelated(user, *friend_id)) return BadRequest("not a friend");
  auto& closet = *user.Wardrobe->Closet;
  auto it = std::find(closet.begin(), closet.end(), *item);
  if (it == closet.end()) return BadRequest("not in the closet");
  auto& theirs = *other->Wardrobe->Closet;
  // Checked before anything moves, so a refusal leaves the item with the giver and a closet never
  // gets a second copy this way.
  if (std::find(theirs.begin(), theirs.end(), *item) != theirs.end()) {
    return BadRequest("the friend owns it already");
  }
  closet.erase(it);
  // The item was found among the giver's 32-bit ids, so the cast cannot change its value.
  theirs.push_back(static_cast<int32_t>(*item));
  auto& worn = *user.Avatar->Items;
  // The giver's avatar must not go on wearing something that has left the closet.
  worn.erase(std::remove(worn.begin(), worn.end(), *item), worn.end());
  return Changed(JsonObject({{"success", "true"}, {"data", JsonNumbers(closet)}}));
}

Response UploadPhoto(Server& s, Request& r) {
  auto photo = r.files.find("photo");
  // The eight bytes that open a PNG file. They are unsigned because 0x89 does not fit a signed
  // char, which is also why the upload is compared through an unsigned pointer.
  static constexpr unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // The size is tested before the signature, as the comparison reads eight bytes from the upload.
  if (photo == r.files.end() || photo->second.size() < 8 || photo->second.size() > kMaxPhotoBytes ||
      !std::equal(kPngSignature, kPngSignature + 8,
                  reinterpret_cast<const unsigned char*>(photo->second.data()))) {
    return BadRequest("a PNG photo is needed");
  }
  int64_t id = s.world().state().next_photo_id++;
  // The record holds the uploader and the length in bytes; the picture data itself is not put into
  // it.
  s.world().state().photos[id] = {r.acting_user, static_cast<int64_t>(photo->second.size())};
  return Changed(JsonObject({{"success", "true"},
                             {"photoId", std::to_string(id)},
                             {"shareURL", JsonString("/share/photo/" + std::to_string(id))}}));
}

Response LookBookEntries(Server& s, Request& r) {
  auto owner = ParseId(r.captures["owner"]);
  if (!owner) return BadRequest("the user id is not a number");
  if (!s.world().FindUser(*owner)) return NotFound();
  model::JsonLookBookData data;
  for (const auto& entry : s.world().state().look_books) {
    if (entry.owner == *owner) data.data->push_back(LookJson(entry));
  }
  return Ok(game::model::ToJson(data));
}

Response UsersAvatar(Server& s, Request& r) {
  auto other = ParseId(r.captures["other"]);
  if (!other) return BadRequest("the user id is not a number");
  model::User* user = s.world().FindUser(*other);
  if (!user) return NotFound();
  return Ok(PublicProfileJson(*user, false));
}

Response SaveLookBook(Server& s, Request& r) {
  auto owner = ParseId(r.captures["owner"]);
  if (!owner) return BadRequest("the user id is not a number");
  model::User* recipient = s.world().FindUser(*owner);
  model::User& author = *s.world().FindUser(r.acting_user);
  if (!recipient) return NotFound();
  auto avatar = ReadAvatar(r.Form("avatar"));
  std::string message = r.Form("message");
  if (!avatar || message.size() > kMaxMessage) return BadRequest("bad look");
  // Day, author and owner in this order. LookBookRecipients cuts the owner off the end of the same
  // key, so the two must change together.
  std::string key =
      DayOf(s.NowUnix()) + "/" + std::to_string(r.acting_user) + "/" + std::to_string(*owner);
  auto& sends = s.world().state().look_book_sends;
  if (std::find(sends.begin(), sends.end(), key) != sends.end()) {
    return BadRequest("one look per friend per day");
  }
  (void)author;
  // Recorded only after all checks have passed, so a refused look does not use up the day's send
  // to this friend.
  sends.push_back(key);
  LookBookEntry entry;
  entry.id = s.world().state().next_lookbook_id++;
  entry.owner = *owner;
  entry.author = r.acting_user;
  entry.message = message;
  entry.create_date = s.NowUnix();
  // Of the avatar in the form, only the item list is taken over, as a fresh list that nothing else
  // shares.
  entry.avatar->Items = std::make_shared<model::List<int32_t>>(*avatar->Items);
  auto& books = s.world().state().look_books;
  books.push_back(entry);
  model::JsonLookBookData data;
  // The new look comes first in the reply and the owner's other looks follow in stored order. The
  // loop leaves out the new id, or the look would appear twice.
  data.data->push_back(LookJson(books.back()));
  for (const auto& other : books) {
    if (other.owner == *owner && other.id != entry.id) data.data->push_back(LookJson(other));
  }
  return Changed(game::model::ToJson(data));
}

Response LookBookRecipients(Server& s, Request& r) {
  std::string prefix = DayOf(s.NowUnix()) + "/" + std::to_string(r.acting_user) + "/";
  std::vector<std::string> ids;
  for (const auto& key : s.world().state().look_book_sends) {
    // The prefix ends in a slash, so author 12 does not pick up the keys of author 123. What
    // remains after it is the recipient's id.
    if (key.rfind(prefix, 0) == 0) ids.push_back(key.substr(prefix.size()));
  }
  return Ok(JsonObject({{"success", "true"}, {"data", StringIds(ids)}}));
}

Response DeleteLookBook(Server& s, Request& r) {
  auto look = ParseId(r.captures["lookBookId"]);
  if (!look) return BadRequest("the look id is not a number");
  int64_t owner = *ParseId(r.captures["userId"]);
  auto& books = s.world().state().look_books;
  auto it = std::find_if(books.begin(), books.end(),
                         [&](const LookBookEntry& e) { return e.id == *look && e.owner == owner; });
  if (it == books.end()) return NotFound();
  books.erase(it);
  return Changed();
}

}  // namespace server::handlers
