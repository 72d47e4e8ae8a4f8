// Fashion shows: the lobby, one show, votes, joining, prizes and invitations.
#include <algorithm>

#include "game/model/json.h"
#include "server/lib/game_config.h"
#include "server/lib/handlers.h"

namespace server::handlers {

namespace {

// Vote takes this much energy and gives the experience below. A voter with 14 energy is refused,
// one with 15 ends at 0.
constexpr int32_t kVoteEnergy = 15;
constexpr int32_t kVoteExperience = 3;
constexpr int32_t kJoinEnergy = 20;
// The entrant who brings a show to this count also starts it, and JoinFashionShow then passes it
// over because its status is no longer new.
constexpr size_t kMaxEntrants = 8;
constexpr int64_t kShowSeconds = 86400;
// Once a show holds this many ids, AddInvites skips further ones without reporting an error.
constexpr size_t kMaxInvitees = 200;

using Show = model::DictionaryFashionShow;
using Entry = model::DictionaryFashionShowEntry;

// Gives Unix seconds, or -1 when the text does not fit the format. The length test is needed
// because strptime stops at the end of its format and would accept trailing text. timegm reads the
// fields as UTC, whatever the time zone of the server.
int64_t ParseShowTime(const std::string& text) {
  std::tm tm{};
  if (text.size() != 19 || !strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &tm)) return -1;
  return static_cast<int64_t>(timegm(&tm));
}

// Drops null entries and orders the rest by votes, highest first. The sort is stable, so a tie
// goes to whoever joined earlier: votes of 5, 9, 5 rank as the 9, then the first 5, then the
// second. Advance and ClaimPrize both use this order, so a place means the same in each.
std::vector<model::Shared<Entry>> Ranked(const Show& show) {
  std::vector<model::Shared<Entry>> entries;
  if (show.Participants) {
    for (const auto& entry : *show.Participants) {
      if (entry) entries.push_back(entry);
    }
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a->Votes > b->Votes; });
  return entries;
}

// Shows move on with the clock: an active show ends a day after it started.
void Advance(World& world, int64_t now) {
  // Handlers here that read a status run this first, so a show finishes on the first such request
  // after its day is over. Finished shows are skipped at the top of the loop, so a prize already
  // claimed is not made available again.
  for (auto& show : world.state().shows) {
    if (!show || show->Status != Show::StatusActive) continue;
    int64_t started = ParseShowTime(show->ActivatedAt);
    // A start that cannot be parsed leaves the show active. Otherwise the end is inclusive: a show
    // started at 1000 is still running at 87399 and finishes at 87400.
    if (started < 0 || started + kShowSeconds > now) continue;
    show->Status = std::string(Show::StatusFinished);
    auto ranked = Ranked(*show);
    for (size_t i = 0; i < ranked.size(); ++i) {
      // Indexes 0 to 2 are the first three places. The other entries get an empty prize, which
      // ClaimPrize turns down.
      ranked[i]->Prize = i < 3 ? std::string(Entry::PrizeAvailable) : std::string();
    }
  }
}

// Looks up the show named in the path, after moving the clock on so that the caller sees a current
// status. On null, failure holds the response to send; otherwise failure is left alone. The world
// keeps ownership of the show.
Show* ShowOf(Server& s, Request& r, Response& failure) {
  auto id = ParseId(r.captures["showId"]);
  if (!id) {
    failure = BadRequest("the show id is not a number");
    return nullptr;
  }
  Advance(s.world(), s.NowUnix());
  Show* show = s.world().FindShow(*id);
  if (!show) failure = NotFound();
  return show;
}

// Null stands for a malformed id, a show without a participant list and an unknown entry alike, so
// callers answer each with not found. The pointer is borrowed from the show.
Entry* EntryOf(Show& show, std::string_view id_text) {
  auto id = ParseId(id_text);
  if (!id || !show.Participants) return nullptr;
  for (auto& entry : *show.Participants) {
    if (entry && entry->Id == *id) return entry.get();
  }
  return nullptr;
}

bool HasEntrant(const Show& show, int64_t user_id) {
  if (!show.Participants) return false;
  return std::any_of(show.Participants->begin(), show.Participants->end(),
                     [&](const auto& entry) { return entry && entry->UserId == user_id; });
}

}  // namespace

