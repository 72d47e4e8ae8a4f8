// A tour of the game's server operations in the order a player meets them, against the stand-in
// server; after each step the server's world and the client's records must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/http/http_form.h"
#include "game/net/requests/templates.h"
#include "server/lib/routes.h"
#include "tests/game/e2e/e2e_world.h"

namespace game::e2e {
namespace {

using net::Auth;
using net::Net;
using net::UrlManager;
using StatsPtr = std::shared_ptr<model::Stats>;

// Fields are added in the order listed. Values are strings, so callers convert numbers themselves,
// as in {"gridX", "10"}.
engine::HttpForm Form(std::initializer_list<std::pair<const char*, std::string>> fields) {
  engine::HttpForm form;
  for (const auto& [name, value] : fields) form.AddField(name, value);
  return form;
}

// Passes the caller's own entries through the shared parameter builder and then fills the URL
// template with the result. For a shelf with identifier 7, StoreGoodOnFurniture gets floorId 1 and
// shelfIdentifier 7. The list may be empty, as it is for the address that ignores gifts.
std::string Address(std::string_view url_template,
                    std::initializer_list<net::UrlParameters::Entry> own) {
  return UrlManager::Instance().BuildApiUrl(url_template, Net::Parameters(own));
}

bool Contains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// Adds floor checks to the shared fixture. A test runs an operation, brings the held records up to
// date by applying the counters in the answer or by reading them again, and then compares them
// with the server's world. Skipping the middle step would compare old client data with new server
// data.
class TourEndToEndTest : public EndToEndTest {
 protected:
  // The reference points into the world, so use it only inside a WithWorld callback. The player
  // must already be registered and own floor 1, because the lookup is dereferenced unchecked.
  model::Store& WorldFloor(server::World& world) { return *world.FindStore(me_.user_id, 1)->store; }
  // An id missing from the map counts as zero, so a good that was never stocked and one that is
  // sold out compare alike.
  int32_t WorldCount(const model::Map<int32_t, int32_t>& counts, int32_t id) {
    const int32_t* count = counts.get(id);
    return count ? *count : 0;
  }
  // The store scene's own reload: the player and floor 1 into the held records.
  void ReloadFloor() { ASSERT_TRUE(Run(Net::RequestUserAndStore(false))); }
  // Compares the held floor with the world's, so call ReloadFloor first. The step text only labels
  // failures, to tell one call in a long test from another.
  void ExpectFloorAgrees(const std::string& step) {
    const model::Store& held = *manager_->Store();
    server_.WithWorld([&](server::World& world) {
      const model::Store& store = WorldFloor(world);
      EXPECT_EQ(*held.Identifiers, *store.Identifiers) << "pieces after " << step;
      EXPECT_EQ(*held.Merchandise, *store.Merchandise) << "merchandise after " << step;
      EXPECT_EQ(held.Goods->size(), store.Goods->size()) << "shelves after " << step;
      // The loop walks the world's shelves, so a shelf held only by the client would go unseen
      // here; the size comparison above catches that case.
      for (const auto& [shelf, slots] : *store.Goods) {
        const auto* held_slots = held.Goods->get(shelf);
        EXPECT_TRUE(held_slots && *held_slots) << "shelf " << shelf << " after " << step;
        // An EXPECT does not stop the callback, so the pointers are tested again before they are
        // dereferenced. ASSERT macros cannot be used here, because they return void and this
        // callback returns a value.
        if (held_slots && *held_slots && slots) {
          EXPECT_EQ(**held_slots, *slots) << "shelf " << shelf << " after " << step;
        }
      }
      return 0;
    });
  }
};

TEST_F(TourEndToEndTest, StoreFloorAndEconomy) {
  ASSERT_NO_FATAL_FAILURE(StartAsGuest());
  // The floor helpers and the shelf address below are fixed to floor 1, so the session has to be
  // on that floor.
  ASSERT_EQ(Auth::StoreFloor(), 1);
  const int32_t shelf_item = 3001, good = 2001, other_good = 2002;
  // One counter gathers the failures of the whole test. It is never reset, so each later check for
  // zero also covers the steps before it.
  int failed = 0;
  auto on_error = [&] { ++failed; };

  // Place a shelf from storage and move it.
  int32_t shelf = 0;
  // The item id 3001 names the kind of shelf, while the identifier handed to the callback names
  // this placed piece. Every later step on the shelf needs the identifier, since two pieces can
  // share an item id.
  ASSERT_TRUE(Run(Ops().RequestAddFurniture(
      Form({{"itemId", std::to_string(shelf_item)}, {"gridX", "10"}, {"gridY", "10"}}), nullptr,
      nullptr, [&](auto, auto, int32_t identifier) { shelf = identifier; }, on_error)));
  ASSERT_EQ(failed, 0);
  // Zero is the starting value, so it would mean that the callback never ran or gave no usable
  // identifier.
  ASSERT_NE(shelf, 0);
  bool moved = false;
  ASSERT_TRUE(Run(Ops().RequestMoveFurniture(
      Form({{"itemId", std::to_string(shelf_item)},
            {"gridX", "12"},
            {"gridY", "11"},
            {"identifier", std::to_string(shelf)}}),
      nullptr, nullptr, shelf, nullptr, [&](auto, auto, int32_t, auto) { moved = true; },
      on_error)));
  ASSERT_TRUE(moved);
  // The move is checked in the world itself before any reload. Positions are keyed by the piece's
  // identifier as text, and the expected cell is the new one, 12 by 11, not the original 10 by 10.
  server_.WithWorld([&](server::World& world) {
    const auto& position = *WorldFloor(world).Positions->get(std::to_string(shelf));
    EXPECT_EQ(position->GridX, 12);
    EXPECT_EQ(position->GridY, 11);
    return 0;
  });
  // The callbacks above only note the identifier and the move, so the held floor is read again
  // before it is compared.
  ASSERT_NO_FATAL_FAILURE(ReloadFloor());
  ExpectFloorAgrees("placing and moving a shelf");
  ExpectBelongingsAgree("placing and moving a shelf");

  // Stock it with the one unit in stock (all of a good's stock goes on sale), move the good to
  // another slot, take it off, put it back; two more arrive and restock it.
  server_.WithWorld([&](server::World& world) {
    (*world.FindUser(me_.user_id)->Stockroom->Inventory)[good] = 1;
    return 0;
  });
  // Adding and removing a good name the shelf in the address and the slot in the form. Moving a
  // good uses no such address, because its form has to name a shelf and slot for both ends.
  const std::string shelf_url =
      Address(UrlManager::StoreGoodOnFurniture,
              {{"floorId", "1"}, {"shelfIdentifier", std::to_string(shelf)}});
  // Counts the answers of the five shelf steps: add, move, remove, add again and restock. The
  // total is checked once, after the last of them.
  int shelf_calls = 0;
  ASSERT_TRUE(Run(Ops().RequestAddGoodOnFurniture(
      shelf_url, Form({{"itemId", std::to_string(good)}, {"shelfIndex", "1"}}), nullptr, nullptr, 1,
      [&](auto, auto, int32_t) { ++shelf_calls; }, on_error)));
  // Both identifiers are the same shelf, so this moves the good from slot 1 to slot 2 within one
  // piece.
  ASSERT_TRUE(Run(Ops().RequestMoveGood(
      Form({{"itemId", std::to_string(good)},
            {"identifier", std::to_string(shelf)},
            {"index", "1"},
            {"newIdentifier", std::to_string(shelf)},
            {"newIndex", "2"}}),
      nullptr, nullptr, 2, [&](auto, auto, int32_t) { ++shelf_calls; }, on_error)));
  // An emptied slot is absent from the map, so slot 1 must give a null pointer and not an entry
  // with the value zero.
  server_.WithWorld([&](server::World& world) {
    const auto& slots = **WorldFloor(world).Goods->get(std::to_string(shelf));
    EXPECT_EQ(slots.get("1"), nullptr);
    EXPECT_EQ(*slots.get("2"), good);
    return 0;
  });
  // The good now sits in slot 2, so the removal has to name that slot and not the one it was first
  // put in.
  ASSERT_TRUE(Run(Ops().RequestDeleteGoodFromFurniture(
      shelf_url, Form({{"itemId", std::to_string(good)}, {"shelfIndex", "2"}}), nullptr,
      [&](auto) { ++shelf_calls; }, on_error)));
  ASSERT_TRUE(Run(Ops().RequestAddGoodOnFurniture(
      shelf_url, Form({{"itemId", std::to_string(good)}, {"shelfIndex", "1"}}), nullptr, nullptr, 1,
      [&](auto, auto, int32_t) { ++shelf_calls; }, on_error)));
  server_.WithWorld([&](server::World& world) {
    (*world.FindUser(me_.user_id)->Stockroom->Inventory)[good] += 2;
    return 0;
  });
  ASSERT_TRUE(Run(Ops().RequestRestockGoodOnFurniture(
      1, good, 2, [&] { ++shelf_calls; }, on_error)));
  ASSERT_EQ(failed, 0);
  ASSERT_EQ(shelf_calls, 5);
  // One unit was put on sale, taken off and put back, and two more were added to the stockroom
  // before the restock. That makes 1 + 2 = 3 units on offer and none left in stock.
  server_.WithWorld([&](server::World& world) {
    EXPECT_EQ(*WorldFloor(world).Merchandise->get(std::to_string(good)), 3);
    EXPECT_EQ(WorldCount(*world.FindUser(me_.user_id)->Stockroom->Inventory, good), 0);
    return 0;
  });
  ASSERT_NO_FATAL_FAILURE(ReloadFloor());
  ExpectFloorAgrees("stocking the shelf");
  ASSERT_NO_FATAL_FAILURE(ReloadBelongings());
  ExpectBelongingsAgree("stocking the shelf");

  // Customers buy; the coins they leave are collected.
  server_.AdvanceClock(std::chrono::minutes(30));
  model::Shared<net::ChangeResponse> progress;
  ASSERT_TRUE(Run(Net::RequestUserProgress([&](auto a) { progress = a; }, on_error)));
  ASSERT_NE(progress, nullptr);
  // The list names a good once per unit sold, so the three units on offer appear as three equal
  // ids and not as one id with a count.
  EXPECT_EQ(*progress->SoldItems, (std::vector<int64_t>{good, good, good}));
  // The callback only keeps the answer. Applying its counters brings the held player level with
  // the world before the two are compared.
  ASSERT_NO_FATAL_FAILURE(Apply(progress->ChangeItems));
  ExpectCountersAgree("the sales");
  ASSERT_GT(ClientCounters().coin_balance, 0);
  // Both values are copied before collecting, because applying the answer overwrites the held
  // counters. With 500 coins and a balance of 30, the player must end with 530 coins and a balance
  // of 0.
  const int64_t coins_before = ClientCounters().coins, balance = ClientCounters().coin_balance;
  StatsPtr collected;
  ASSERT_TRUE(Run(Ops().RequestCollectCoinBalance([&](StatsPtr s) { collected = s; }, on_error)));
  ASSERT_NO_FATAL_FAILURE(Apply(collected));
  EXPECT_EQ(ClientCounters().coins, coins_before + balance);
  EXPECT_EQ(ClientCounters().coin_balance, 0);
  ExpectCountersAgree("collecting coins");

  // A second shelf is placed, taken back to storage, placed again and sold.
  int32_t second = 0;
  // Builds a fresh request at each call and overwrites the identifier when the answer comes, so
  // the steps after each placement act on the newest piece.
  auto place = [&] {
    return Ops().RequestAddFurniture(
        Form({{"itemId", std::to_string(shelf_item)}, {"gridX", "20"}, {"gridY", "5"}}), nullptr,
        nullptr, [&](auto, auto, int32_t identifier) { second = identifier; }, on_error);
  };
  ASSERT_TRUE(Run(place()));
  bool removed = false;
  ASSERT_TRUE(Run(Ops().RequestRemoveFurniture(
      Form({{"itemId", std::to_string(shelf_item)}, {"identifier", std::to_string(second)}}),
      nullptr, second, [&](auto, int32_t) { removed = true; }, on_error)));
  ASSERT_TRUE(removed);
  // The first piece is back in storage, so the same item can go on the same cell again. The sale
  // below uses the identifier from this placement.
  ASSERT_TRUE(Run(place()));
  StatsPtr after_sale;
  ASSERT_TRUE(Run(Ops().RequestSellFurniture(
      Form({{"itemId", std::to_string(shelf_item)}, {"identifier", std::to_string(second)}}),
      nullptr, second, [&](auto, int32_t, StatsPtr s) { after_sale = s; }, on_error)));
  ASSERT_EQ(failed, 0);
  ASSERT_NO_FATAL_FAILURE(Apply(after_sale));
  ASSERT_NO_FATAL_FAILURE(ReloadFloor());
  ExpectFloorAgrees("selling a shelf");
  ASSERT_NO_FATAL_FAILURE(ReloadBelongings());
  ExpectBelongingsAgree("selling a shelf");

  // A timed order arrives as a delivery (from the collection of 2001 to 2004, unlocked).
  server_.WithWorld([&](server::World& w) {
    (*w.FindUser(me_.user_id)->Collections)["1"] = 1;
    return 0;
  });
  model::Shared<net::JsonCatalogueOrderResponse> order;
  // This order ends with 0 and is expected as a delivery. The order in the side-games test ends
  // with 1 and is expected in the stockroom at once.
  ASSERT_TRUE(Run(Ops().RequestOrderCollection(
      "1", std::to_string(other_good), 1, 0, [&](auto o) { order = o; }, on_error)));
  ASSERT_NE(order, nullptr);
  EXPECT_TRUE(order->success);
  ASSERT_EQ(order->addedDeliveries->size(), 1u);
  ASSERT_NO_FATAL_FAILURE(ReloadBelongings());
  ExpectBelongingsAgree("a timed order");
  server_.AdvanceClock(std::chrono::hours(30));
  // Taken after the clock has moved but before the delivery is received, so the increase of one
  // below can only come from receiving it. A good not yet in stock starts from zero.
  const int32_t stock_before = WorldCount(*manager_->User()->Stockroom->Inventory, other_good);
  ASSERT_TRUE(Run(Ops().RequestReceiveDeliveries()));
  ASSERT_NO_FATAL_FAILURE(ReloadBelongings());
  EXPECT_EQ(WorldCount(*manager_->User()->Stockroom->Inventory, other_good), stock_before + 1);
  EXPECT_TRUE(manager_->User()->Stockroom->Deliveries->empty());
  ExpectBelongingsAgree("receiving deliveries");

  // Free spins, the first five-day gift and a second floor.
  int spins_collected = 0;
  ASSERT_TRUE(Run(Ops().RequestCollectDailySpins([&] { ++spins_collected; })));
  EXPECT_EQ(spins_collected, 1);
  // The answer carries no counters, so the world is three spins ahead of the held player until the
  // refresh below. Comparing after that refresh would lose the difference this line measures.
  EXPECT_EQ(WorldCounters(me_.user_id).spins, ClientCounters().spins + 3);
  ASSERT_NO_FATAL_FAILURE(Refresh());
  ExpectCountersAgree("collecting daily spins");
  StatsPtr gift;
  ASSERT_TRUE(Run(Ops().RequestClaimFiveDayReward(
      Form({{"day", "1"}}), [&](StatsPtr s) { gift = s; }, on_error)));
  ASSERT_NO_FATAL_FAILURE(Apply(gift));
  ExpectCountersAgree("claiming a five-day gift");
  // Gives the player ample coins and credits for the floor and the purchases that follow. The edit
  // is made in the world alone, so the client learns of it only through the refresh.
  server_.WithWorld([&](server::World& world) {
    world.FindUser(me_.user_id)->Stats->Coins += 1000000;
    world.FindUser(me_.user_id)->Stats->Credit += 1000;
    return 0;
  });
  ASSERT_NO_FATAL_FAILURE(Refresh());
  StatsPtr unlocked;
  int32_t floors = 0;
  // The callback gives the new number of floors beside the counters. The player starts with one,
  // so both this number and the world's own must be 2.
  ASSERT_TRUE(Run(Ops().RequestFloorUnlock(
      [&](StatsPtr s, int32_t f) {
        unlocked = s;
        floors = f;
      },
      on_error)));
  ASSERT_EQ(failed, 0);
  EXPECT_EQ(floors, 2);
  EXPECT_EQ(server_.WithWorld([&](server::World& w) { return w.FindUser(me_.user_id)->Floors; }),
            2);
  ASSERT_NO_FATAL_FAILURE(Apply(unlocked));
  ExpectCountersAgree("unlocking a floor");

  // Spins, tokens and energy bought with credits.
  const Counters before_buying = ClientCounters();
  int bought = 0;
  ASSERT_TRUE(Run(Ops().RequestBuySpins(
      3, [&] { ++bought; }, on_error)));
  ASSERT_TRUE(Run(Ops().RequestBuyTokens(
      50, [&] { ++bought; }, on_error)));
  ASSERT_TRUE(Run(Ops().RequestBuyEnergy(
      50, [&] { ++bought; }, on_error)));
  ASSERT_EQ(bought, 3);
  // The three purchase callbacks carry no counters, so the held player is stale until this read.
  ASSERT_NO_FATAL_FAILURE(Refresh());
  ExpectCountersAgree("buying with credits");
  EXPECT_EQ(ClientCounters().spins, before_buying.spins + 3);
  EXPECT_EQ(ClientCounters().tokens, before_buying.tokens + 50);
  EXPECT_EQ(ClientCounters().energy, before_buying.energy + 50);
  EXPECT_LT(ClientCounters().credit, before_buying.credit);

  // A rewarded ad: the server grants it; the client takes the counters it is given.
  const int32_t spins_before_ad = ClientCounters().spins;
  bool rewarded = false;
  StatsPtr ad_counters;
  // The first field joins the player's id and a label with an ampersand, so it must go in as one
  // form value and not be split into two fields.
  ASSERT_TRUE(Run(Ops().RequestSendAdmobReward(
      Form({{"puid", std::to_string(me_.user_id) + "&guest-spins"}, {"pc", "spins"}}),
      [&](StatsPtr s) {
        rewarded = true;
        ad_counters = s;
      },
      on_error)));
  ASSERT_TRUE(rewarded);
  // Checked in the world before the answer is applied, which shows that the server granted the
  // spin and not the client.
  EXPECT_EQ(WorldCounters(me_.user_id).spins, spins_before_ad + 1);
  // The answer itself must carry the granted counters; no re-read hides a stale answer.
  ASSERT_NE(ad_counters, nullptr);
  EXPECT_EQ(Counters::Of(*ad_counters), WorldCounters(me_.user_id));
  ASSERT_NO_FATAL_FAILURE(Apply(ad_counters));
  ExpectCountersAgree("a rewarded ad");

  // A store purchase reported with a signed receipt, blocking this thread: the server answers on
  // its own threads. A forged receipt is refused and grants nothing.
  const std::string product = "com.quillora.600credit";
  // Read before both receipts are sent. A final gain of exactly 600 then shows that the good
  // receipt paid once and the forged one paid nothing.
  const int32_t credit_before = ClientCounters().credit;
  EXPECT_FALSE(Net::SynchronousRequestPurchase("tx-forged", product, "not-a-receipt"));
  // The receipt is signed over the transaction id and the product, so both must match the values
  // sent beside it.
  EXPECT_TRUE(Net::SynchronousRequestPurchase(
      "tx-1", product, server::Server::SignReceipt(kReceiptKey, "tx-1", product)));
  // Two purchases were reported, but only the accepted one is expected in the server's list.
  ASSERT_EQ(server_.Purchases().size(), 1u);
  EXPECT_EQ(server_.Purchases()[0].user_id, me_.user_id);
  EXPECT_EQ(server_.Purchases()[0].platform, "android");
  EXPECT_TRUE(server_.Purchases()[0].granted);
  ASSERT_NO_FATAL_FAILURE(Refresh());
  EXPECT_EQ(ClientCounters().credit, credit_before + 600);
  ExpectCountersAgree("a store purchase");

  model::Shared<model::JsonPendingMallBundles> bundles;
  ASSERT_TRUE(Run(Net::GetPendingMallBundles([&](auto b) { bundles = b; }, on_error)));
  // Only the presence of an answer is checked, not what the bundles hold.
  EXPECT_NE(bundles, nullptr);
  EXPECT_EQ(failed, 0);
}

TEST_F(TourEndToEndTest, SideGamesAndCloset) {
  ASSERT_NO_FATAL_FAILURE(StartAsGuest());
  int failed = 0;
  auto on_error = [&] { ++failed; };

  // The wheel of fashion.
  const int32_t spins = ClientCounters().spins;
  model::Shared<model::WheelOfFashion::Reward> wheel;
  StatsPtr after_wheel;
  ASSERT_TRUE(Run(Ops().RequestSpinWheel(
      [&](auto reward, StatsPtr s) {
        wheel = reward;
        after_wheel = s;
      },
      on_error)));
  ASSERT_NE(wheel, nullptr);
  ASSERT_NO_FATAL_FAILURE(Apply(after_wheel));
  // The prize varies. A free spin changes the very counter being checked, so the plain cost of one
  // spin is tested only for the other prizes; the comparison with the world runs for all of them.
  if (wheel->Type != "FreeSpin") {
    EXPECT_EQ(ClientCounters().spins, spins - 1);
  }
  ExpectCountersAgree("spinning the wheel");

  // The slot machine of the mall being shown.
  Auth::SetStoreId(1);
  const int32_t tokens = ClientCounters().tokens;
  model::Shared<model::SlotMachine::Reward> slots;
  StatsPtr after_slots;
  ASSERT_TRUE(Run(Ops().RequestPullSlotMachine(
      [&](auto reward, StatsPtr s) {
        slots = reward;
        after_slots = s;
      },
      on_error)));
  // Puts the player's own store back before any further request, because a player's store id is
  // the same as the user id and the mall was set only for the pull.
  Auth::SetStoreId(me_.user_id);
  ASSERT_NE(slots, nullptr);
  ASSERT_NO_FATAL_FAILURE(Apply(after_slots));
  // A pull costs 5 tokens and may pay some back. Starting from 20 with a reward of 10, the player
  // must hold 20 - 5 + 10 = 25, and with no reward 15.
  EXPECT_EQ(ClientCounters().tokens, tokens - 5 + slots->TokensRewarded);
  ExpectCountersAgree("pulling the slot machine");

  // A round of mystery boxes.
  std::shared_ptr<Net::MysteryBoxes> boxes;
  model::Shared<model::UserAvatar> box_avatar;
  ASSERT_TRUE(Run(Net::RequestMysteryBox([&](auto avatar, auto b) {
    box_avatar = avatar;
    boxes = b;
  })));
  ASSERT_NE(boxes, nullptr);
  EXPECT_EQ(boxes->size(), 6u);
  ASSERT_NE(box_avatar, nullptr);
  // The round also returns the player's look. The item lists are compared by content, since the
  // answer and the held player are separate records.
  EXPECT_EQ(*box_avatar->Items, *manager_->User()->Avatar->Items);
  std::shared_ptr<Net::MysteryBoxes> opened;
  StatsPtr after_guess;
  ASSERT_TRUE(Run(Net::RequestGuessMysteryBox(
      [&](auto b, StatsPtr s) {
        opened = b;
        after_guess = s;
      },
      on_error)));
  ASSERT_NE(opened, nullptr);
  // The opened boxes come back as a whole set, and exactly one of them may be marked as found.
  EXPECT_EQ(std::count_if(opened->begin(), opened->end(), [](const auto& b) { return b->Found; }),
            1);
  ASSERT_NO_FATAL_FAILURE(Apply(after_guess));
  // Applying the answer updates only the counters. The reload brings in what else the box may have
  // given before the belongings are compared.
  ASSERT_NO_FATAL_FAILURE(ReloadBelongings());
  ExpectBelongingsAgree("a mystery box");

  // A collection bought and ordered into the stockroom at once.
  StatsPtr after_collection;
  ASSERT_TRUE(Run(Ops().RequestPurchaseCollection(
      Address(UrlManager::CollectionPurchase, {{"collectionId", "2"}}),
      [&](StatsPtr s) { after_collection = s; }, on_error)));
  ASSERT_NO_FATAL_FAILURE(Apply(after_collection));
  // The purchase answer holds counters and no collections, so ownership is checked in the world.
  EXPECT_TRUE(server_.WithWorld(
      [&](server::World& w) { return w.FindUser(me_.user_id)->Collections->contains("2"); }));
  ExpectCountersAgree("buying a collection");
  model::Shared<net::JsonCatalogueOrderResponse> order;
  // Both goods go in one comma-separated string, with a quantity of 2 for each. The answer lists
  // two goods, not four units, and the stockroom is then expected to hold 2 of good 2005.
  ASSERT_TRUE(Run(Ops().RequestOrderCollection(
      "2", "2005,2006", 2, 1, [&](auto o) { order = o; }, on_error)));
  ASSERT_NE(order, nullptr);
  EXPECT_TRUE(order->success);
  EXPECT_EQ(order->addedStoreGoods->size(), 2u);
  // This answer gives a bare coin total and not a full set of counters, so it is compared directly
  // with the world.
  EXPECT_EQ(order->coins, WorldCounters(me_.user_id).coins);
  ASSERT_NO_FATAL_FAILURE(ReloadBelongings());
  EXPECT_EQ(WorldCount(*manager_->User()->Stockroom->Inventory, 2005), 2);
  ExpectBelongingsAgree("ordering a collection");

  // The outfit: one item of the closet taken off, then a makeup colour applied.
  auto avatar = manager_->User()->Avatar->Clone();
  ASSERT_GE(avatar->Items->size(), 2u);
  const int32_t kept = avatar->Items->front();
  // The kept item is listed twice on purpose. The world must store it once, so this checks the
  // removal of duplicates as well as the item taken off.
  avatar->Items->assign({kept, kept});
  int saved = 0;
  ASSERT_TRUE(Run(Ops().RequestUserSaveAvatar(
      Net::AvatarOutfitForm(*avatar, 1, 2), [&] { ++saved; }, on_error)));
  ASSERT_TRUE(Run(Ops().RequestUserSaveAvatar(
      Net::AvatarMakeupForm(1607, 2), [&] { ++saved; }, on_error)));
  ASSERT_EQ(saved, 2);
  // Both saves are checked together. The outfit save must leave the single kept item, and the
  // makeup save must leave version 2 under key 110, so the second save must not undo the first.
  server_.WithWorld([&](server::World& world) {
    const model::UserAvatar& stored = *world.FindUser(me_.user_id)->Avatar;
    EXPECT_EQ(*stored.Items, (model::List<int32_t>{kept}));
    const auto* eyeshadow = stored.Makeup->get("110");
    EXPECT_TRUE(eyeshadow && *eyeshadow && *(*eyeshadow)->get("version") == 2);
    return 0;
  });
  // The earlier check looked into the world directly; this one reads the player over the network,
  // so the stored outfit must also survive being sent to the client.
  model::Shared<model::User> reread;
  ASSERT_TRUE(Run(Net::RequestUser([&](auto user) { reread = user; })));
  ASSERT_NE(reread, nullptr);
  EXPECT_EQ(*reread->Avatar->Items, (model::List<int32_t>{kept}));

  // A hair colour version and a priced lipstick colour bought.
  const int32_t credit = WorldCounters(me_.user_id).credit;
  int bought = 0;
  ASSERT_TRUE(Run(Ops().RequestBuyHairVersion(
      Form({{"itemId", std::to_string(kept)}, {"version", "2"}}), [&] { ++bought; }, on_error)));
  EXPECT_LT(WorldCounters(me_.user_id).credit, credit);
  const Counters before_makeup = WorldCounters(me_.user_id);
  ASSERT_TRUE(Run(Ops().RequestBuyMakeup(
      Form({{"assetId", "101"}, {"version", "4"}}), [&] { ++bought; }, on_error)));
  ASSERT_EQ(bought, 2);
  const Counters after_makeup = WorldCounters(me_.user_id);
  // The price may be in credits or in coins, so a drop in either one is enough.
  EXPECT_TRUE(after_makeup.credit < before_makeup.credit ||
              after_makeup.coins < before_makeup.coins);
  // No callback is given: the result lands in the held player. The references below are taken
  // after this load, so that they point at the fresh wardrobe.
  ASSERT_TRUE(Run(Net::RequestUserWithWardrobe()));
  const model::Wardrobe& wardrobe = *manager_->User()->Wardrobe;
  const auto* hair = wardrobe.Makeup->ItemMakeup->get(std::to_string(kept));
  // Two things are checked before the list is read: that the item has an entry, and that the entry
  // is not null.
  ASSERT_TRUE(hair && *hair);
  EXPECT_EQ(**hair, (model::List<int32_t>{2}));
  const auto* lipstick = wardrobe.Makeup->Makeup->get("101");
  ASSERT_TRUE(lipstick && *lipstick);
  EXPECT_TRUE((*lipstick)->contains("4"));
  ExpectCountersAgree("buying hair and makeup");

  // A stockroom good donated.
  const int32_t stock = WorldCount(*manager_->User()->Stockroom->Inventory, 2001);
  bool donated = false;
  ASSERT_TRUE(Run(Ops().DeleteStockroomGood(
      2001, [&] { donated = true; }, on_error)));
  ASSERT_TRUE(donated);
  ASSERT_NO_FATAL_FAILURE(ReloadBelongings());
  // Exactly one unit leaves the stock, however many there were.
  EXPECT_EQ(WorldCount(*manager_->User()->Stockroom->Inventory, 2001), stock - 1);
  ExpectBelongingsAgree("donating a good");

  // The item-asset tool reads an item and moves one of its pictures.
  model::Shared<model::JsonItem> item;
  std::string tool_failure;
  ASSERT_TRUE(Run(Net::GetItemAssetsInfoWithoutCatalogue(
      1001, [&](auto i) { item = i; }, [&](std::string m) { tool_failure = m; })));
  // The failure callback of this request takes a message, which is printed here if no item
  // arrives.
  ASSERT_NE(item, nullptr) << tool_failure;
  EXPECT_EQ(item->item_id, 1001);
  int offsets = 0;
  ASSERT_TRUE(Run(Net::UpdateItemOffsets(1001, 1, 1.5f, -2.25f, [&] { ++offsets; })));
  EXPECT_EQ(offsets, 1);
  // The world keys an offset by item and picture, so picture 1 of item 1001 is found under
  // "1001/1". Both values are exact in binary, which makes plain equality of floats sound here.
  server_.WithWorld([&](server::World& world) {
    EXPECT_EQ(world.state().tool_offsets["1001/1"], (std::vector<float>{1.5f, -2.25f}));
    return 0;
  });
  EXPECT_EQ(failed, 0);
}

// Ids close to this one are used as well: the id four higher is the old neighbour to delete, and
// the id one higher is looked for in the friend list.
constexpr int64_t kFirstNeighbour = 100000000001LL;

TEST_F(TourEndToEndTest, ShowsGiftsFriendsAndAccount) {
  ASSERT_NO_FATAL_FAILURE(StartAsGuest());
  const Identity friend_guest = OtherGuest();
  const std::string friend_id = std::to_string(friend_guest.user_id);
  int failed = 0;
  auto on_error = [&] { ++failed; };

  // The lobby, one running show and a vote for someone else's look.
  model::Shared<model::AllFashionShows> lobby;
  ASSERT_TRUE(Run(Ops().RequestFashionShows([&](auto shows) { lobby = shows; })));
  ASSERT_NE(lobby, nullptr);
  // The request stores the lobby in the manager as well as passing it to the callback, and the two
  // must be equal.
  EXPECT_EQ(manager_->AllFashionShows(), lobby);
  EXPECT_EQ(lobby->Latest->size(),
            server_.WithWorld([](server::World& w) { return w.state().shows.size(); }));
  model::Shared<model::DictionaryFashionShow> running;
  ASSERT_TRUE(Run(Ops().RequestFashionShow(
      2, [&](auto show) { running = show; }, on_error)));
  ASSERT_NE(running, nullptr);
  ASSERT_FALSE(running->Participants->empty());
  // Keeps the entry as it was read before the vote. Its vote count is the starting point for the
  // check in the world below.
  const auto entry = running->Participants->front();
  model::Shared<net::JsonFashionShowVoteResponse> vote;
  ASSERT_TRUE(Run(Ops().RequestFashionShowVote(
      2, entry->Id, [&](auto v) { vote = v; }, on_error)));
  ASSERT_NE(vote, nullptr);
  EXPECT_TRUE(vote->success);
  // The answer gives energy and experience as bare numbers and not as a full set of counters, so
  // they are set by hand before the comparison.
  manager_->User()->Stats->SetEnergy(vote->energy);
  manager_->User()->Stats->SetExperience(vote->experience);
  ExpectCountersAgree("voting");
  // Finds the entry by id in the world. If it had 4 votes when read, it must now have 5; a missing
  // entry gives -1, which cannot match.
  EXPECT_EQ(server_.WithWorld([&](server::World& w) {
    for (const auto& e : *w.FindShow(2)->Participants) {
      if (e->Id == entry->Id) return e->Votes;
    }
    return -1;
  }),
            entry->Votes + 1);

  // Joining a show with the current look, inviting a friend, and the prize once it has ended.
  model::Shared<model::DictionaryFashionShow> joined;
  ASSERT_TRUE(Run(Ops().RequestFashionShowJoin(
      manager_->User()->Avatar.get(), [&](auto show) { joined = show; }, on_error)));
  ASSERT_NE(joined, nullptr);
  // The join answer lists all participants, so the player's own entry is found by user id. Its id
  // is needed to claim the prize, and zero means that no such entry was found.
  int64_t my_entry = 0;
  for (const auto& e : *joined->Participants) {
    if (e->UserId == me_.user_id) my_entry = e->Id;
  }
  ASSERT_NE(my_entry, 0);
  // The join answer holds the show and no counters, so any change to them has to be read again.
  ASSERT_NO_FATAL_FAILURE(Refresh());
  ExpectCountersAgree("joining a show");
  const std::string neighbour = std::to_string(kFirstNeighbour);
  int invited = 0;
  ASSERT_TRUE(
      Run(Net::AddFriendsReceivedFashionShowInvitees(joined->Id, {neighbour}, [&] { ++invited; })));
  EXPECT_EQ(invited, 1);
  model::Shared<model::JsonStringDataListResponse> invitees;
  ASSERT_TRUE(Run(Net::GetFriendsReceivedFashionShowInvitees(
      joined->Id, [&](auto list) { invitees = list; }, on_error)));
  ASSERT_NE(invitees, nullptr);
  EXPECT_EQ(*invitees->data, (model::List<std::string>{neighbour}));
  // The show is made active straight in the world, stamped with the server's current time. The
  // stamp must come before the clock moves, so that 25 hours have passed since activation when the
  // prize is claimed.
  server_.WithWorld([&](server::World& world) {
    model::DictionaryFashionShow& show = *world.FindShow(joined->Id);
    show.Status = std::string(model::DictionaryFashionShow::StatusActive);
    show.ActivatedAt = server::FormatUtc(server_.NowUnix());
    return 0;
  });
  server_.AdvanceClock(std::chrono::hours(25));
  int32_t rank = 0;
  ASSERT_TRUE(Run(Ops().RequestFashionShowClaimPrize(
      joined->Id, my_entry, [&](int32_t r) { rank = r; }, on_error)));
  ASSERT_EQ(failed, 0);
  // The exact place depends on the other entries, so any rank from 1 to 3 is accepted.
  EXPECT_GE(rank, 1);
  EXPECT_LE(rank, 3);
  // The show is read again after the claim. It must now be finished, and the player's own entry
  // must record that its prize has been taken.
  model::Shared<model::DictionaryFashionShow> ended;
  ASSERT_TRUE(Run(Ops().RequestFashionShow(
      joined->Id, [&](auto show) { ended = show; }, on_error)));
  ASSERT_NE(ended, nullptr);
  EXPECT_EQ(ended->Status, model::DictionaryFashionShow::StatusFinished);
  for (const auto& e : *ended->Participants) {
    if (e->Id == my_entry) {
      EXPECT_EQ(e->Prize, model::DictionaryFashionShowEntry::PrizeClaimed);
    }
  }
  ASSERT_NO_FATAL_FAILURE(Refresh());
  ExpectCountersAgree("claiming a prize");

  // A free gift sent to a friend; two received, one accepted and the rest ignored. The gifts the
  // world seeds for new players go first, so the counts below are this test's own.
  server_.WithWorld([&](server::World& world) {
    world.FindUser(me_.user_id)->ReceivedGifts->clear();
    world.FindUser(friend_guest.user_id)->ReceivedGifts->clear();
    // Adds this player to the friend's own list. Only the friend's record is edited here, not this
    // player's.
    auto me_as_friend = std::make_shared<model::JsonFriend>();
    me_as_friend->id = std::to_string(me_.user_id);
    me_as_friend->type = "Friend";
    world.FindUser(friend_guest.user_id)->friends->push_back(me_as_friend);
    return 0;
  });
  model::Shared<model::JsonStringDataListResponse> sent;
  ASSERT_TRUE(Run(Ops().RequestSendFreeGift(
      "1010", {friend_id}, [&](auto list) { sent = list; }, on_error)));
  ASSERT_NE(sent, nullptr);
  EXPECT_EQ(*sent->data, (model::List<std::string>{friend_id}));
  model::Shared<model::JsonStringDataListResponse> gifted;
  ASSERT_TRUE(Run(Net::GetFriendsReceivedFreeGiftInvitees(
      "1010", [&](auto list) { gifted = list; }, on_error)));
  ASSERT_NE(gifted, nullptr);
  EXPECT_EQ(*gifted->data, (model::List<std::string>{friend_id}));
  // Exactly one gift is expected because the friend's received gifts were cleared above.
  EXPECT_EQ(server_.WithWorld([&](server::World& w) {
    return w.FindUser(friend_guest.user_id)->ReceivedGifts->size();
  }),
            1u);
  // Become switches the session, so the gifts below are sent by two different players. The test
  // returns to its own player before it reads what has arrived.
  friend_guest.Become();
  ASSERT_TRUE(
      Run(Ops().RequestSendFreeGift("1011", {std::to_string(me_.user_id)}, nullptr, on_error)));
  SocialPlayer(kFirstNeighbour).Become();
  ASSERT_TRUE(
      Run(Ops().RequestSendFreeGift("2001", {std::to_string(me_.user_id)}, nullptr, on_error)));
  me_.Become();
  model::Shared<model::User> reread;
  ASSERT_TRUE(Run(Net::RequestUser([&](auto user) { reread = user; })));
  ASSERT_NE(reread, nullptr);
  ASSERT_EQ(reread->ReceivedGifts->size(), 2u);
  int64_t clothing_gift = 0;
  // The order of the gifts is not relied on. The one to accept is found by its item, and the
  // request needs the id of the gift, not of the item.
  for (const auto& g : *reread->ReceivedGifts) {
    if (g->ItemId == 1011) clothing_gift = g->Id;
  }
  ASSERT_NE(clothing_gift, 0);
  const int32_t goods_before = WorldCount(*manager_->User()->Stockroom->Inventory, 2001);
  int gift_actions = 0;
  // The accept request names one gift, while the ignore request names none and takes all that
  // remain. The order matters: ignoring first would also remove the gift to be accepted.
  ASSERT_TRUE(Run(Ops().RequestAcceptGift(
      Address(UrlManager::UserActionGift, {{"giftId", std::to_string(clothing_gift)}}),
      [&] { ++gift_actions; }, on_error)));
  ASSERT_TRUE(Run(Ops().RequestIgnoreGift(
      Address(UrlManager::UserActionGifts, {}), [&] { ++gift_actions; }, on_error)));
  ASSERT_EQ(gift_actions, 2);
  ASSERT_NO_FATAL_FAILURE(ReloadBelongings());
  const auto& closet = *manager_->User()->Wardrobe->Closet;
  EXPECT_NE(std::find(closet.begin(), closet.end(), 1011), closet.end());
  // The good with id 2001 was in the ignored gift, so its stock must not grow.
  EXPECT_EQ(WorldCount(*manager_->User()->Stockroom->Inventory, 2001), goods_before);
  EXPECT_TRUE(server_.WithWorld(
      [&](server::World& w) { return w.FindUser(me_.user_id)->ReceivedGifts->empty(); }));
  ExpectBelongingsAgree("accepting and ignoring gifts");

  // Neighbour requests: one accepted, one declined, an old neighbour deleted.
  const Identity stranger = OtherGuest();
  // The two requests are written straight into this player's list, so that one can be accepted and
  // the other declined below.
  server_.WithWorld([&](server::World& world) {
    for (int64_t id : {friend_guest.user_id, stranger.user_id}) {
      auto request = std::make_shared<model::JsonFriend>();
      request->id = std::to_string(id);
      request->type = "Request";
      world.FindUser(me_.user_id)->friends->push_back(request);
    }
    return 0;
  });
  const int64_t old_neighbour = kFirstNeighbour + 4;
  int relations = 0;
  // Accepting, declining and deleting share one address template that differs only in the friend
  // id. The operation called decides what happens to the relation.
  ASSERT_TRUE(Run(Ops().RequestAcceptNeighbor(
      Address(UrlManager::UserActionRelations, {{"friendId", friend_id}}), [&] { ++relations; },
      on_error)));
  ASSERT_TRUE(Run(Ops().RequestDeclineNeighbor(
      Address(UrlManager::UserActionRelations, {{"friendId", std::to_string(stranger.user_id)}}),
      [&] { ++relations; }, on_error)));
  ASSERT_TRUE(Run(Ops().RequestDeleteNeighbor(
      Address(UrlManager::UserActionRelations, {{"friendId", std::to_string(old_neighbour)}}),
      [&] { ++relations; }, on_error)));
  ASSERT_EQ(relations, 3);
  ASSERT_TRUE(Run(Net::RequestUser([&](auto user) { reread = user; })));
  // Each relation becomes one string of id and type, such as "5:Neighbor", so a check can tell a
  // changed type from a missing person.
  std::vector<std::string> kinds;
  for (const auto& r : *reread->friends) kinds.push_back(r->id + ":" + r->type);
  EXPECT_TRUE(Contains(kinds, friend_id + ":Neighbor"));
  EXPECT_FALSE(Contains(kinds, std::to_string(stranger.user_id) + ":Request"));
  EXPECT_FALSE(Contains(kinds, std::to_string(old_neighbour) + ":Neighbor"));
  // Accepting works on both sides. The friend's record, where this player was entered as a Friend
  // earlier, must now show this player as a Neighbor.
  EXPECT_TRUE(server_.WithWorld([&](server::World& w) {
    for (const auto& r : *w.FindUser(friend_guest.user_id)->friends) {
      if (r->id == std::to_string(me_.user_id) && r->type == "Neighbor") return true;
    }
    return false;
  }));

  // A look saved into a friend's look book, read back, and deleted by its owner.
  model::Shared<model::UserAvatar> friends_look;
  ASSERT_TRUE(Run(Ops().RequestUsersAvatar(
      friend_guest.user_id, [&](auto avatar) { friends_look = avatar; }, on_error)));
  ASSERT_NE(friends_look, nullptr);
  EXPECT_EQ(*friends_look->Items, server_.WithWorld([&](server::World& w) {
    return *w.FindUser(friend_guest.user_id)->Avatar->Items;
  }));
  model::Shared<model::JsonLookBook> look;
  ASSERT_TRUE(Run(Ops().RequestSaveLookBook(
      friend_guest.user_id, manager_->User()->Avatar.get(), [&](auto l) { look = l; }, on_error)));
  ASSERT_NE(look, nullptr);
  // In a saved look, userId is the owner of the book and otherUserId is the player who made the
  // look. Both are ids as text.
  EXPECT_EQ(look->userId, friend_id);
  EXPECT_EQ(look->otherUserId, std::to_string(me_.user_id));
  std::shared_ptr<Net::LookBookEntries> book;
  ASSERT_TRUE(Run(Ops().RequestLookBookEntriesForUser(
      friend_id, [&](auto b) { book = b; }, on_error)));
  ASSERT_NE(book, nullptr);
  // The friend is a new guest whose book has had one look saved into it by this test, so the entry
  // read back must be that look.
  ASSERT_EQ(book->size(), 1u);
  EXPECT_EQ(book->front()->lookBookId, look->lookBookId);
  EXPECT_EQ(*book->front()->avatar->Items, *manager_->User()->Avatar->Items);
  model::Shared<model::JsonStringDataListResponse> dressed;
  ASSERT_TRUE(Run(Ops().GetFriendsReceivedLooksToday([&](auto d) { dressed = d; }, on_error)));
  ASSERT_NE(dressed, nullptr);
  EXPECT_EQ(*dressed->data, (model::List<std::string>{friend_id}));
  // The look is in the friend's book, so the friend's session has to be active for the deletion.
  // The test's own player is restored right after it.
  friend_guest.Become();
  bool deleted = false;
  ASSERT_TRUE(Run(Ops().DeleteLookBookEntry(
      look->lookBookId, [&] { deleted = true; }, on_error)));
  me_.Become();
  EXPECT_TRUE(deleted);
  int64_t deleted_id = look->lookBookId;
  EXPECT_TRUE(server_.WithWorld([deleted_id](server::World& w) {
    return std::none_of(w.state().look_books.begin(), w.state().look_books.end(),
                        [&](const server::LookBookEntry& e) { return e.id == deleted_id; });
  }));

  // Clearance: the player's own items, and help for a friend's daily item.
  model::Shared<net::JsonUserClearanceResponse> mine;
  ASSERT_TRUE(Run(Net::GetUserClearance([&](auto c) { mine = c; }, on_error)));
  ASSERT_NE(mine, nullptr);
  ASSERT_EQ(mine->clearanceItems->size(), 2u);
  // The clearance request takes no user id and answers for whoever is signed in, so the friend's
  // items are read in the friend's session. The help is then posted as the test's own player.
  friend_guest.Become();
  model::Shared<net::JsonUserClearanceResponse> theirs;
  ASSERT_TRUE(Run(Net::GetUserClearance([&](auto c) { theirs = c; }, on_error)));
  me_.Become();
  ASSERT_NE(theirs, nullptr);
  ASSERT_FALSE(theirs->clearanceItems->empty());
  const auto daily = theirs->clearanceItems->front();
  // The help request below says "daily" and names this item, so the first item has to be of that
  // type.
  ASSERT_EQ(daily->clearanceType, net::JsonUserClearanceItem::ClearanceTypeDaily);
  model::Shared<net::JsonClearanceHelpResponse> help;
  ASSERT_TRUE(Run(Net::PostClearanceHelp(
      "daily", friend_id, std::to_string(daily->itemId), [&](auto h) { help = h; }, on_error)));
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->success);
  EXPECT_EQ(help->helperNumber, 1);
  // The friend's first item must list exactly one helper, this player, which agrees with the
  // helper number 1 in the answer.
  EXPECT_EQ(server_.WithWorld([&](server::World& w) {
    return w.state().clearance[friend_guest.user_id].front().helperIds;
  }),
            (std::vector<std::string>{std::to_string(me_.user_id)}));

