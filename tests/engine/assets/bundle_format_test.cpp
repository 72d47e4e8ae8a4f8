/*
 * Checks the bundle format from both sides: what the writer produces must read back unchanged, and
 * input that breaks a rule must be refused with an error naming it. Good bundles come from the
 * writer, while broken ones come from a small document model that emits msgpack directly, since it
 * can express mistakes such as duplicate keys. Structure and checksums are checked when a bundle
 * is parsed. Image size limits take effect later, when a single sprite is loaded, so one oversized
 * image leaves the others usable.
 */
#include "engine/assets/bundle_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "engine/assets/asset_bundle.h"
#include "engine/core/log.h"
#include "engine/io/msgpack/writer.h"
#include "tests/engine/assets/asset_test_util.h"

namespace engine {
namespace {

using testing_assets::PatternPng;
using testing_assets::PatternTexel;
using testing_assets::PatternTexture;
using testing_assets::PngClaimingSize;

TEST(BundleWriteRead, EntriesSurviveTheRoundTrip) {
  BundleWriter writer("item", "1313");
  writer.AddTexture("5001", *PatternTexture(6, 5, 1), {0.0f, 1.0f}, 300.0f);
  // The rect covers x 2 to 6 and y 1 to 7, inside the 8x8 image. The entry above has none and
  // stands for its whole image.
  writer.AddTexture("5002", *PatternTexture(8, 8, 2), {0.25f, 0.75f}, 100.0f, Rect(2, 1, 4, 6));
  std::vector<uint8_t> bytes = writer.Write();
  // Calling Write again also shows that it does not use up the entries added so far.
  EXPECT_EQ(bytes, writer.Write()) << "same input, same bytes";

  BundleContents contents;
  std::string error;
  ASSERT_TRUE(ParseBundle(bytes, {}, &contents, &error)) << error;
  EXPECT_EQ(contents.kind, "item");
  EXPECT_EQ(contents.id, "1313");
  ASSERT_EQ(contents.sprites.size(), 2u);
  EXPECT_EQ(contents.sprites[0].name, "5001");
  EXPECT_EQ(contents.sprites[1].name, "5002");
  EXPECT_EQ(contents.sprites[0].image_width, 6);
  EXPECT_EQ(contents.sprites[0].image_height, 5);
  // Parsing keeps a missing rect as missing. Only LoadSprite fills it in from the image size,
  // giving (0, 0, 6, 5) below.
  EXPECT_FALSE(contents.sprites[0].rect.has_value());
  ASSERT_TRUE(contents.sprites[1].rect.has_value());
  EXPECT_EQ(*contents.sprites[1].rect, Rect(2, 1, 4, 6));

  auto bundle = AssetBundle::LoadFromMemory(bytes, {}, &error);
  ASSERT_TRUE(bundle) << error;
  EXPECT_EQ(bundle->GetAllAssetNames(), (std::vector<std::string>{"5001", "5002"}));

  auto whole = bundle->LoadSprite("5001");
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->name(), "5001");
  EXPECT_EQ(whole->rect(), Rect(0, 0, 6, 5));
  EXPECT_EQ(whole->pivot(), Vector2(0.0f, 1.0f));
  EXPECT_EQ(whole->pixels_per_unit(), 300.0f);
  ASSERT_TRUE(whole->texture());
  // The four corners and one inner texel of a 6x5 image. Flipped rows or swapped axes would show,
  // since (5, 0) is (51, 0, 1, 255) and (0, 4) is (1, 40, 1, 255).
  for (auto [x, y] : {std::pair{0, 0}, {5, 0}, {0, 4}, {5, 4}, {3, 2}}) {
    EXPECT_EQ(whole->texture()->GetPixel32(x, y), PatternTexel(x, y, 1)) << x << "," << y;
  }

  auto part = bundle->LoadSprite("5002");
  ASSERT_TRUE(part);
  EXPECT_EQ(part->rect(), Rect(2, 1, 4, 6));
  EXPECT_EQ(part->pivot(), Vector2(0.25f, 0.75f));
  // The texture stays the full image and is not cropped to the rect, so (2, 1) reads (22, 10, 2,
  // 255). A cropped one would give the texel from (4, 2), which is (42, 20, 2, 255).
  EXPECT_EQ(part->texture()->GetPixel32(2, 1), PatternTexel(2, 1, 2));

