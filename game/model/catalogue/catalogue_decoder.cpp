/*
 * Turns a MessagePack body into catalogue records in one forward pass over a Reader.
 * DecodeCatalogue starts at Decoder::Root, which hands each known key to a list or map helper, and
 * these go down to element readers that fill one field each. A failed read returns false and is
 * passed straight up, so the Reader's state is what explains the error. A shared pointer target is
 * assigned only once its record or container is complete, so a half-read one never reaches the
 * caller.
 */
#include "game/model/catalogue/catalogue_decoder.h"

#include <string_view>
#include <type_traits>
#include <utility>

#include "game/model/catalogue/record_arena.h"

namespace game::model {
namespace {

using engine::msgpack::ErrorCode;
using engine::msgpack::Reader;

// Owns neither the reader nor the arena; both must outlive it. A method that reads a field or a
// record consumes exactly one value when it succeeds, nested contents included, which keeps the
// next read aligned.
class Decoder {
 public:
  Decoder(Reader& reader, RecordArena* arena) : r_(reader), arena_(arena) {}

  template <class T>
  std::shared_ptr<T> Make() {
    return MakeInArena<T>(arena_);
  }

  // Nil clears the optional while an empty string sets it to an empty value, so the two stay
  // distinguishable. The text is copied out of the view.
  bool Str(std::optional<std::string>* out) {
    std::string_view view;
    bool is_nil;
    if (!r_.ReadStrOrNil(&view, &is_nil)) return false;
    if (is_nil) {
      out->reset();
    } else {
      out->emplace(view);
    }
    return true;
  }

  // The number is cast without a check against the named enumerators, so code that switches on the
  // result must cope with values it does not know.
  template <class E>
  bool Enum16(E* out) {
    uint16_t v;
    if (!r_.ReadUint16(&v)) return false;
    *out = static_cast<E>(v);
    return true;
  }

  // Same cast as Enum16, but through a signed 32-bit read, so negative numbers can be read too.
  template <class E>
  bool Enum32(E* out) {
    int32_t v;
    if (!r_.ReadInt32(&v)) return false;
    *out = static_cast<E>(v);
    return true;
  }

  // Array-form records: nil is absent; elements past the known ones are skipped, missing ones
  // keep their defaults. `kElement(record, i)` reads element i. An array holding every known
  // element (the usual case) is read as a straight run of kElement at constant indices, which the
  // compiler folds to the bare reads; shorter arrays go element by element.
  template <uint32_t kKnown, auto kElement, class T>
  bool ArrayRecord(std::shared_ptr<T>* out) {
    uint32_t n;
    bool is_nil;
    if (!r_.ReadArrayHeaderOrNil(&n, &is_nil)) return false;
    if (is_nil) {
      out->reset();
      return true;
    }
    auto record = Make<T>();
    // With kKnown at 7, an array of 9 reads elements 0 to 6 and skips 7 and 8; an array of 5 fills
    // 0 to 4 only. An empty array still gives a record, unlike nil.
    if (n >= kKnown) {
      if (!InOrder<kElement>(*record, std::make_integer_sequence<uint32_t, kKnown>{})) return false;
      // The surplus has to be consumed although nothing stores it, or the next value would be read
      // from inside this array.
      for (uint32_t i = kKnown; i < n; ++i) {
        if (!r_.Skip()) return false;
      }
    } else {
      for (uint32_t i = 0; i < n; ++i) {
        if (!ElementAt<kElement>(*record, i)) return false;
      }
    }
    *out = std::move(record);
    return true;
  }

  // The fold over && runs left to right and stops at the first failure, so elements are read in
  // the order they are stored.
  template <auto kElement, class T, uint32_t... kIndex>
  bool InOrder(T& record, std::integer_sequence<uint32_t, kIndex...>) {
    return ((this->*kElement)(record, kIndex) && ...);
  }

  // The element-by-element path is rare: one out-of-line copy keeps the straight run compact.
  template <auto kElement, class T>
  [[gnu::noinline, gnu::cold]] bool ElementAt(T& record, uint32_t i) {
    return (this->*kElement)(record, i);
  }