Response FashionShows(Server& s, Request& r) {
  Advance(s.world(), s.NowUnix());
  model::AllFashionShows lobby;
  model::User* me = s.world().FindUser(r.acting_user);
  std::vector<std::string> neighbours;
  if (me) {
    for (const auto& relation : *me->friends) {
      if (relation) neighbours.push_back(relation->id);
    }
  }
  // A copy of the list, so the sort by votes further down leaves the world's order alone.
  // CurrentFashionShow relies on that order to find the newest show.
  auto shows = s.world().state().shows;
  for (const auto& show : shows) {
    if (!show) continue;
    lobby.Latest->push_back(show);
    if (HasEntrant(*show, r.acting_user)) lobby.User->push_back(show);
    // One entrant from the player's friends list is enough. The ids there are text, so the
    // entrant's number is converted before comparing, and the type of the relation is not looked
    // at.
    bool neighbour =
        show->Participants &&
        std::any_of(show->Participants->begin(), show->Participants->end(), [&](const auto& e) {
          return e && std::find(neighbours.begin(), neighbours.end(), std::to_string(e->UserId)) !=
                          neighbours.end();
        });
    if (neighbour) lobby.Neighbor->push_back(show);
  }
  std::stable_sort(shows.begin(), shows.end(),
                   [](const auto& a, const auto& b) { return a && b && a->Votes > b->Votes; });
  for (const auto& show : shows) {
    if (show) lobby.Popular->push_back(show);
  }
  // New shows are appended to the world's list, so turning it round puts the newest first. The
  // User and Neighbor lists stay oldest first.
  std::reverse(lobby.Latest->begin(), lobby.Latest->end());
  return Ok(game::model::ToJson(lobby));
}

Response CurrentFashionShow(Server& s, Request& r) {
  Advance(s.world(), s.NowUnix());
  const auto& shows = s.world().state().shows;
  // The player's own newest show; a player who entered none has no current show.
  for (auto it = shows.rbegin(); it != shows.rend(); ++it) {
    if (*it && HasEntrant(**it, r.acting_user)) return Ok(game::model::ToJson(**it));
  }
  return NotFound();
}

Response GetFashionShow(Server& s, Request& r) {
  Response failure;
  Show* show = ShowOf(s, r, failure);
  if (!show) return failure;
  return Ok(game::model::ToJson(*show));
}

Response Vote(Server& s, Request& r) {
  Response failure;
  Show* show = ShowOf(s, r, failure);
  if (!show) return failure;
  Entry* entry = EntryOf(*show, r.captures["entryId"]);
  if (!entry) return NotFound();
  // ShowOf has already moved the clock on, so a show whose day is over is refused here even if
  // nobody had asked about it since.
  if (show->Status != Show::StatusActive) return BadRequest("the show is not running");
  if (entry->UserId == r.acting_user) return BadRequest("no vote for one's own look");
  // One key per show and voter, not per entry: user 45 voting in show 12 gives "12/45", which
  // blocks a second vote for another look in the same show.
  std::string key = std::to_string(show->Id) + "/" + std::to_string(r.acting_user);
  auto& votes = s.world().state().votes;
  if (std::find(votes.begin(), votes.end(), key) != votes.end()) {
    return BadRequest("already voted in this show");
  }
  model::User& voter = *s.world().FindUser(r.acting_user);
  // The last check. Everything below changes state, so a refused vote costs no energy and leaves
  // no key behind.
  if (voter.Stats->Energy < kVoteEnergy)
    return InBand(ErrorCode::NotEnoughEnergy, "not enough energy");
  voter.Stats->Energy -= kVoteEnergy;
  voter.Stats->Experience += kVoteExperience;
  entry->Votes += 1;
  // The show keeps its own total beside that of the entry, and the Popular list in the lobby is
  // sorted by it.
  show->Votes += 1;
  votes.push_back(key);
  return Changed(JsonObject({{"success", "true"},
                             {"energy", std::to_string(voter.Stats->Energy)},
                             {"experience", std::to_string(voter.Stats->Experience)}}));
}