  // Compared by pointer: the same object comes back as long as someone, here whole, keeps it
  // alive.
  EXPECT_EQ(bundle->LoadSprite("5001"), whole) << "a live sprite is handed out again";
  EXPECT_EQ(bundle->LoadSprite("5003"), nullptr);
  EXPECT_FALSE(bundle->Contains("5003"));
}

TEST(BundleWriteRead, FileWriteCreatesFoldersAndReadsBack) {
  testing_assets::TempFolder temp;
  BundleWriter writer("atlas", "41_item");
  // AddSprite takes an image that is already encoded, where AddTexture starts from a texture.
  writer.AddSprite("a", PatternPng(3, 3));
  auto path = temp.path() / "Sprites" / "Items" / "41_item.atlas";
  std::string error;
  ASSERT_TRUE(writer.WriteFile(path, &error)) << error;
  auto bundle = AssetBundle::LoadFromFile(path, {}, &error);
  ASSERT_TRUE(bundle) << error;
  EXPECT_EQ(bundle->id(), "41_item");
  EXPECT_TRUE(bundle->LoadSprite("a"));
}

// A bundle document as fields, so each case can break exactly one rule.
using Emit = std::function<void(msgpack::Writer&)>;
// The value is a function that writes itself, so a case can put in another msgpack type without
// touching the rest of the document.
struct Field {
  std::string key;
  Emit value;  // empty: the sprites map below
};
// Vectors and not maps, because the order must be kept and the same key or sprite name must be
// able to appear twice.
struct Doc {
  std::vector<Field> top;
  std::vector<std::pair<std::string, std::vector<Field>>> sprites;

  // Finds the first field with this key. The pointer goes into the vector, so adding or erasing
  // fields can invalidate it, and the cases below use it without a null check, which needs the key
  // to be present.
  Field* Top(std::string_view key) {
    for (auto& f : top) {
      if (f.key == key) return &f;
    }
    return nullptr;
  }
  // Looks at the first sprite only and needs at least one, since front() on an empty vector is
  // undefined.
  Field* Entry(std::string_view key) {
    for (auto& f : sprites.front().second) {
      if (f.key == key) return &f;
    }
    return nullptr;
  }
  void EraseTop(std::string_view key) {
    std::erase_if(top, [&](auto& f) { return f.key == key; });
  }
  void EraseEntry(std::string_view key) {
    std::erase_if(sprites.front().second, [&](auto& f) { return f.key == key; });
  }