  // Nil gives an absent list and a zero count an empty one. The element callback gets a pointer to
  // its slot and must consume one value.
  template <class ListT, class Element>
  bool List(std::shared_ptr<ListT>* out, Element&& element) {
    uint32_t n;
    bool is_nil;
    if (!r_.ReadArrayHeaderOrNil(&n, &is_nil)) return false;
    if (is_nil) {
      out->reset();
      return true;
    }
    std::shared_ptr<ListT> list;
    // A list with a polymorphic allocator must be given the arena's resource at construction;
    // built without it, its elements would come from the default memory resource.
    if constexpr (std::is_same_v<typename ListT::allocator_type,
                                 std::pmr::polymorphic_allocator<typename ListT::value_type>>) {
      list = MakeInArena<ListT>(arena_, arena_->resource());
    } else {
      list = Make<ListT>();
    }
    // All slots exist before the first read, so the pointers passed to the callback stay valid. A
    // nil record leaves a null pointer in its slot and the list keeps its length.
    list->resize(n);
    for (uint32_t i = 0; i < n; ++i) {
      if (!element(&(*list)[i])) return false;
    }
    *out = std::move(list);
    return true;
  }

  template <class V, class Value>
  bool IntMap(std::shared_ptr<OrderedMap<int32_t, V>>* out, Value&& value) {
    uint32_t n;
    bool is_nil;
    if (!r_.ReadMapHeaderOrNil(&n, &is_nil)) return false;
    if (is_nil) {
      out->reset();
      return true;
    }
    auto map = Make<OrderedMap<int32_t, V>>();
    map->reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
      // The position is taken before the key is read because a duplicate is noticed only after its
      // value has been decoded, when the reader is already past both. The error then points at the
      // repeated key.
      size_t key_at = r_.position();
      int32_t key;
      if (!r_.ReadInt32(&key)) return false;
      V v{};
      if (!value(&v)) return false;
      if (!map->Insert(key, std::move(v))) return r_.FailAt(ErrorCode::kDuplicateKey, key_at);
    }
    *out = std::move(map);
    return true;
  }

  // The element readers are always inlined so that the straight run loses its switches.
  [[gnu::always_inline]] bool AssetElement(ItemAsset& a, uint32_t i) {
    // An element's position is its only identity, so the case numbers are the storage layout.
    // Renumbering them would put values into the wrong fields.
    switch (i) {
      case 0:
        return r_.ReadInt32(&a.Id);
      case 1:
        return Enum16(&a.DisplayType);
      case 2:
        return Enum32(&a.PieceId);
      case 3:
        return r_.ReadInt32(&a.Version);
      case 4:
        return r_.ReadFloat32(&a.OffsetX);
      case 5:
        return r_.ReadFloat32(&a.OffsetY);
      case 6:
        return r_.ReadUint32(&a.AssetVersion);
      default:
        return r_.Skip();
    }
  }

  bool Asset(std::shared_ptr<ItemAsset>* out) {
    // The count must match the numbered cases, here 0 to 6. With 6 instead, a full array of 7
    // would have its AssetVersion skipped as surplus.
    return ArrayRecord<7, &Decoder::AssetElement>(out);
  }

  [[gnu::always_inline]] bool HairElement(HairVersion& h, uint32_t i) {
    switch (i) {
      case 0:
        return r_.ReadInt32(&h.Version);
      case 1:
        return Str(&h.Name);
      case 2:
        return Str(&h.Type);
      case 3:
        return r_.ReadInt32(&h.Cost);
      case 4:
        return Str(&h.Hex);
      case 5:
        return Str(&h.Url);
      default:
        return r_.Skip();
    }
  }

  bool Hair(std::shared_ptr<HairVersion>* out) {
    return ArrayRecord<6, &Decoder::HairElement>(out);
  }

  bool HairList(Item& item) {
    return List(&item.HairVersionInfo, [this](std::shared_ptr<HairVersion>* h) { return Hair(h); });
  }

  // The list is read into a local first because the item takes it through SetAssets; when the read
  // fails, the item is left untouched.
  bool AssetList(Item& item) {
    std::shared_ptr<ItemAssetList> assets;
    if (!List(&assets, [this](std::shared_ptr<ItemAsset>* a) { return Asset(a); })) return false;
    item.SetAssets(std::move(assets));
    return true;
  }