  // The club: bought, read, cancelled and read again.
  const std::string club = "com.quillora.vip.monthly";
  ASSERT_TRUE(Net::SynchronousRequestPurchase(
      "tx-club", club, server::Server::SignReceipt(kReceiptKey, "tx-club", club)));
  model::Shared<model::Subscriptions> subscriptions;
  // Reading the subscriptions also updates the held player, which is why the membership flag is
  // checked in both the answer and the manager.
  ASSERT_TRUE(Run(Ops().RequestUsersSubscriptions([&](auto s) { subscriptions = s; }, on_error)));
  ASSERT_NE(subscriptions, nullptr);
  EXPECT_TRUE(subscriptions->isVip);
  EXPECT_TRUE(manager_->User()->IsVip);
  bool cancelled = false;
  ASSERT_TRUE(Run(Ops().RequestCancelGoogleSubscription([&] { cancelled = true; }, on_error)));
  EXPECT_TRUE(cancelled);
  EXPECT_FALSE(server_.WithWorld([&](server::World& w) { return w.FindUser(me_.user_id)->IsVip; }));
  // The cancellation has already changed the world. This second read is what brings the change to
  // the held player.
  ASSERT_TRUE(Run(Ops().RequestUsersSubscriptions([&](auto s) { subscriptions = s; }, on_error)));
  EXPECT_FALSE(subscriptions->isVip);
  EXPECT_FALSE(manager_->User()->IsVip);