  // Map headers are taken from the current field counts, so after a field is erased or doubled the
  // framing is still well formed and the parser meets just the intended fault.
  std::vector<uint8_t> Write() const {
    msgpack::Writer w;
    w.WriteMapHeader(static_cast<uint32_t>(top.size()));
    for (const auto& f : top) {
      w.WriteStr(f.key);
      // A field without a function stands for the sprites map. Giving "sprites" a function, as one
      // case does, replaces the whole map with that value.
      if (f.value) {
        f.value(w);
        continue;
      }
      w.WriteMapHeader(static_cast<uint32_t>(sprites.size()));
      for (const auto& [name, fields] : sprites) {
        w.WriteStr(name);
        w.WriteMapHeader(static_cast<uint32_t>(fields.size()));
        for (const auto& g : fields) {
          w.WriteStr(g.key);
          // Fields of a sprite have no such fallback: calling an empty function here would throw.
          g.value(w);
        }
      }
    }
    return w.Take();
  }
};

// This and the helpers below capture by value, because the function runs in Doc::Write, long after
// the arguments are gone.
Emit Str(std::string s) {
  return [s](msgpack::Writer& w) { w.WriteStr(s); };
}
Emit Uint(uint64_t v) {
  return [v](msgpack::Writer& w) { w.WriteUint(v); };
}
Emit Floats(std::vector<float> v) {
  return [v](msgpack::Writer& w) {
    w.WriteArrayHeader(static_cast<uint32_t>(v.size()));
    for (float f : v) w.WriteFloat32(f);
  };
}
Emit Float(float f) {
  return [f](msgpack::Writer& w) { w.WriteFloat32(f); };
}
Emit Bin(std::vector<uint8_t> b) {
  return [b](msgpack::Writer& w) { w.WriteBin(b); };
}

// The checksum covers exactly these PNG bytes, so a case that swaps the image must replace crc32
// too or it fails on the checksum instead. The rect needs an image of at least 4x4.
std::vector<Field> ValidEntry(const std::vector<uint8_t>& png) {
  return {{"png", Bin(png)},
          {"crc32", Uint(BundleCrc32(png))},
          {"pivot", Floats({0.5f, 0.5f})},
          {"ppu", Float(100.0f)},
          {"rect", Floats({0, 0, 4, 4})}};
}

Doc ValidDoc() {
  Doc doc;
  // The last field has an empty value, which makes Write put the sprites map in its place.
  doc.top = {{"format", Str("quillora-bundle")},
             {"format_version", Uint(1)},
             {"kind", Str("preview")},
             {"id", Str("77")},
             {"sprites", {}}};
  doc.sprites.push_back({"s", ValidEntry(PatternPng(4, 4))});
  return doc;
}

TEST(BundleParse, ValidDocumentReads) {
  BundleContents contents;
  std::string error;
  ASSERT_TRUE(ParseBundle(ValidDoc().Write(), {}, &contents, &error)) << error;
  EXPECT_EQ(contents.id, "77");
  ASSERT_EQ(contents.sprites.size(), 1u);
}

TEST(BundleParse, RefusesEveryBrokenRule) {
  const std::vector<uint8_t> not_png = {'h', 'e', 'l', 'l', 'o'};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::function<void(Doc&)> change;
    const char* error_part;
  };
  // The third member is a piece of the expected message. It ties each case to its own rule, so a
  // document refused for some other reason still fails the test.
  const Case cases[] = {
      {"wrong format tag", [](Doc& d) { d.Top("format")->value = Str("other-bundle"); }, "format"},
      {"newer format version", [](Doc& d) { d.Top("format_version")->value = Uint(2); },
       "format_version"},
      {"kind missing", [](Doc& d) { d.EraseTop("kind"); }, "kind missing"},
      {"id missing", [](Doc& d) { d.EraseTop("id"); }, "id missing"},
      {"format tag missing", [](Doc& d) { d.EraseTop("format"); }, "format tag missing"},
      {"sprites missing", [](Doc& d) { d.EraseTop("sprites"); }, "sprites missing"},
      {"unknown key",
       [](Doc& d) {
         d.top.push_back({"extra", Uint(1)});
       },
       "unknown key"},
      {"duplicate key",
       [](Doc& d) {
         // The second id has a different value, so a parser that let the first or the last one win
         // would wrongly accept it.
         d.top.push_back({"id", Str("78")});
       },
       "duplicate key"},
      {"kind not text", [](Doc& d) { d.Top("kind")->value = Uint(3); }, "kind"},
      {"sprites not a map", [](Doc& d) { d.Top("sprites")->value = Floats({1}); }, "sprites"},
      {"duplicate sprite",
       [](Doc& d) {
         d.sprites.push_back({"s", ValidEntry(PatternPng(4, 4))});
       },
       "duplicate sprite"},
      {"empty sprite name", [](Doc& d) { d.sprites.front().first = ""; }, "empty"},
      {"png missing", [](Doc& d) { d.EraseEntry("png"); }, "png missing"},
      {"crc32 missing", [](Doc& d) { d.EraseEntry("crc32"); }, "crc32 missing"},
      {"pivot missing", [](Doc& d) { d.EraseEntry("pivot"); }, "pivot missing"},
      {"ppu missing", [](Doc& d) { d.EraseEntry("ppu"); }, "ppu missing"},
      {"checksum wrong",
       [](Doc& d) { d.Entry("crc32")->value = Uint(BundleCrc32(PatternPng(4, 4)) ^ 1u); },
       "checksum"},
      {"png is no image",
       [&](Doc& d) {
         d.Entry("png")->value = Bin(not_png);
         // Recomputed for the new bytes so that the checksum passes and the image check itself has
         // to refuse them.
         d.Entry("crc32")->value = Uint(BundleCrc32(not_png));
       },
       "not an image"},
      {"png as text", [](Doc& d) { d.Entry("png")->value = Str("abc"); }, "png"},
      {"pivot short", [](Doc& d) { d.Entry("pivot")->value = Floats({0.5f}); }, "pivot"},
      {"pivot not finite",
       [=](Doc& d) {
         d.Entry("pivot")->value = Floats({nan, 0});
       },
       "pivot"},
      {"ppu zero", [](Doc& d) { d.Entry("ppu")->value = Float(0); }, "ppu"},
      {"ppu negative", [](Doc& d) { d.Entry("ppu")->value = Float(-100); }, "ppu"},
      {"rect past the image",
       [](Doc& d) {
         // 1 + 4 = 5 on an image 4 wide, just one texel over the edge.
         d.Entry("rect")->value = Floats({1, 0, 4, 4});
       },
       "rect"},
      {"rect negative",
       [](Doc& d) {
         // The far edges, at 1 and 2, lie inside the image, so only the check of the near edge can
         // catch this.
         d.Entry("rect")->value = Floats({-1, 0, 2, 2});
       },
       "rect"},
      {"rect empty",
       [](Doc& d) {
         // Zero width at a valid position: it fits the image but covers no texels.
         d.Entry("rect")->value = Floats({0, 0, 0, 2});
       },
       "rect"},
      {"unknown sprite key",
       [](Doc& d) {
         d.sprites.front().second.push_back({"mip", Uint(1)});
       },
       "unknown key"},
  };
  for (const Case& c : cases) {
    // Every case starts from a fresh valid document, so changes do not pile up.
    Doc doc = ValidDoc();
    c.change(doc);
    BundleContents contents;
    std::string error;
    EXPECT_FALSE(ParseBundle(doc.Write(), {}, &contents, &error)) << c.name;
    EXPECT_NE(error.find(c.error_part), std::string::npos) << c.name << ": " << error;
    // The fault may come after some sprites were read, as with the duplicate sprite, and a refused
    // parse must not leave those behind.
    EXPECT_TRUE(contents.sprites.empty()) << c.name;
    // Loading goes through the same rules and reports a refusal as null, here without anywhere to
    // put the message.
    EXPECT_EQ(AssetBundle::LoadFromMemory(doc.Write()), nullptr) << c.name;
  }
}