  [[gnu::always_inline]] bool ItemElement(Item& item, uint32_t i) {
    // Id comes late, at index 29, so an array of fewer than 30 elements leaves it at its default.
    // IntMap reads the map key separately and does not fill this field from it.
    switch (i) {
      case 0:
        return Str(&item.Name);
      case 1:
        return Enum16(&item.Type);
      case 2:
        return r_.ReadInt32(&item.Status);
      case 3:
        return r_.ReadInt32(&item.Category);
      case 4:
        return r_.ReadInt32(&item.CostInCredits);
      case 5:
        return r_.ReadInt32(&item.OriginalCostInCredits);
      case 6:
        return r_.ReadInt32(&item.CostInCoins);
      case 7:
        return r_.ReadInt32(&item.OriginalCostInCoins);
      case 8:
        return r_.ReadInt32(&item.RequiredLevel);
      case 9:
        return r_.ReadFloat32(&item.Markup);
      case 10:
        // The flags from IsPurchasable to IsPdd are read as integers, unlike ForceUnlock in a
        // collection, which is read as a boolean.
        return r_.ReadInt32(&item.IsPurchasable);
      case 11:
        return r_.ReadInt32(&item.IsVip);
      case 12:
        return r_.ReadInt32(&item.IsVipGift);
      case 13:
        return r_.ReadInt32(&item.IsVipStore);
      case 14:
        return r_.ReadInt32(&item.IsVipDecor);
      case 15:
        return r_.ReadInt32(&item.IsVipCollection);
      case 16:
        return r_.ReadInt32(&item.IsPdd);
      case 17:
        return r_.ReadInt32(&item.MaxGoods);
      case 18:
        return Enum16(&item.GoodsOrientation);
      case 19:
        return r_.ReadInt32(&item.GraphicXAnchor);
      case 20:
        return r_.ReadInt32(&item.GraphicYAnchor);
      case 21:
        return r_.ReadInt32(&item.GridSlotsWidth);
      case 22:
        return r_.ReadInt32(&item.GridSlotsHeight);
      case 23:
        return r_.ReadInt32(&item.GoodsContainerWidth);
      case 24:
        return r_.ReadInt32(&item.GoodsContainerHeight);
      case 25:
        return r_.ReadFloat32(&item.GoodsContainerX);
      case 26:
        return r_.ReadFloat32(&item.GoodsContainerY);
      case 27:
        return HairList(item);
      case 28:
        return AssetList(item);
      case 29:
        return r_.ReadInt32(&item.Id);
      case 30:
        return Str(&item.SearchText);
      default:
        return r_.Skip();
    }
  }

  bool ItemRecord(std::shared_ptr<Item>* out) {
    return ArrayRecord<31, &Decoder::ItemElement>(out);
  }

  [[gnu::always_inline]] bool CollectionElement(Collection& c, uint32_t i) {
    switch (i) {
      case 0:
        return r_.ReadInt32(&c.Id);
      case 1:
        return Str(&c.Name);
      case 2:
        return Enum16(&c.Type);
      case 3:
        return r_.ReadInt32(&c.RequiredLevel);
      case 4:
        return r_.ReadBool(&c.ForceUnlock);
      case 5:
        return r_.ReadInt32(&c.CostInCoins);
      case 6:
        return r_.ReadInt32(&c.CostInCredits);
      case 7:
        return Str(&c.Avatar);
      default:
        return r_.Skip();
    }
  }

  bool CollectionRecord(std::shared_ptr<Collection>* out) {
    return ArrayRecord<8, &Decoder::CollectionElement>(out);
  }

  // Malls come in a list and carry a text Id, so the duplicate check that IntMap makes on its keys
  // does not apply to them.
  [[gnu::always_inline]] bool MallElement(Mall& m, uint32_t i) {
    switch (i) {
      case 0:
        return Str(&m.Id);
      case 1:
        return Str(&m.Name);
      case 2:
        return Enum16(&m.Type);
      case 3:
        return Enum16(&m.Status);
      case 4:
        return r_.ReadBool(&m.Closed);
      case 5:
        return r_.ReadBool(&m.Overlay);
      case 6:
        return Str(&m.Asset);
      default:
        return r_.Skip();
    }
  }

  bool MallRecord(std::shared_ptr<Mall>* out) { return ArrayRecord<7, &Decoder::MallElement>(out); }

  bool IdList(std::shared_ptr<CategoryIds>* out) {
    return List(out, [this](int32_t* id) { return r_.ReadInt32(id); });
  }

  // Map-form records: keys are compared as raw bytes, exactly; other keys are skipped whole.
  template <class T, class Field>
  bool MapRecord(std::shared_ptr<T>* out, Field&& field) {
    uint32_t n;
    bool is_nil;
    if (!r_.ReadMapHeaderOrNil(&n, &is_nil)) return false;
    if (is_nil) {
      out->reset();
      return true;
    }
    auto record = Make<T>();
    // A known key that appears twice is read twice and the later value replaces the earlier,
    // whereas IntMap fails on a repeat. Keys that do not appear leave their fields at the
    // defaults.
    for (uint32_t i = 0; i < n; ++i) {
      std::string_view key;
      if (!r_.ReadStr(&key)) return false;
      int handled = field(*record, key);
      if (handled < 0) return false;
      if (handled == 0 && !r_.Skip()) return false;
    }
    *out = std::move(record);
    return true;
  }

