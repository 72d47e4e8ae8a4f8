/*
 * Exercises the MessagePack catalogue decoder against hand-made bodies and against the catalogue
 * writer. The fixed 124-byte body ties both sides to the same bytes, while many other bodies come
 * from small write functions that swap one element of a good record, so a failure points at one
 * rule. DecodeCatalogue gives back a status, an error text and a catalogue pointer, and the cases
 * check how these three go together. Round trips compare encoded bytes, so they lean on the
 * writer, which the worked example pins down.
 */
#include "game/model/catalogue/catalogue_decoder.h"

#include <gtest/gtest.h>

#include "game/model/catalogue/catalogue_writer.h"
#include "tests/game/model/catalogue/fixtures.h"

namespace game::model {
namespace {

using engine::msgpack::Writer;
using testing::Bytes;
using testing::Root;
using testing::RootWithItem;
using testing::WriteFn;

// Two catalogues are equal when they encode to the same bytes.
Bytes Canonical(const std::shared_ptr<Catalogue>& c) { return c ? EncodeCatalogue(*c) : Bytes{}; }

// Checks the decoder against bytes that the writer did not produce, so a mistake shared by writer
// and decoder cannot cancel out here.
TEST(CatalogueDecoderTest, WorkedExampleDecodesToTheTeeItem) {
  Bytes body = testing::WorkedExampleBody();
  // Checks the fixture itself first: a slip in its hex text shows up here rather than as a decoder
  // failure.
  ASSERT_EQ(body.size(), 124u);
  CatalogueDecodeResult result = DecodeCatalogue(body);
  ASSERT_TRUE(result.ok()) << result.error;
  const Catalogue& c = *result.catalogue;
  ASSERT_TRUE(c.items && c.collections && c.malls && c.categories);
  ASSERT_EQ(c.items->size(), 1u);
  const Item& item = **c.items->Find(1001);
  EXPECT_EQ(item.Id, 1001);
  EXPECT_EQ(item.Name, "Tee");
  EXPECT_EQ(item.Type, Item::ItemType::AvatarPart);
  EXPECT_EQ(item.Status, 1);
  // The body holds this as cd 01 f8, a 16-bit big-endian value: 1 * 256 + 248 = 504.
  EXPECT_EQ(item.Category, 504);
  EXPECT_EQ(item.CostInCredits, 0);
  EXPECT_EQ(item.CostInCoins, 250);
  EXPECT_EQ(item.RequiredLevel, 3);
  EXPECT_EQ(item.Markup, 0.0f);
  EXPECT_EQ(item.IsPurchasable, 1);
  EXPECT_EQ(item.IsVip, 0);
  EXPECT_EQ(item.GridSlotsWidth, 1);
  EXPECT_EQ(item.GridSlotsHeight, 1);
  EXPECT_EQ(item.HairVersionInfo, nullptr);
  // Reads assets_backing() and not Assets(), because Assets() creates an empty list when none is
  // stored and would hide a missing one.
  ASSERT_TRUE(item.assets_backing());
  ASSERT_EQ(item.assets_backing()->size(), 1u);
  const ItemAsset& asset = *item.assets_backing()->front();
  EXPECT_EQ(asset.Id, 7);
  EXPECT_EQ(asset.DisplayType, ItemAsset::ItemAssetDisplayType::ST);
  // The body holds the piece id as cc c9, an unsigned 8-bit 201, which is the number of
  // GARMENT_TOP.
  EXPECT_EQ(asset.PieceId, ItemAsset::ItemAssetPieceId::GARMENT_TOP);
  EXPECT_EQ(asset.AssetVersion, 2u);
  EXPECT_EQ(item.SearchText, "tee");
  EXPECT_TRUE(c.collections->empty());
  EXPECT_TRUE(c.malls->empty());
  ASSERT_EQ(c.categories->size(), 1u);
  EXPECT_EQ(**c.categories->Find(504), CategoryIds{1001});
}

// Fixes the writer's choice of encodings, on which the byte comparisons in the other tests rest.
// Zero floats stay full five-byte values (ca 00 00 00 00), while small integers take a single
// byte.
TEST(CatalogueDecoderTest, WriterReproducesTheWorkedExampleByteForByte) {
  EXPECT_EQ(EncodeCatalogue(*testing::WorkedExampleCatalogue()), testing::WorkedExampleBody());
}

// Counts stand at the front of maps and arrays, so each prefix from 0 to 123 bytes stops before
// something already announced. The decoder has to notice this at any point, and it must not hand
// out what it had read so far.
TEST(CatalogueDecoderTest, EveryTruncationOfTheWorkedExampleFails) {
  Bytes body = testing::WorkedExampleBody();
  for (size_t cut = 0; cut < body.size(); ++cut) {
    CatalogueDecodeResult result = DecodeCatalogue(std::span<const uint8_t>(body.data(), cut));
    EXPECT_FALSE(result.ok()) << "cut at " << cut;
    EXPECT_EQ(result.catalogue, nullptr) << "cut at " << cut;
  }
}

// An item array of `count` elements: the Tee item's own elements, then extras.
WriteFn TeeArray(uint32_t count, const WriteFn& extra = {}) {
  // Captures by value, because the returned function runs after this call has ended.
  return [count, extra](Writer& w) {
    w.WriteArrayHeader(count);
    auto tee = testing::TeeItem();
    // Stops at the smaller of the two counts: 29 leaves off the last two elements, while 33 writes
    // all 31 and then calls extra twice. A count above kItemElementCount needs a callable extra,
    // as calling an empty std::function throws.
    for (uint32_t i = 0; i < std::min(count, kItemElementCount); ++i) WriteItemElement(w, *tee, i);
    for (uint32_t i = kItemElementCount; i < count; ++i) extra(w);
  };
}

// The Tee item array with element `index` written by `write`.
WriteFn TeeWith(uint32_t index, const WriteFn& write) {
  // The other elements come from the Tee item and the count stays the same, so a rejected body can
  // be put down to the replaced element.
  return [index, write](Writer& w) {
    w.WriteArrayHeader(kItemElementCount);
    auto tee = testing::TeeItem();
    for (uint32_t i = 0; i < kItemElementCount; ++i) {
      if (i == index) {
        // Must emit exactly one MessagePack value, or the elements after it shift to the wrong
        // index.
        write(w);
      } else {
        WriteItemElement(w, *tee, i);
      }
    }
  };
}

// Builds a collections map with key 5 and one eight-element record. Only bool_index 4 puts
// bool_value in; with another index a plain false is written and bool_value is not called.
WriteFn Collection8(uint32_t bool_index, const WriteFn& bool_value) {
  return [=](Writer& w) {
    w.WriteMapHeader(1);
    w.WriteInt(5);
    w.WriteArrayHeader(8);
    w.WriteInt(5);
    w.WriteStr("Gala");
    w.WriteInt(3);
    w.WriteInt(10);
    if (bool_index == 4) {
      bool_value(w);
    } else {
      w.WriteBool(false);
    }
    w.WriteInt(100);
    w.WriteInt(7);
    w.WriteStr("{}");
  };
}

// Builds a one-entry mall list whose record has its booleans, Closed and Overlay, at elements 4
// and 5. An index outside these two writes false for both and never calls bool_value, which is why
// MallWith(9, {}) works with an empty function.
WriteFn MallWith(uint32_t bool_index, const WriteFn& bool_value) {
  return [=](Writer& w) {
    w.WriteArrayHeader(1);
    w.WriteArrayHeader(7);
    w.WriteStr("42");
    w.WriteStr("Mall");
    w.WriteInt(2);
    w.WriteInt(0);
    for (uint32_t i = 4; i <= 5; ++i) {
      if (i == bool_index) {
        bool_value(w);
      } else {
        w.WriteBool(false);
      }
    }
    w.WriteStr("m.png");
  };
}

WriteFn Int(int64_t v) {
  return [v](Writer& w) { w.WriteInt(v); };
}

// Looks up by the map key and not by the record's own Id, so it still finds the item when the
// record leaves Id at 0. The key must be present and its record must not be nil.
const Item& OnlyItem(const CatalogueDecodeResult& r) { return **r.catalogue->items->Find(1001); }

// One row of the table below. The decodes member is the expected ok(), and check looks closer at a
// body that did decode; an empty check leaves it at that.
struct EdgeCase {
  const char* name;
  Bytes body;
  bool decodes;
  std::function<void(const CatalogueDecodeResult&)> check;
};

TEST(CatalogueDecoderTest, EdgeCases) {
  // A map holding an array that holds an empty map and a binary value. Skipping it means following
  // the nested counts; stopping early would take its inner parts for the next elements.
  auto nested_map = [](Writer& w) {
    w.WriteMapHeader(1);
    w.WriteStr("deep");
    w.WriteArrayHeader(2);
    w.WriteMapHeader(0);
    w.WriteBin(Bytes{1, 2, 3});
  };
  auto far_too_deep = [](Writer& w) {
    // Writes 200000 one-byte array headers around a single nil. Skipping these with one function
    // call per level could exhaust the stack, so the decoder is expected to report an error
    // instead.
    for (int i = 0; i < 200000; ++i) w.WriteArrayHeader(1);
    w.WriteNil();
  };
  // Kept outside the table because the check of a 33-element case captures it by reference, so it
  // has to live until the loop is done.
  Bytes tee_31 = RootWithItem(1001, TeeArray(31));
  // Item flags and the collection and mall booleans follow opposite rules: flags such as IsVip are
  // integers and refuse true, while ForceUnlock, Closed and Overlay are MessagePack booleans and
  // refuse 1. A value of the wrong type fails the whole body, whereas a record that is merely
  // short leaves defaults in place.
  const std::vector<EdgeCase> cases = {
      {"extras nested far too deep are refused, not recursed into",
       RootWithItem(1001, TeeArray(33, far_too_deep)), false, {}},
      {"33 elements skip the extras, nested maps included",
       RootWithItem(1001, TeeArray(33, nested_map)), true,
       [&](const CatalogueDecodeResult& r) {
         // Compares with a record that has no extras, so skipping must have changed nothing in the
         // item and left the reader exactly at its end.
         EXPECT_EQ(Canonical(r.catalogue), Canonical(DecodeCatalogue(tee_31).catalogue));
       }},
      {"29 elements leave Id 0 and no search text", RootWithItem(1001, TeeArray(29)), true,
       [](const CatalogueDecodeResult& r) {
         // Elements 0 to 28 are present, so Id at element 29 and the search text at element 30
         // keep their defaults, while the map key is still 1001.
         EXPECT_EQ(OnlyItem(r).Id, 0);
         EXPECT_FALSE(OnlyItem(r).SearchText.has_value());
         EXPECT_EQ(OnlyItem(r).Name, "Tee");
       }},
      {"flag as true is rejected",
       RootWithItem(1001, TeeWith(11, [](Writer& w) { w.WriteBool(true); })), false, {}},
      {"flag as integer 1 is set", RootWithItem(1001, TeeWith(11, Int(1))), true,
       [](const CatalogueDecodeResult& r) { EXPECT_EQ(OnlyItem(r).IsVip, 1); }},
      {"flag as 2 is kept as 2", RootWithItem(1001, TeeWith(16, Int(2))), true,
       [](const CatalogueDecodeResult& r) { EXPECT_EQ(OnlyItem(r).IsPdd, 2); }},
      {"ForceUnlock as 1 is rejected",
       Root({{"collections", Collection8(4, Int(1))}}), false, {}},
      {"ForceUnlock as true", Root({{"collections", Collection8(4, [](Writer& w) {
                                       w.WriteBool(true);
                                     })}}),
       true,
       [](const CatalogueDecodeResult& r) {
         const Collection& c = **r.catalogue->collections->Find(5);
         EXPECT_TRUE(c.ForceUnlock);
         EXPECT_EQ(c.Type, Collection::CollectionType::Vip);
         // Coins come before credits in the record: 100 is element 5 and 7 is element 6.
         EXPECT_EQ(c.CostInCoins, 100);
         EXPECT_EQ(c.CostInCredits, 7);
       }},
      {"Closed as 1 is rejected", Root({{"malls", MallWith(4, Int(1))}}), false, {}},
      {"Overlay as 1 is rejected", Root({{"malls", MallWith(5, Int(1))}}), false, {}},
      {"Markup as integer 2 reads 2.0", RootWithItem(1001, TeeWith(9, Int(2))), true,
       [](const CatalogueDecodeResult& r) { EXPECT_EQ(OnlyItem(r).Markup, 2.0f); }},
      {"Markup as float 64 is narrowed",
       RootWithItem(1001, TeeWith(9, [](Writer& w) { w.WriteFloat64(1.25); })), true,
       [](const CatalogueDecodeResult& r) { EXPECT_EQ(OnlyItem(r).Markup, 1.25f); }},
      {"AssetVersion -1 is rejected", RootWithItem(1001, TeeWith(28, [](Writer& w) {
                                                     w.WriteArrayHeader(1);
                                                     // Seven elements, as in the worked example's asset:
                                                     // six zeros, then -1 in the last place, where that
                                                     // asset has its AssetVersion 2.
                                                     w.WriteArrayHeader(7);
                                                     for (int i = 0; i < 6; ++i) w.WriteInt(0);
                                                     w.WriteInt(-1);
                                                   })),
       false, {}},
      {"enumeration 70000 is rejected", RootWithItem(1001, TeeWith(1, Int(70000))), false, {}},
      {"enumeration 99 reads 99", RootWithItem(1001, TeeWith(18, Int(99))), true,
       [](const CatalogueDecodeResult& r) {
         // Compares the plain number, since a value in range is kept as read. The 70000 of the
         // case before does not fit 16 bits and is refused.
         EXPECT_EQ(static_cast<int>(OnlyItem(r).GoodsOrientation), 99);
       }},
      {"Status out of int32 range is rejected",
       RootWithItem(1001, TeeWith(2, Int(int64_t{1} << 31))), false, {}},
      {"nil Assets leaves no list", RootWithItem(1001, TeeWith(28, [](Writer& w) {
                                                   w.WriteNil();
                                                 })),
       true,
       [](const CatalogueDecodeResult& r) {
         EXPECT_EQ(OnlyItem(r).assets_backing(), nullptr);
       }},
      {"nil Name leaves no text", RootWithItem(1001, TeeWith(0, [](Writer& w) { w.WriteNil(); })),
       true, [](const CatalogueDecodeResult& r) { EXPECT_FALSE(OnlyItem(r).Name.has_value()); }},
      {"bin where text stands is rejected", RootWithItem(1001, TeeWith(0, [](Writer& w) {
                                                           w.WriteBin(Bytes{'T'});
                                                         })),
       false, {}},
      {"a map where an item array stands is rejected", RootWithItem(1001, [](Writer& w) {
         w.WriteMapHeader(0);
       }),
       false, {}},
      {"a nil item record is kept as absent", RootWithItem(1001, [](Writer& w) { w.WriteNil(); }),
       true,
       [](const CatalogueDecodeResult& r) {
         // Asserted first because Find gives null for a missing key and the next line dereferences
         // it. A nil record keeps its key, which sets it apart from an item that is not listed.
         ASSERT_TRUE(r.catalogue->items->Contains(1001));
         EXPECT_EQ(*r.catalogue->items->Find(1001), nullptr);
       }},
      {"duplicate item key fails the whole body", Root({{"items", [](Writer& w) {
                                                           w.WriteMapHeader(2);
                                                           w.WriteInt(1001);
                                                           // Both records are well formed and identical, so the
                                                           // repeated key is the only reason to fail.
                                                           TeeArray(31)(w);
                                                           w.WriteInt(1001);
                                                           TeeArray(31)(w);
                                                         }}}),
       false, {}},
      {"duplicate category key fails", Root({{"categories", [](Writer& w) {
                                                w.WriteMapHeader(2);
                                                w.WriteInt(504);
                                                // The first value is nil, so the duplicate has to be
                                                // found by its key and not by whether a list is
                                                // already there.
                                                w.WriteNil();
                                                w.WriteUint16(504);
                                                w.WriteArrayHeader(0);
                                              }}}),
       false, {}},
      {"a text item key is rejected", Root({{"items", [](Writer& w) {
                                               w.WriteMapHeader(1);
                                               w.WriteStr("1001");
                                               TeeArray(31)(w);
                                             }}}),
       false, {}},
      {"wrong-case and unknown root keys are skipped whole",
       Root({{"Items", TeeArray(40, nested_map)}, {"version", nested_map}, {"malls", [](Writer& w) {
                                                                             w.WriteNil();
                                                                           }}}),
       true,
       [](const CatalogueDecodeResult& r) {
         // The 40-element value under the wrongly cased key is passed over without being read as
         // an item map, which it could not be.
         EXPECT_EQ(r.catalogue->items, nullptr);
         EXPECT_EQ(r.catalogue->malls, nullptr);
       }},
      {"a root without malls has no mall list", RootWithItem(1001, TeeArray(31)), true,
       [](const CatalogueDecodeResult& r) {
         EXPECT_EQ(r.catalogue->malls, nullptr);
         // A key that is left out gives null and not an empty map; empty means that the key was
         // there with no entries.
         EXPECT_EQ(r.catalogue->collections, nullptr);
       }},
      {"a root key written as str 8 matches", [] {
         Writer w;
         w.WriteFixMap(1);
         // These calls pick wide forms where short ones would do: five letters fit a fixstr and an
         // empty array fits one byte. The decoder has to compare the text and not its encoding.
         w.WriteStr8("malls");
         w.WriteArray32(0);
         return w.Take();
       }(),
       true, [](const CatalogueDecodeResult& r) { ASSERT_NE(r.catalogue->malls, nullptr); }},
      {"a root key standing twice keeps the later value",
       Root({{"malls", MallWith(9, {})}, {"malls", [](Writer& w) { w.WriteArrayHeader(0); }}}),
       true, [](const CatalogueDecodeResult& r) { EXPECT_TRUE(r.catalogue->malls->empty()); }},
      {"a text root key is required", [] {
         Writer w;
         w.WriteFixMap(1);
         w.WriteInt(1);
         w.WriteNil();
         return w.Take();
       }(),
       false, {}},
      {"a nil body holds no catalogue", Bytes{0xc0}, true,
       [](const CatalogueDecodeResult& r) { EXPECT_EQ(r.catalogue, nullptr); }},
      {"an array root is rejected", Bytes{0x90}, false, {}},
      {"bytes after the root are rejected", [] {
         Bytes b = testing::WorkedExampleBody();
         // The body before this byte is complete, so a single trailing nil is all that is wrong.
         b.push_back(0xc0);
         return b;
       }(),
       false, {}},
      {"an empty body is rejected", Bytes{}, false, {}},
  };
  for (const EdgeCase& c : cases) {
    // Puts the case name into the failure messages below, including those raised inside check.
    SCOPED_TRACE(c.name);
    CatalogueDecodeResult result = DecodeCatalogue(c.body);
    // Success is judged by ok() alone, because a nil body decodes without error and still has a
    // null catalogue.
    EXPECT_EQ(result.ok(), c.decodes) << result.error;
    if (!c.decodes) {
      // A failure must hand out no partly filled catalogue and must say why.
      EXPECT_EQ(result.catalogue, nullptr);
      EXPECT_FALSE(result.error.empty());
    } else if (c.check && result.ok()) {
      c.check(result);
    }
  }
}

// Writes the root entries in reverse and expects the same catalogue. Each value is cut from a body
// made by the writer, so just the order differs.
TEST(CatalogueDecoderTest, RootKeyOrderDoesNotMatter) {
  auto c = testing::WorkedExampleCatalogue();
  auto collection = std::make_shared<Collection>();
  collection->Id = 9;
  collection->Name = "Spring";
  collection->Type = Collection::CollectionType::Premium;
  c->collections->Insert(9, collection);
  auto mall = std::make_shared<Mall>();
  mall->Id = "12";
  mall->Type = Mall::MallType::VipStore;
  c->malls->push_back(mall);
  Bytes in_order = EncodeCatalogue(*c);
  auto value_of = [&](const char* key) -> WriteFn {
    // Takes key by value because it is a parameter of value_of, which has returned by the time
    // Root calls this function.
    return [&, key](Writer& w) {
      // Holds a single member, so the encoded root has one entry and the wanted value is the rest
      // of the body after the key.
      Catalogue only;
      std::string k = key;
      if (k == "items") only.items = c->items;
      if (k == "collections") only.collections = c->collections;
      if (k == "malls") only.malls = c->malls;
      if (k == "categories") only.categories = c->categories;
      Bytes b = EncodeCatalogue(only);
      // Drop the one-entry root header and the key: keep the value bytes.
      size_t skip = 1 + 1 + k.size();
      // For items the skip is 1 + 1 + 5 = 7 bytes. The two single bytes hold as long as the root
      // has under 16 entries and the key under 32 characters.
      w.WriteRaw(std::span<const uint8_t>(b).subspan(skip));
    };
  };
  Bytes reversed = Root({{"categories", value_of("categories")},
                         {"malls", value_of("malls")},
                         {"collections", value_of("collections")},
                         {"items", value_of("items")}});
  // Without this the test could pass on two identical bodies and show nothing about order.
  ASSERT_NE(reversed, in_order);
  CatalogueDecodeResult result = DecodeCatalogue(reversed);
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(Canonical(result.catalogue), in_order);
}

TEST(CatalogueDecoderTest, RecordsRoundTripThroughTheWriter) {
  auto c = testing::WorkedExampleCatalogue();
  auto item = std::make_shared<Item>();
  item->Id = -5;
  // A length of 300 does not fit one byte, so this text needs a 16-bit length.
  item->Name = std::string(300, 'n');
  // 1.2 has no exact binary form, so the exact comparison below notices a change in even the last
  // bit.
  item->Markup = 1.2f;
  item->GoodsContainerX = -3.5f;
  item->OriginalCostInCredits = -70000;
  item->HairVersionInfo = std::make_shared<HairVersionList>();
  auto hair = std::make_shared<HairVersion>();
  hair->Version = 2;
  hair->Name = "Auburn";
  hair->Type = "Credit";
  hair->Cost = 15;
  hair->Hex = "#a52a2a";
  item->HairVersionInfo->push_back(hair);
  // A null entry has to keep its place in the list; it comes back as null at index 1.
  item->HairVersionInfo->push_back(nullptr);
  c->items->Insert(-5, item);
  auto mall = std::make_shared<Mall>();
  // Mall ids are text: this one is beyond the 32-bit range and would not survive a turn into
  // int32_t.
  mall->Id = "9000000000";
  mall->Status = Mall::MallStatus::Recommended;
  mall->Closed = true;
  mall->Overlay = true;
  c->malls->push_back(mall);
  Bytes body = EncodeCatalogue(*c);
  CatalogueDecodeResult result = DecodeCatalogue(body);
  ASSERT_TRUE(result.ok()) << result.error;
  // Equal bytes alone could hide a swap made by both writer and decoder, so some members are also
  // read back by name.
  EXPECT_EQ(EncodeCatalogue(*result.catalogue), body);
  const Item& back = **result.catalogue->items->Find(-5);
  EXPECT_EQ(back.Markup, 1.2f);
  EXPECT_EQ(back.HairVersionInfo->at(0)->Type, "Credit");
  EXPECT_EQ(back.HairVersionInfo->at(1), nullptr);
  // File order is kept.
  EXPECT_EQ(result.catalogue->items->entry(0).first, 1001);
  EXPECT_EQ(result.catalogue->items->entry(1).first, -5);
}

// Editor asset records are maps with text keys and not positional arrays, so a member is found by
// the exact spelling of its key. A filled record makes the round trip first, then a hand-made one
// tries a key in the wrong case.
TEST(CatalogueDecoderTest, EditorRecordsMatchKeysExactly) {
  EditorItem item;
  item.Id = 3;
  item.Name = "Hat";
  item.Type = 4;
  item.Category = 501;
  item.Assets = std::make_shared<std::vector<std::shared_ptr<EditorItemAsset>>>();
  auto asset = std::make_shared<EditorItemAsset>();
  asset->Id = 8;
  asset->Url = "u";
  asset->DisplayType = ItemAsset::ItemAssetDisplayType::AP;
  asset->PieceId = EditorItemAsset::ItemAssetPieceId::HAT;
  asset->Version = 1;
  item.Assets->push_back(asset);
  Writer w;
  WriteEditorItem(w, item);
  engine::msgpack::Reader r(w.bytes());
  auto back = DecodeEditorItem(r);
  ASSERT_TRUE(back) << r.ErrorText();
  EXPECT_EQ(back->Id, 3);
  EXPECT_EQ(back->Category, 501);
  ASSERT_EQ(back->Assets->size(), 1u);
  EXPECT_EQ(back->Assets->at(0)->PieceId, EditorItemAsset::ItemAssetPieceId::HAT);
  EXPECT_EQ(back->Assets->at(0)->DisplayType, ItemAsset::ItemAssetDisplayType::AP);

  // "pieceid" is not "pieceID": skipped, the id stays at its default.
  Writer w2;
  w2.WriteFixMap(2);
  w2.WriteStr("pieceid");
  w2.WriteInt(108);
  w2.WriteStr("id");
  w2.WriteInt(8);
  engine::msgpack::Reader r2(w2.bytes());
  auto asset_back = DecodeEditorItemAsset(r2);
  ASSERT_TRUE(asset_back);
  // The id after the unknown key still arrives, so the value 108 was skipped along with its key.
  EXPECT_EQ(asset_back->Id, 8);
  EXPECT_EQ(asset_back->PieceId, EditorItemAsset::ItemAssetPieceId::UNDEFINED);
}

}  // namespace
}  // namespace game::model