TEST(BundleParse, RefusesWrongFraming) {
  std::vector<uint8_t> valid = ValidDoc().Write();
  std::vector<uint8_t> trailing = valid;
  // The map in front is complete and valid, so the parser must notice that input remains after it.
  trailing.push_back(0xc0);
  msgpack::Writer array;
  // A well-formed msgpack value of the wrong type, refused for what it is and not for how it is
  // encoded.
  array.WriteArrayHeader(0);
  const std::pair<const char*, std::vector<uint8_t>> cases[] = {
      {"empty", {}},
      {"trailing byte", trailing},
      {"array at the top", array.Take()},
      {"plain PNG", PatternPng(4, 4)},
  };
  for (const auto& [name, bytes] : cases) {
    BundleContents contents;
    EXPECT_FALSE(ParseBundle(bytes, {}, &contents)) << name;
  }
}

TEST(BundleParse, EveryTruncationAndImageDamageIsRefused) {
  std::vector<uint8_t> valid = testing_assets::SmallBundle("item", "9", 2);
  BundleContents contents;
  ASSERT_TRUE(ParseBundle(valid, {}, &contents));
  // Tries every proper prefix, from no bytes at all to one byte short of the whole.
  for (size_t length = 0; length < valid.size(); ++length) {
    std::vector<uint8_t> cut(valid.begin(), valid.begin() + length);
    ASSERT_FALSE(ParseBundle(cut, {}, &contents)) << "cut to " << length;
  }
  // A flipped bit anywhere in an image is caught by its checksum.
  ASSERT_TRUE(ParseBundle(valid, {}, &contents));
  // The parsed image is a view into valid and not a copy, which is what makes this subtraction
  // meaningful. It also means the input has to outlive the contents. The parse just above is
  // needed because the loop of failed ones reused contents.
  const size_t begin = static_cast<size_t>(contents.sprites[0].image.data() - valid.data());
  const size_t end = begin + contents.sprites[0].image.size();
  for (size_t at = begin; at < end; ++at) {
    std::vector<uint8_t> damaged = valid;
    // One flipped bit always changes a CRC-32. Each position starts from a clean copy, so two
    // flips never meet.
    damaged[at] ^= 0x10;
    ASSERT_FALSE(ParseBundle(damaged, {}, &contents)) << "damage at " << at;
  }
}