  // Friends owning an item, an item given from the closet, a photo and an app request.
  const int32_t neighbours_item = server_.WithWorld(
      [](server::World& w) { return w.FindUser(kFirstNeighbour)->Avatar->Items->front(); });
  model::Shared<model::JsonStringDataListResponse> owners;
  ASSERT_TRUE(Run(Ops().FindFriendsWithItem(
      std::to_string(neighbours_item), [&](auto o) { owners = o; }, on_error)));
  ASSERT_NE(owners, nullptr);
  EXPECT_TRUE(Contains(*owners->data, neighbour));
  auto gift_item = std::make_shared<model::Item>();
  // This is the item accepted as a gift earlier in the test, so it is in the closet and can be
  // given away. Only its id is filled in.
  gift_item->Id = 1011;
  model::Shared<model::JsonIntDataListResponse> closet_after;
  ASSERT_TRUE(Run(Ops().GiveItemFromCloset(
      gift_item, friend_id, [&](auto, std::string, auto c) { closet_after = c; }, on_error)));
  ASSERT_NE(closet_after, nullptr);
  ASSERT_NO_FATAL_FAILURE(ReloadBelongings());
  EXPECT_EQ(*closet_after->data, *manager_->User()->Wardrobe->Closet);
  ExpectBelongingsAgree("giving an item from the closet");
  // The length is given because the data contains zero bytes. Built from the pointer alone, the
  // string would stop at the first zero and keep 8 of the 12 bytes.
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\0", 12);
  model::Shared<model::JsonPhotoIdResponse> photo;
  ASSERT_TRUE(Run(Ops().UploadPhoto(
      png, [&](auto p) { photo = p; }, on_error)));
  ASSERT_NE(photo, nullptr);
  EXPECT_TRUE(server_.WithWorld(
      [&](server::World& w) { return w.state().photos.count(photo->photoId) == 1; }));
  bool relayed = false;
  ASSERT_TRUE(Run(Ops().FbAppRequest(
      "gift", "A look for you", neighbour, [&] { relayed = true; }, on_error)));
  EXPECT_TRUE(relayed);
  ASSERT_EQ(server_.AppRequests().size(), 1u);
  EXPECT_EQ(server_.AppRequests()[0].sender, me_.user_id);
  EXPECT_EQ(server_.AppRequests()[0].ids, neighbour);