  // 1: read, 0: not a key of the record, -1: error.
  static int Done(bool ok) { return ok ? 1 : -1; }

  // The four keys may come in any order, and an unknown one does not fail the decoding.
  bool Root(std::shared_ptr<Catalogue>* out) {
    return MapRecord(out, [this](Catalogue& c, std::string_view key) {
      if (key == "items") {
        return Done(IntMap(&c.items, [this](std::shared_ptr<Item>* v) { return ItemRecord(v); }));
      }
      if (key == "collections") {
        return Done(IntMap(&c.collections,
                           [this](std::shared_ptr<Collection>* v) { return CollectionRecord(v); }));
      }
      if (key == "malls") {
        return Done(List(&c.malls, [this](std::shared_ptr<Mall>* v) { return MallRecord(v); }));
      }
      if (key == "categories") {
        return Done(
            IntMap(&c.categories, [this](std::shared_ptr<CategoryIds>* v) { return IdList(v); }));
      }
      return 0;
    });
  }

  bool EditorAsset(std::shared_ptr<EditorItemAsset>* out) {
    return MapRecord(out, [this](EditorItemAsset& a, std::string_view key) {
      if (key == "id") return Done(r_.ReadInt32(&a.Id));
      if (key == "url") return Done(Str(&a.Url));
      if (key == "displayType") return Done(Enum16(&a.DisplayType));
      if (key == "pieceID") return Done(Enum32(&a.PieceId));
      if (key == "version") return Done(r_.ReadInt32(&a.Version));
      return 0;
    });
  }

  bool EditorItemRecord(std::shared_ptr<EditorItem>* out) {
    return MapRecord(out, [this](EditorItem& item, std::string_view key) {
      if (key == "id") return Done(r_.ReadInt32(&item.Id));
      if (key == "name") return Done(Str(&item.Name));
      // Read as a plain integer, where the array form of an item reads its Type as a 16-bit enum.
      if (key == "type") return Done(r_.ReadInt32(&item.Type));
      if (key == "category") return Done(r_.ReadInt32(&item.Category));
      if (key == "assets") {
        return Done(List(&item.Assets,
                         [this](std::shared_ptr<EditorItemAsset>* a) { return EditorAsset(a); }));
      }
      return 0;
    });
  }

 private:
  // Shared with the caller, who finds the position and any error there after the decoding.
  Reader& r_;
  RecordArena* arena_;
};

// Holds the arena for the length of one decoding.
struct ArenaHold {
  // The destructor releases on each return path. Do not copy this type: a copy would release the
  // same arena a second time.
  ArenaHold() : arena(RecordArena::Create()) {}
  ~ArenaHold() { arena->Release(); }
  RecordArena* arena;
};

}  // namespace

CatalogueDecodeResult DecodeCatalogue(std::span<const uint8_t> body) {
  CatalogueDecodeResult result;
  Reader reader(body);
  ArenaHold hold;
  Decoder decoder(reader, hold.arena);
  std::shared_ptr<Catalogue> catalogue;
  // Leftover bytes drop a catalogue that decoded fully. A nil body passes both checks with a null
  // catalogue, so callers must test the pointer as well as ok().
  if (decoder.Root(&catalogue) && reader.ExpectEnd()) {
    result.catalogue = std::move(catalogue);
    return result;
  }
  // The fixed prefix keeps the error from being empty, which is what makes ok() false.
  result.error = "catalogue does not decode: " + reader.ErrorText();
  return result;
}

// Does not demand the end of the input, so a caller can go on to read the value that follows.
std::shared_ptr<EditorItem> DecodeEditorItem(Reader& reader) {
  std::shared_ptr<EditorItem> item;
  ArenaHold hold;
  if (!Decoder(reader, hold.arena).EditorItemRecord(&item)) return nullptr;
  return item;
}

std::shared_ptr<EditorItemAsset> DecodeEditorItemAsset(Reader& reader) {
  std::shared_ptr<EditorItemAsset> asset;
  ArenaHold hold;
  if (!Decoder(reader, hold.arena).EditorAsset(&asset)) return nullptr;
  return asset;
}

}  // namespace game::model