TEST(BundleParse, LimitsAreChecked) {
  std::vector<uint8_t> three = testing_assets::SmallBundle("item", "9", 3);
  BundleLimits few_sprites;
  few_sprites.max_sprites = 2;
  BundleLimits small_file;
  // One byte below the real size. Together with the exact limits at the end this pins the
  // boundary: a value equal to its limit is accepted.
  small_file.max_bytes = three.size() - 1;
  BundleLimits short_names;
  short_names.max_name_bytes = 1;  // "a0" is two bytes
  BundleContents contents;
  std::string error;
  EXPECT_FALSE(ParseBundle(three, few_sprites, &contents, &error));
  EXPECT_NE(error.find("too many sprites"), std::string::npos) << error;
  EXPECT_FALSE(ParseBundle(three, small_file, &contents, &error));
  EXPECT_NE(error.find("exceeds the limit"), std::string::npos) << error;
  EXPECT_FALSE(ParseBundle(three, short_names, &contents, &error));
  EXPECT_NE(error.find("too long"), std::string::npos) << error;
  BundleLimits exact;
  exact.max_sprites = 3;
  exact.max_bytes = three.size();
  EXPECT_TRUE(ParseBundle(three, exact, &contents, &error)) << error;
}

TEST(BundleImages, OversizedImagesAreRefusedBeforeDecoding) {
  BundleLimits small;
  small.image.max_width = 8;
  small.image.max_height = 8;
  // Bites where the sides do not: 7x7 fits within 8x8 but has 49 pixels, while 8x6 reaches both
  // the width and the pixel limit exactly and passes.
  small.image.max_pixels = 48;
  // The claimed size of the first would need 100 MB of pixels.
  BundleWriter writer("item", "1");
  // The writer computes its checksum over the altered PNG, so the bundle is consistent and only
  // the size limit stands in the way.
  writer.AddSprite("huge", PngClaimingSize(PatternPng(4, 4), 5000, 5000));
  writer.AddSprite("wide", PatternPng(9, 2));
  writer.AddSprite("tall", PatternPng(2, 9));
  writer.AddSprite("many", PatternPng(7, 7));  // 49 pixels
  writer.AddSprite("fits", PatternPng(8, 6));  // 48 pixels
  struct Case {
    const char* name;
    bool loads;
  };
  const Case cases[] = {
      {"huge", false}, {"wide", false}, {"tall", false}, {"many", false}, {"fits", true}};
  std::string error;
  // The limits given here stay with the bundle and are applied by each LoadSprite below.
  auto bundle = AssetBundle::LoadFromMemory(writer.Write(), small, &error);
  ASSERT_TRUE(bundle) << "a refused image does not spoil the bundle: " << error;
  for (const Case& c : cases) {
    // A new capture for each sprite, so the warning about one cannot satisfy the check for the
    // next.
    LogCapture log;
    auto sprite = bundle->LoadSprite(c.name);
    EXPECT_EQ(sprite != nullptr, c.loads) << c.name;
    if (!c.loads) {
      EXPECT_TRUE(log.Contains(LogLevel::kWarning, "too large")) << c.name;
    }
  }
}

}  // namespace
}  // namespace engine
