/*
 * Encodes catalogue records as MessagePack through an engine writer that every function takes by
 * reference and appends to. Game records go out as positional arrays, so a field is known only by
 * its place, while the root catalogue and the editor records are maps with string keys. Each
 * function writes a header with a fixed or computed count and must then write exactly that many
 * values, or what follows is read out of step. WriteCatalogue calls the record writers through the
 * List and IntMap helpers, and EncodeCatalogue wraps it all into a byte vector.
 */
#include "game/model/catalogue/catalogue_writer.h"

namespace game::model {
namespace {

using engine::msgpack::Writer;

void Text(Writer& w, const std::optional<std::string>& text) {
  if (text) {
    w.WriteStr(*text);
  } else {
    w.WriteNil();
  }
}

template <class E>
void Enum(Writer& w, E value) {
  // The enumerator's number is what gets stored, so renumbering an enum changes the meaning of
  // data already written.
  w.WriteInt(static_cast<int64_t>(value));
}

template <class ListT, class Fn>
void List(Writer& w, const std::shared_ptr<ListT>& list, Fn&& write) {
  // A null list and an empty one stay distinct: null becomes nil, empty becomes an array header of
  // 0.
  if (!list) {
    w.WriteNil();
    return;
  }
  w.WriteArrayHeader(static_cast<uint32_t>(list->size()));
  for (const auto& element : *list) {
    if (element) {
      write(w, *element);
    } else {
      // A null element still takes its place as nil, because the header has already promised
      // size() elements.
      w.WriteNil();
    }
  }
}

// An id-keyed map; absent values are written as nil.
template <class V, class Fn>
void IntMap(Writer& w, const OrderedMap<int32_t, std::shared_ptr<V>>& map, Fn&& write) {
  w.WriteMapHeader(static_cast<uint32_t>(map.size()));
  // Entries go out in the order they were added to the map, not sorted by id, so the same
  // insertions give the same bytes.
  for (const auto& [id, value] : map) {
    w.WriteInt(id);
    if (value) {
      write(w, *value);
    } else {
      w.WriteNil();
    }
  }
}

void WriteIds(Writer& w, const CategoryIds& ids) {
  w.WriteArrayHeader(static_cast<uint32_t>(ids.size()));
  for (int32_t id : ids) w.WriteInt(id);
}

}  // namespace

void WriteItemAsset(Writer& w, const ItemAsset& a) {
  w.WriteArrayHeader(7);
  w.WriteInt(a.Id);
  Enum(w, a.DisplayType);
  Enum(w, a.PieceId);
  w.WriteInt(a.Version);
  w.WriteFloat32(a.OffsetX);
  w.WriteFloat32(a.OffsetY);
  // Goes through WriteUint, unlike the other numbers here, because AssetVersion is unsigned; the
  // seven values must keep this order.
  w.WriteUint(a.AssetVersion);
}

void WriteHairVersion(Writer& w, const HairVersion& h) {
  w.WriteArrayHeader(6);
  w.WriteInt(h.Version);
  Text(w, h.Name);
  Text(w, h.Type);
  w.WriteInt(h.Cost);
  Text(w, h.Hex);
  Text(w, h.Url);
}

void WriteItemElement(Writer& w, const Item& item, uint32_t index) {
  // The case number is the element's position in the array. Inserting a case in the middle would
  // shift every later field; a new one belongs after 30, together with a larger kItemElementCount.
  switch (index) {
    case 0:
      return Text(w, item.Name);
    case 1:
      return Enum(w, item.Type);
    case 2:
      return w.WriteInt(item.Status);
    case 3:
      return w.WriteInt(item.Category);
    case 4:
      return w.WriteInt(item.CostInCredits);
    case 5:
      return w.WriteInt(item.OriginalCostInCredits);
    case 6:
      return w.WriteInt(item.CostInCoins);
    case 7:
      return w.WriteInt(item.OriginalCostInCoins);
    case 8:
      return w.WriteInt(item.RequiredLevel);
    case 9:
      return w.WriteFloat32(item.Markup);
    case 10:
      // Elements 10 to 16 are written as integers, not with WriteBool as the collection and mall
      // flags are.
      return w.WriteInt(item.IsPurchasable);
    case 11:
      return w.WriteInt(item.IsVip);
    case 12:
      return w.WriteInt(item.IsVipGift);
    case 13:
      return w.WriteInt(item.IsVipStore);
    case 14:
      return w.WriteInt(item.IsVipDecor);
    case 15:
      return w.WriteInt(item.IsVipCollection);
    case 16:
      return w.WriteInt(item.IsPdd);
    case 17:
      return w.WriteInt(item.MaxGoods);
    case 18:
      return Enum(w, item.GoodsOrientation);
    case 19:
      return w.WriteInt(item.GraphicXAnchor);
    case 20:
      return w.WriteInt(item.GraphicYAnchor);
    case 21:
      return w.WriteInt(item.GridSlotsWidth);
    case 22:
      return w.WriteInt(item.GridSlotsHeight);
    case 23:
      return w.WriteInt(item.GoodsContainerWidth);
    case 24:
      return w.WriteInt(item.GoodsContainerHeight);
    case 25:
      return w.WriteFloat32(item.GoodsContainerX);
    case 26:
      return w.WriteFloat32(item.GoodsContainerY);
    case 27:
      return List(w, item.HairVersionInfo, WriteHairVersion);
    case 28:
      return List(w, item.assets_backing(), WriteItemAsset);
    case 29:
      // The id sits near the end of the array, at position 29, not first as in assets and
      // collections.
      return w.WriteInt(item.Id);
    case 30:
      return Text(w, item.SearchText);
    default:
      // An index past 30 gives nil, so a caller that announces a longer array can still fill every
      // place.
      return w.WriteNil();
  }
}

void WriteItem(Writer& w, const Item& item) {
  w.WriteArrayHeader(kItemElementCount);
  for (uint32_t i = 0; i < kItemElementCount; ++i) WriteItemElement(w, item, i);
}

void WriteCollection(Writer& w, const Collection& c) {
  w.WriteArrayHeader(8);
  w.WriteInt(c.Id);
  Text(w, c.Name);
  Enum(w, c.Type);
  w.WriteInt(c.RequiredLevel);
  w.WriteBool(c.ForceUnlock);
  w.WriteInt(c.CostInCoins);
  w.WriteInt(c.CostInCredits);
  Text(w, c.Avatar);
}

void WriteMall(Writer& w, const Mall& m) {
  w.WriteArrayHeader(7);
  Text(w, m.Id);
  Text(w, m.Name);
  Enum(w, m.Type);
  Enum(w, m.Status);
  w.WriteBool(m.Closed);
  w.WriteBool(m.Overlay);
  Text(w, m.Asset);
}

void WriteCatalogue(Writer& w, const Catalogue& c) {
  // The count repeats the four presence tests below, and both must change together. With only
  // items and malls set it is 2, and two key and value pairs follow.
  uint32_t members =
      (c.items ? 1 : 0) + (c.collections ? 1 : 0) + (c.malls ? 1 : 0) + (c.categories ? 1 : 0);
  w.WriteMapHeader(members);
  if (c.items) {
    w.WriteStr("items");
    IntMap(w, *c.items, WriteItem);
  }
  if (c.collections) {
    w.WriteStr("collections");
    IntMap(w, *c.collections, WriteCollection);
  }
  if (c.malls) {
    w.WriteStr("malls");
    // List takes the pointer itself, while IntMap needs the dereferenced map; the test above means
    // the nil branch for a null list is not reached here.
    List(w, c.malls, WriteMall);
  }
  if (c.categories) {
    w.WriteStr("categories");
    IntMap(w, *c.categories, WriteIds);
  }
}

std::vector<uint8_t> EncodeCatalogue(const Catalogue& catalogue) {
  Writer w(1024);
  WriteCatalogue(w, catalogue);
  return w.Take();
}

void WriteEditorItemAsset(Writer& w, const EditorItemAsset& a) {
  // Five pairs of key and value follow, so a new field needs both the pair and a higher count.
  w.WriteMapHeader(5);
  w.WriteStr("id");
  w.WriteInt(a.Id);
  w.WriteStr("url");
  Text(w, a.Url);
  w.WriteStr("displayType");
  Enum(w, a.DisplayType);
  w.WriteStr("pieceID");
  Enum(w, a.PieceId);
  w.WriteStr("version");
  w.WriteInt(a.Version);
}

void WriteEditorItem(Writer& w, const EditorItem& item) {
  w.WriteMapHeader(5);
  w.WriteStr("id");
  w.WriteInt(item.Id);
  w.WriteStr("name");
  Text(w, item.Name);
  w.WriteStr("type");
  // The editor item's type is passed as a number directly, without the Enum helper that
  // WriteItemElement uses.
  w.WriteInt(item.Type);
  w.WriteStr("category");
  w.WriteInt(item.Category);
  w.WriteStr("assets");
  List(w, item.Assets, WriteEditorItemAsset);
}

}  // namespace game::model