  // The social network's friend list, as a player signed in with it.
  SocialPlayer(kFirstNeighbour).Become();
  std::string graph;
  ASSERT_TRUE(Run(Net::FacebookApiGet(
      "me/friends?fields=id,name", [&](std::string body) { graph = body; }, on_error)));
  me_.Become();
  // The graph's answer arrives as raw text, so the friend is looked for as a piece of that text,
  // which is printed if the search fails.
  EXPECT_NE(graph.find(std::to_string(kFirstNeighbour + 1)), std::string::npos) << graph;
  EXPECT_EQ(failed, 0);
}

TEST_F(TourEndToEndTest, SceneLoadsPurchasesAndAccount) {
  ASSERT_NO_FATAL_FAILURE(StartAsGuest());
  int failed = 0;
  auto on_error = [&] { ++failed; };
  // Refusals by the server arrive as codes and not through the plain failure callback. An empty
  // list after a purchase means that it was not refused.
  std::vector<model::ServerResponseErrorCode> codes;
  auto on_code = [&](model::ServerResponseErrorCode code) { codes.push_back(code); };

  // A neighbour's store visited, and the fashion-show scene loaded.
  Auth::SetNeighborId(kFirstNeighbour);
  // The request takes the neighbour from the session, so the neighbour id must be set before this
  // call. The results land in the manager, not in a callback.
  ASSERT_TRUE(Run(Net::RequestUserAndNeighborAndStore()));
  EXPECT_EQ(manager_->Neighbor()->Info->user_id, kFirstNeighbour);
  ASSERT_TRUE(Run(Net::RequestUserAndFashionShow()));
  EXPECT_NE(manager_->FashionShow(), nullptr);

  // Clothes bought from the neighbour's store and from a show entry.
  int32_t store_item = 0;
  int64_t show_item = 0, show_entry = 0;
  server_.WithWorld([&](server::World& world) {
    const auto& closet = *world.FindUser(me_.user_id)->Wardrobe->Closet;
    // Ownership is judged by the closet as it is before any purchase, so that each item picked
    // below is one the player can still buy.
    auto owned = [&](int64_t id) {
      return std::find(closet.begin(), closet.end(), id) != closet.end();
    };
    // Picks the first piece of clothing that has a coin price and is not owned. The loop runs on
    // to the end, but the test for zero keeps the first match.
    for (const auto& [id, item] : world.state().items) {
      if (item.kind == server::ItemInfo::Kind::kClothing && item.coins > 0 && !owned(id) &&
          store_item == 0) {
        store_item = item.id;
      }
    }
    // The neighbour offers it in the store visited.
    (*world.FindStore(kFirstNeighbour, 1)->store->Merchandise)[std::to_string(store_item)] = 2;
    for (const auto& e : *world.FindShow(2)->Participants) {
      for (int32_t id : *e->Avatar->Items) {
        // The show item must differ from the store item. Otherwise the first purchase would make
        // it owned, and the second would be refused like the repeated purchase further down.
        if (!owned(id) && id != store_item && show_item == 0) {
          show_item = id;
          show_entry = e->Id;
        }
      }
    }
    return 0;
  });
  ASSERT_NE(store_item, 0);
  ASSERT_NE(show_item, 0);
  const std::string me = std::to_string(me_.user_id);
  model::Shared<model::User> buyer;
  ASSERT_TRUE(Run(Net::RequestBuyItemAndUsersWardrobe(
      me, std::to_string(kFirstNeighbour), store_item, "1",
      [&](auto user, const std::string&) { buyer = user; }, on_code)));
  ASSERT_TRUE(codes.empty());
  ASSERT_NE(buyer, nullptr);
  const auto& bought = *buyer->Wardrobe->Closet;
  EXPECT_NE(std::find(bought.begin(), bought.end(), store_item), bought.end());
  // Cleared so that the next check cannot pass on the player returned by the first purchase.
  buyer = nullptr;
  ASSERT_TRUE(Run(Net::RequestBuyItemFromFashionShowAndUsersWardrobe(
      me, show_item, 2, show_entry, [&](auto user, const std::string&) { buyer = user; },
      on_code)));
  ASSERT_TRUE(codes.empty());
  ASSERT_NE(buyer, nullptr);
  EXPECT_NE(std::find(buyer->Wardrobe->Closet->begin(), buyer->Wardrobe->Closet->end(), show_item),
            buyer->Wardrobe->Closet->end());
  // The same item again is the server's in-band refusal, handed over as its code.
  ASSERT_TRUE(Run(Net::RequestBuyItemAndUsersWardrobe(
      me, std::to_string(kFirstNeighbour), store_item, "1",
      [&](auto user, const std::string&) { buyer = user; }, on_code)));
  EXPECT_EQ(codes.size(), 1u);
  // The one expected code is removed, because the check after the present again takes an empty
  // list as success.
  codes.clear();

  // A look of a friend's book bought as a present for that friend.
  const Identity friend_guest = OtherGuest();
  model::Shared<model::JsonLookBook> look;
  // Dressed in the clothes just bought, which the friend does not own.
  auto dressed = manager_->User()->Avatar->Clone();
  dressed->Items->assign({store_item, static_cast<int32_t>(show_item)});
  ASSERT_TRUE(Run(Ops().RequestSaveLookBook(
      friend_guest.user_id, dressed, [&](auto l) { look = l; }, on_error)));
  ASSERT_NE(look, nullptr);
  int64_t look_item = 0;
  server_.WithWorld([&](server::World& world) {
    const auto& theirs = *world.FindUser(friend_guest.user_id)->Wardrobe->Closet;
    // Finds an item of the look that the friend lacks. If both are missing, the later one is
    // taken, and either would do for the purchase.
    for (int32_t id : *look->avatar->Items) {
      if (std::find(theirs.begin(), theirs.end(), id) == theirs.end()) look_item = id;
    }
    return 0;
  });
  ASSERT_NE(look_item, 0);
  // The first argument is the receiver. The earlier purchases passed this player's own id; here it
  // is the friend's, so the item must appear in the friend's closet.
  ASSERT_TRUE(Run(Net::RequestBuyItemFromLookBookAndUsersWardrobe(
      std::to_string(friend_guest.user_id), look_item, look,
      [&](auto user, const std::string&) { buyer = user; }, on_code)));
  ASSERT_TRUE(codes.empty());
  EXPECT_TRUE(server_.WithWorld([&](server::World& w) {
    const auto& theirs = *w.FindUser(friend_guest.user_id)->Wardrobe->Closet;
    return std::find(theirs.begin(), theirs.end(), look_item) != theirs.end();
  }));
  ASSERT_NO_FATAL_FAILURE(ReloadBelongings());
  ExpectBelongingsAgree("buying clothes");

  // The account: tutorial end, ads consent, a data copy and the deletion request.
  int tutorial = 0;
  ASSERT_TRUE(Run(Net::RequestUserFinishTutorial([&] { ++tutorial; })));
  EXPECT_EQ(tutorial, 1);
  // Starts without a value, so a callback that never runs cannot be mistaken for the answer No.
  std::optional<model::PersonalizedAds> consent;
  ASSERT_TRUE(Run(Net::RequestPersonalizedAds(
      model::PersonalizedAds::No, [&](model::PersonalizedAds o) { consent = o; }, on_error)));
  EXPECT_EQ(consent, model::PersonalizedAds::No);
  std::string data_path, deletion_path;
  ASSERT_TRUE(Run(Net::RequestCollectingUserData(
      Form({{"type", "json"}}), [&](const std::string& p) { data_path = p; }, on_error)));
  ASSERT_TRUE(
      Run(Net::RequestUserDeletion([&](const std::string& p) { deletion_path = p; }, on_error)));
  EXPECT_EQ(failed, 0);
  // The paths are only required to be present, since their text is up to the server.
  EXPECT_FALSE(data_path.empty());
  EXPECT_FALSE(deletion_path.empty());
  // These requests change the account and not the held records, so their effects are read from the
  // world. The export type must be the "json" sent in the form.
  server_.WithWorld([&](server::World& world) {
    const model::User& user = *world.FindUser(me_.user_id);
    EXPECT_EQ(user.Stats->MobileTutorialStep, 1);
    EXPECT_EQ(user.Info->Personalized_Ads, model::PersonalizedAds::No);
    EXPECT_EQ(world.Player(me_.user_id).export_type, "json");
    EXPECT_TRUE(world.Player(me_.user_id).deletion_pending);
    return 0;
  });
}

TEST_F(TourEndToEndTest, AppleAccountComesBackToTheSamePlayer) {
  // Runs the whole sign-in and returns the player's id. It uses EXPECT and not ASSERT because a
  // lambda that returns a value cannot contain a fatal assertion.
  auto sign_in = [&] {
    int registered = 0, logged_in = 0, loaded = 0;
    EXPECT_TRUE(
        Run(Net::RequestAppleRegister("ann@example.org", "Ann Lee", AppleToken("apple-user-1"),
                                      "apple-user-1", [&] { ++registered; })));
    EXPECT_TRUE(Run(Net::RequestUserLogin([&] { ++logged_in; })));
    EXPECT_TRUE(Run(Net::RequestGameAndUserAndStore([&] { ++loaded; })));
    // The three callbacks add up to 3 when each has run once; a missing one makes the sum smaller.
    EXPECT_EQ(registered + logged_in + loaded, 3);
    return Auth::UserId();
  };
  const int64_t first = sign_in();
  ASSERT_NE(first, 0);
  EXPECT_FALSE(Auth::IsGuest());
  EXPECT_EQ(manager_->User()->Info->user_id, first);
  EXPECT_EQ(manager_->User()->Info->user_name, "Ann Lee");
  manager_->LogOut();
  // The second run registers with the same Apple user id after a log-out. It must lead back to the
  // existing player, so the id returned has to equal the first.
  EXPECT_EQ(sign_in(), first);
}

}  // namespace
}  // namespace game::e2e
