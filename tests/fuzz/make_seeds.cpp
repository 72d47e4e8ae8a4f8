// Writes the seed inputs of the fuzz targets into tests/fuzz/corpus/<target>/, from our own
// writers, so each target starts from well-formed inputs of its format. Run it after a format
// changes:  build/fuzz/tests/fuzz/fuzz_make_seeds tests/fuzz/corpus
#include <stb_image_write.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/bundle_format.h"
#include "engine/gfx/texture.h"
#include "engine/io/msgpack/gzip.h"
#include "engine/io/msgpack/writer.h"
#include "engine/io/preference_store.h"
#include "game/model/catalogue/catalogue_writer.h"
#include "game/model/fashion_show.h"
#include "game/model/json.h"
#include "game/model/json_game.h"
#include "game/model/json_social.h"
#include "game/model/store.h"
#include "game/model/user.h"
#include "game/net/answers.h"
#include "server/lib/routes.h"
#include "tests/game/model/catalogue/fixtures.h"

namespace fs = std::filesystem;

namespace {

// Builds a corpus tree with one folder per fuzz target. main sets root and then runs the seed
// functions, which make inputs with the program's writers or from literals and hand them to Put,
// one file per call. root must be set before the first Put; the functions write to different
// targets, so their order is free.
fs::path root;

// A seed of the same name is replaced, but a renamed seed leaves its old file behind in the
// folder.
void Put(std::string_view target, std::string_view name, std::string_view bytes) {
  fs::path folder = root / target;
  fs::create_directories(folder);
  std::ofstream file(folder / name, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
void Put(std::string_view target, std::string_view name, const std::vector<uint8_t>& bytes) {
  Put(target, name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The colour products must fit a byte to avoid wrapping: x * 60 does up to width 5 (4 * 60 = 240)
// and y * 90 up to height 3 (2 * 90 = 180).
std::vector<uint8_t> SmallTexturePng(int width, int height) {
  auto texture = engine::Texture2D::Create(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      texture->SetPixel32(
          x, y,
          engine::Color32(static_cast<uint8_t>(x * 60), static_cast<uint8_t>(y * 90), 128, 200));
    }
  }
  return texture->EncodeToPNG();
}

std::vector<uint8_t> SmallJpeg() {
  unsigned char pixels[4 * 4 * 3];
  for (int i = 0; i < 48; ++i) pixels[i] = static_cast<unsigned char>(i * 5);
  std::vector<uint8_t> out;
  stbi_write_jpg_to_func(
      [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<uint8_t>*>(context);
        // The JPEG writer may hand over its output in several pieces, so each is appended.
        bytes->insert(bytes->end(), static_cast<uint8_t*>(data),
                      static_cast<uint8_t*>(data) + size);
      },
      &out, 4, 4, 3, pixels, 80);
  return out;
}

std::vector<uint8_t> MixedMessagePack() {
  engine::msgpack::Writer w;
  // MessagePack headers give counts up front and there is no end mark, so this 6 must match the
  // key and value pairs below, as the 6 under "numbers" must match its elements.
  w.WriteMapHeader(6);
  w.WriteStr("nil");
  w.WriteNil();
  w.WriteStr("numbers");
  w.WriteArrayHeader(6);
  w.WriteInt(-1);
  w.WriteInt(300);
  w.WriteUint64(1ull << 40);
  w.WriteInt16(-300);
  w.WriteFloat32(1.5f);
  w.WriteFloat64(-2.25);
  w.WriteStr("flag");
  w.WriteBool(true);
  w.WriteStr("bin");
  const uint8_t blob[] = {1, 2, 3};
  w.WriteBin(blob);
  w.WriteStr("ext");
  w.WriteExt(5, blob);
  w.WriteStr("nested");
  w.WriteArrayHeader(1);
  w.WriteMapHeader(1);
  w.WriteStr("x");
  w.WriteArrayHeader(0);
  return w.bytes();
}

void CatalogueSeeds() {
  using game::model::testing::WorkedExampleBody;
  using game::model::testing::WorkedExampleCatalogue;
  Put("catalogue_decoder", "worked-example", WorkedExampleBody());
  Put("catalogue_decoder", "written", game::model::EncodeCatalogue(*WorkedExampleCatalogue()));
  // A default record is enough: the decoder target also reads its whole input as an editor item
  // from the first byte, so the record is stored bare.
  game::model::EditorItem editor_item;
  engine::msgpack::Writer w;
  game::model::WriteEditorItem(w, editor_item);
  Put("catalogue_decoder", "editor-item", w.bytes());
  Put("msgpack_reader", "catalogue", WorkedExampleBody());
  Put("msgpack_reader", "mixed", MixedMessagePack());
  Put("gzip_inflate", "catalogue.gz", engine::GzipCompress(WorkedExampleBody()));
  Put("gzip_inflate", "empty.gz", engine::GzipCompress({}));
  std::string text(200, 'a');
  Put("gzip_inflate", "text.gz",
      engine::GzipCompress({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, 1));
}

void JsonSeeds() {
  using game::model::ToJson;
  Put("json_player", "default-user", ToJson(game::model::User()));
  Put("json_player", "answer",
      R"({"Info":{"user_id":42,"name":"Ann"},"Stats":{"Experience":120,"Credit":7,"Coins":900},)"
      R"("Avatar":{"Items":[1,2],"Makeup":{"101":{"2":99}}},"friends":[{"id":"5","type":"Friend"}]})");
  Put("json_player", "progress", R"({"ChangeItems":{"Coins":5,"Energy":3},"SoldItems":[11,12]})");
  Put("json_config", "default-game", ToJson(game::model::JsonGame()));
  Put("json_config", "answer",
      R"({"v2CatalogPath":"qlm/msgpack/1650175412.mp.gz","ShowNewsFeed":true,"LevelXP":[0,10,30]})");
  // Each member holds JSON text, not an object, so ToJson escapes it as a string and the batch
  // target parses twice: the envelope, then each part.
  game::net::EncodedBatchResponse envelope;
  envelope.game = ToJson(game::model::JsonGame());
  envelope.user = ToJson(game::model::User());
  envelope.store = ToJson(game::model::Store());
  envelope.relations = R"({"data":[{"id":"7","name":"Nia","type":"Neighbor"}]})";
  envelope.fashionShow = R"({"Id":31,"Name":"Gala","Status":"active"})";
  envelope.neighbor = R"({"Info":{"user_id":77}})";
  envelope.slotMachine = R"({"RewardItems":[4,5],"TokensCost":9})";
  Put("json_batch", "encoded", ToJson(envelope));
  Put("json_batch", "plain", ToJson(game::net::BatchResponse()));
}

void AssetSeeds() {
  engine::BundleWriter bundle("store", "12");
  bundle.AddSprite("shelf", SmallTexturePng(3, 2), {0.5f, 0}, 100, engine::Rect{0, 0, 2, 2});
  bundle.AddSprite("photo", SmallJpeg());
  Put("bundle_reader", "two-sprites", bundle.Write());
  Put("image_loading", "small.png", SmallTexturePng(3, 2));
  Put("image_loading", "small.jpg", SmallJpeg());
}

void UriSeeds() {
  Put("uri_query", "api", "http://api.test:8080/api/v1/user/42?apiToken=t%20k&buildVersion=1.2");
  Put("uri_query", "dots", "https://Cdn.Test/qlm/../items/./1.0/1001/l/7.png#top");
  // Covers an address in brackets, an escaped slash that is not a path separator, a repeated field
  // x and a field y with no value.
  Put("uri_query", "ipv6", "http://[::1]:80/a%2Fb?x=1&x=2&y");
  Put("uri_query", "form", "batch=%5B%7B%22method%22%3A%22GET%22%7D%5D&encoded=true+x");
}

void StoreSeeds() {
  fs::path file = fs::temp_directory_path() / "quillora-seed-prefs.json";
  {
    // The store works on a file, so the seed goes through a temporary one; Save and the end of
    // this block come before it is read back.
    engine::PreferenceStore store(file);
    store.SetString("ql_user_id", "42");
    store.SetInt("ql_tutorial_step", 3);
    store.SetFloat("volume", 0.5f);
    store.Save();
  }
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  fs::remove(file);
  Put("preference_store", "saved", text);
  // 1e40 is beyond a float's range of about 3.4e38 but fits a double, and a list and null are
  // kinds the setters above do not write.
  Put("preference_store", "odd-kinds", R"({"a":[1],"b":null,"c":1e40,"d":-7,"e":"\u00e9"})");
  // First byte odd: the rest is sealed under the fuzz key; even: the bytes are the file.
  Put("credential_store", "sealed",
      std::string("\x01") + R"({"ql_access_token":"tok","ql_password":"pw"})");
  // The explicit length 6 is needed because the text starts with a zero byte, which would
  // otherwise end it at once. That byte is even, so the target writes the rest as the file: the
  // 5-byte header and 40 filler bytes, as many as a nonce (24) and a MAC (16) take.
  Put("credential_store", "raw-header", std::string("\x00QLCS\x01", 6) + std::string(40, '\x07'));
}

void ServerSeeds() {
  int count = 0;
  for (const server::Server::Route& route : server::Routes()) {
    std::string target;
    std::string_view pattern = route.pattern;
    for (size_t i = 0; i < pattern.size();) {
      // Placeholders become concrete values: "/a/{userId}/b/{id}" turns into "/a/{user}/b/1", and
      // the server target later puts the guest's id for {user}. Each opening brace needs its
      // closing one, since the scan resumes just past it.
      if (pattern[i] == '{') {
        size_t end = pattern.find('}', i);
        std::string_view name = pattern.substr(i + 1, end - i - 1);
        target += (name == "userId" || name == "recipient") ? "{user}" : "1";
        i = end + 1;
      } else {
        target += pattern[i++];
      }
    }
    target += "?api_token={token}&accessToken=tool-token&access_token={token}";
    std::string body = std::string(route.method) == "GET" ? "" : "\nuserId={user}&amount=1";
    // The running number keeps routes that share a name from overwriting each other's seed.
    Put("server_request", std::string(route.name) + "-" + std::to_string(count++),
        std::string(route.method) + " " + target + body);
  }
  // The braces stay unescaped because the target fills in {user} and {token} before it
  // percent-decodes the body.
  Put("server_request", "batch",
      "POST /api/v1?api_token={token}\nbatch=%5B%7B%22method%22%3A%22GET%22%2C%22relative_url%22%3A"
      "%22user%2F{user}%3Fapi_token%3D{token}%22%2C%22request_id%22%3A%22user%22%7D%5D&encoded="
      "true");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_make_seeds CORPUS_FOLDER\n");
    return 2;
  }
  root = argv[1];
  CatalogueSeeds();
  JsonSeeds();
  AssetSeeds();
  UriSeeds();
  StoreSeeds();
  ServerSeeds();
  return 0;
}
