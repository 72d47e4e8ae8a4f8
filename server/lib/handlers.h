// The route handlers; each runs with the world locked unless its route says otherwise.
#pragma once

#include "server/lib/routes.h"

namespace server::handlers {

// Account, player reads, configuration, batch.
Response Batch(Server& s, Request& r);
Response RemoteLog(Server& s, Request& r);
Response Register(Server& s, Request& r);
Response Login(Server& s, Request& r);
Response Game(Server& s, Request& r);
Response GetUser(Server& s, Request& r);
Response GetNeighbor(Server& s, Request& r);
Response GetStore(Server& s, Request& r);
Response GetSlotMachine(Server& s, Request& r);
Response GetRelations(Server& s, Request& r);
Response Progress(Server& s, Request& r);
Response Tutorial(Server& s, Request& r);
Response PersonalizedAds(Server& s, Request& r);
Response PrepareRequestedData(Server& s, Request& r);
Response RequestDeletion(Server& s, Request& r);
Response PrivacyPage(Server& s, Request& r);

// Purchases of catalogue items.
Response BuyFromStore(Server& s, Request& r);
Response BuyFromLookBook(Server& s, Request& r);
Response BuyFromFashionShow(Server& s, Request& r);

// The store floor.
Response Furniture(Server& s, Request& r);
Response GoodOnFurniture(Server& s, Request& r);
Response Restock(Server& s, Request& r);
Response Deliveries(Server& s, Request& r);
Response CoinBalance(Server& s, Request& r);

// Economy.
Response ClaimFiveDayRewards(Server& s, Request& r);
Response DailySpins(Server& s, Request& r);
Response FloorUnlock(Server& s, Request& r);
Response AdmobReward(Server& s, Request& r);
Response PendingMalls(Server& s, Request& r);
Response BuySpins(Server& s, Request& r);
Response BuyTokens(Server& s, Request& r);
Response BuyEnergy(Server& s, Request& r);
Response Purchase(Server& s, Request& r);

// Side games and closet.
Response SpinWheel(Server& s, Request& r);
Response PullSlots(Server& s, Request& r);
Response GetMysteryBox(Server& s, Request& r);
Response GuessMysteryBox(Server& s, Request& r);
Response PurchaseCollection(Server& s, Request& r);
Response OrderCollection(Server& s, Request& r);
Response SaveAvatar(Server& s, Request& r);
Response BuyHair(Server& s, Request& r);
Response BuyMakeup(Server& s, Request& r);
Response DeleteStockroomGood(Server& s, Request& r);
Response ToolGetItem(Server& s, Request& r);
Response ToolUpdateAsset(Server& s, Request& r);

// Fashion shows.
Response FashionShows(Server& s, Request& r);
Response CurrentFashionShow(Server& s, Request& r);
Response GetFashionShow(Server& s, Request& r);
Response Vote(Server& s, Request& r);
Response JoinFashionShow(Server& s, Request& r);
Response ClaimPrize(Server& s, Request& r);
Response GetInvites(Server& s, Request& r);
Response AddInvites(Server& s, Request& r);

// Gifts, neighbours, social network, look books.
Response SendFreeGift(Server& s, Request& r);
Response FreeGiftFriends(Server& s, Request& r);
Response ActionGifts(Server& s, Request& r);
Response ActionGift(Server& s, Request& r);
Response ActionRelations(Server& s, Request& r);
Response GraphApi(Server& s, Request& r);
Response GraphPicture(Server& s, Request& r);
Response AppRequest(Server& s, Request& r);
Response FriendsWithItem(Server& s, Request& r);
Response GiveItemFromCloset(Server& s, Request& r);
Response UploadPhoto(Server& s, Request& r);
Response LookBookEntries(Server& s, Request& r);
Response UsersAvatar(Server& s, Request& r);
Response SaveLookBook(Server& s, Request& r);
Response DeleteLookBook(Server& s, Request& r);
Response LookBookRecipients(Server& s, Request& r);

// Clearance and subscriptions.
Response UserClearance(Server& s, Request& r);
Response ClearanceHelp(Server& s, Request& r);
Response UserSubscriptions(Server& s, Request& r);
Response CancelGoogleSubscription(Server& s, Request& r);

// Shared rules.
// What anyone may see of a player: the id, the name and the avatar, and the number of store
// floors for a visit of the store.
std::string PublicProfileJson(const model::User& user, bool with_floors);
// Pays `price` of an item (coins when it has a coin price, else credits); false with the in-band
// answer in `failure` when the buyer cannot pay.
bool PayForItem(model::User& buyer, const ItemInfo& item, Response& failure);
// Puts a bought item where its kind belongs; false when the closet already holds it.
bool GiveItem(model::User& recipient, const ItemInfo& item);

}  // namespace server::handlers