Response JoinFashionShow(Server& s, Request& r) {
  auto avatar = ReadAvatar(r.Form("avatar"));
  if (!avatar) return BadRequest("avatar must be a JSON object");
  model::User& player = *s.world().FindUser(r.acting_user);
  if (player.Stats->Energy < kJoinEnergy)
    return InBand(ErrorCode::NotEnoughEnergy, "not enough energy");
  Advance(s.world(), s.NowUnix());
  auto& state = s.world().state();
  Show* open = nullptr;
  // Takes the oldest new show that has room and does not hold the player yet. A player already
  // waiting in one show therefore lands in another, or in a fresh one.
  for (auto& show : state.shows) {
    if (show && show->Status == Show::StatusNew && show->Participants &&
        show->Participants->size() < kMaxEntrants && !HasEntrant(*show, r.acting_user)) {
      open = show.get();
      break;
    }
  }
  if (!open) {
    auto show = std::make_shared<Show>();
    int32_t id = 1;
    // One more than the highest id in the list, or 1 when the list is empty. With ids 3 and 7 the
    // value goes 1, 4, 8. A null element leaves it unchanged.
    for (const auto& existing : state.shows) id = std::max(id, existing ? existing->Id + 1 : id);
    show->Id = id;
    show->Name = "Show " + std::to_string(id);
    show->Status = std::string(Show::StatusNew);
    show->Participants = std::make_shared<model::List<model::Shared<Entry>>>();
    state.shows.push_back(show);
    // The list now shares ownership, so this raw pointer stays valid after the local shared
    // pointer is gone.
    open = show.get();
  }
  auto entry = std::make_shared<Entry>();
  // The counter belongs to the world, so entries in different shows do not share an id.
  entry->Id = state.next_entry_id++;
  entry->UserId = r.acting_user;
  entry->Avatar = avatar->Clone();
  open->Participants->push_back(entry);
  player.Stats->Energy -= kJoinEnergy;
  if (open->Participants->size() >= kMaxEntrants) {
    open->Status = std::string(Show::StatusActive);
    // Advance reads this text back to work out when the show ends.
    open->ActivatedAt = FormatUtc(s.NowUnix());
  }
  return Changed(game::model::ToJson(*open));
}

Response ClaimPrize(Server& s, Request& r) {
  Response failure;
  Show* show = ShowOf(s, r, failure);
  if (!show) return failure;
  Entry* entry = EntryOf(*show, r.captures["entryId"]);
  if (!entry) return NotFound();
  if (entry->UserId != r.acting_user) return Unauthorized();
  // Only a finished show hands out prizes, and claiming changes the entry's mark, so a second
  // claim stops here.
  if (show->Status != Show::StatusFinished || entry->Prize != Entry::PrizeAvailable) {
    return BadRequest("no prize to claim");
  }
  // Votes are accepted only while a show is active, so ranking it again gives the same places that
  // Advance used. Places count from 1 here, to match the rank in the configured rewards.
  auto ranked = Ranked(*show);
  int32_t rank = 0;
  for (size_t i = 0; i < ranked.size(); ++i) {
    if (ranked[i].get() == entry) rank = static_cast<int32_t>(i + 1);
  }
  model::User& player = *s.world().FindUser(r.acting_user);
  for (const auto& prize : *GameConfig().fashionShowRewards) {
    // The loop does not stop at the first match, so a place may have several rewards, for example
    // one in credit and one in coins.
    if (!prize || prize->rank != rank) continue;
    if (prize->currency == "credit") player.Stats->Credit += prize->amount;
    if (prize->currency == "coins") player.Stats->Coins += prize->amount;
  }
  entry->Prize = std::string(Entry::PrizeClaimed);
  return Changed(JsonObject({{"Rank", std::to_string(rank)}}));
}

Response GetInvites(Server& s, Request& r) {
  Response failure;
  Show* show = ShowOf(s, r, failure);
  if (!show) return failure;
  std::vector<std::string> ids;
  for (const auto& id : s.world().state().show_invites[std::to_string(show->Id)]) {
    ids.push_back(JsonString(id));
  }
  return Ok(JsonObject({{"success", "true"}, {"data", JsonArray(ids)}}));
}

Response AddInvites(Server& s, Request& r) {
  Response failure;
  Show* show = ShowOf(s, r, failure);
  if (!show) return failure;
  auto ids = ParseIdList(r.Form("invitees"));
  if (!ids) return BadRequest("invitees must be user ids");
  auto& invited = s.world().state().show_invites[std::to_string(show->Id)];
  for (int64_t id : *ids) {
    std::string text = std::to_string(id);
    // Ids already on the list and ids beyond the limit are passed over while the rest go on. With
    // 199 stored, two new ids add the first and drop the second.
    if (invited.size() < kMaxInvitees &&
        std::find(invited.begin(), invited.end(), text) == invited.end()) {
      invited.push_back(text);
    }
  }
  return Changed();
}

}  // namespace server::handlers
