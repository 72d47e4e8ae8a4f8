// Catalogue load speed against the generic way of doing the same, in one run:
//   (a) inflate with libdeflate, (a') with zlib, (b) msgpack-cxx's generic unpack, (c) our decode
//   into the model, (e) a skip-only pass of our reader, (d) our whole path (inflate + decode +
//   index). What a phase builds is freed outside its timing; the model's own free time is
//   reported apart (c_free_ms). "ratios" times every phase in turn and reports
//   c_over_b (aim < 1), c_over_e (aim <= 2.5) and d_over_a'+b (aim <= 0.5).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <msgpack.hpp>
#include <random>
#include <string>
#include <vector>

#include "engine/io/msgpack/gzip.h"
#include "engine/io/msgpack/reader.h"
#include "game/model/catalogue/catalogue_controller.h"
#include "game/model/catalogue/catalogue_decoder.h"
#include "game/model/catalogue/catalogue_writer.h"

namespace {

using game::model::Catalogue;
using game::model::Item;
using game::model::ItemAsset;

// With ids three apart from 100000, the last item has id 159997.
constexpr int kItems = 20000;

const char* const kWords[] = {"silk",  "denim", "floral", "summer", "classic", "velvet",
                              "retro", "lace",  "chic",   "pastel", "bold",    "cozy",
                              "satin", "urban", "boho",   "glam",   "sporty",  "vintage"};
const int32_t kCategories[] = {101, 102, 105,  107,  108,  201,  202,  501,  502, 503, 504, 505,
                               506, 509, 510,  512,  513,  514,  515,  516,  517, 518, 519, 520,
                               521, 522, 523,  524,  601,  602,  604,  605,  701, 702, 703, 704,
                               705, 901, 1001, 1101, 1102, 1103, 1104, 1606, 1607};

// Joins n words with single spaces; the same word may come up twice, and n of zero gives an empty
// text. It draws from the caller's generator and so moves it on by n numbers.
std::string Words(std::mt19937& rng, int n) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    if (i) text += ' ';
    text += kWords[rng() % std::size(kWords)];
  }
  return text;
}

// A deterministic catalogue of kItems items with 3 to 6 assets each.
std::shared_ptr<Catalogue> Generate() {
  // The fixed seed and plain remainders give the same numbers with each standard library, which
  // the library's distributions don't promise. The draws share one sequence: adding or moving one
  // changes the values after it.
  std::mt19937 rng(20260101);
  auto c = std::make_shared<Catalogue>();
  c->items = std::make_shared<game::model::ItemMap>();
  c->categories = std::make_shared<game::model::CategoryMap>();
  for (int32_t category : kCategories) {
    // Each category gets its empty list up front, so the lookup that files an item under its
    // category below finds one.
    c->categories->Insert(category, std::make_shared<game::model::CategoryIds>());
  }
  for (int i = 0; i < kItems; ++i) {
    auto item = std::make_shared<Item>();
    item->Id = 100000 + i * 3;
    item->Name = Words(rng, 2 + static_cast<int>(rng() % 2));
    item->Type = static_cast<Item::ItemType>(rng() % 12);
    item->Status = rng() % 10 == 0 ? 0 : 1;
    item->Category = kCategories[rng() % std::size(kCategories)];
    item->CostInCredits = static_cast<int32_t>(rng() % 50);
    item->OriginalCostInCredits = item->CostInCredits;
    item->CostInCoins = static_cast<int32_t>(rng() % 20000);
    // The original price is the present one plus 0 to 499, so it is never the lower of the two.
    item->OriginalCostInCoins = item->CostInCoins + static_cast<int32_t>(rng() % 500);
    item->RequiredLevel = static_cast<int32_t>(rng() % 100);
    item->Markup = rng() % 2 ? 1.2f : 0.0f;
    item->IsPurchasable = static_cast<int32_t>(rng() % 2);
    item->IsVip = rng() % 8 == 0;
    item->MaxGoods = static_cast<int32_t>(rng() % 12);
    item->GraphicXAnchor = static_cast<int32_t>(rng() % 300);
    item->GraphicYAnchor = static_cast<int32_t>(rng() % 300);
    item->GridSlotsWidth = 1 + static_cast<int32_t>(rng() % 3);
    item->GridSlotsHeight = 1 + static_cast<int32_t>(rng() % 3);
    item->GoodsContainerX = static_cast<float>(rng() % 1000) / 10;
    item->GoodsContainerY = static_cast<float>(rng() % 1000) / 10;
    // About one item in ten gets three hair versions, costing 0, 5 and 10, the first of type
    // "Dollar" and the others "Credit".
    if (rng() % 10 == 0) {
      item->HairVersionInfo = std::make_shared<game::model::HairVersionList>();
      for (int v = 0; v < 3; ++v) {
        auto hair = std::make_shared<game::model::HairVersion>();
        hair->Version = v + 1;
        hair->Name = Words(rng, 1);
        hair->Type = v ? "Credit" : "Dollar";
        hair->Cost = v * 5;
        hair->Hex = "#a0b0c0";
        item->HairVersionInfo->push_back(hair);
      }
    }
    auto assets = std::make_shared<game::model::ItemAssetList>();
    // The remainder is 0 to 3, which gives 3 to 6 assets.
    int asset_count = 3 + static_cast<int>(rng() % 4);
    for (int a = 0; a < asset_count; ++a) {
      auto asset = std::make_shared<ItemAsset>();
      // Eight ids are set aside for each item and at most six are used, so they don't collide:
      // item 1 starts at 500008, item 2 at 500016.
      asset->Id = 500000 + i * 8 + a;
      asset->DisplayType = static_cast<ItemAsset::ItemAssetDisplayType>(rng() % 6);
      asset->PieceId = static_cast<ItemAsset::ItemAssetPieceId>(201 + rng() % 8);
      asset->Version = static_cast<int32_t>(rng() % 4);
      // The cast to int comes before the subtraction, as an unsigned value below 1000 would wrap
      // round. The result runs from -125 to 124.875 in steps of 1/8, which a float holds exactly.
      asset->OffsetX = static_cast<float>(static_cast<int>(rng() % 2000) - 1000) / 8;
      asset->OffsetY = static_cast<float>(static_cast<int>(rng() % 2000) - 1000) / 8;
      asset->AssetVersion = 1 + rng() % 40;
      assets->push_back(asset);
    }
    item->SetAssets(assets);
    item->SearchText = *item->Name + " " + Words(rng, 3 + static_cast<int>(rng() % 3));
    (*c->categories->Find(item->Category))->push_back(item->Id);
    c->items->Insert(item->Id, item);
  }
  c->collections = std::make_shared<game::model::CollectionMap>();
  for (int i = 0; i < 300; ++i) {
    auto col = std::make_shared<game::model::Collection>();
    col->Id = 900 + i;
    col->Name = Words(rng, 2);
    col->Type = static_cast<game::model::Collection::CollectionType>(1 + rng() % 3);
    col->CostInCoins = static_cast<int32_t>(rng() % 100000);
    // The ids of the first three items, so the outfit refers to items that exist.
    col->Avatar = R"({"Items":[100000,100003,100006]})";
    c->collections->Insert(col->Id, col);
  }
  c->malls = std::make_shared<game::model::MallList>();
  for (int i = 0; i < 60; ++i) {
    auto mall = std::make_shared<game::model::Mall>();
    // Ids too large for 32 bits, kept as text.
    mall->Id = std::to_string(7000000000ll + i);
    mall->Name = Words(rng, 2);
    mall->Type = static_cast<game::model::Mall::MallType>(rng() % 5);
    mall->Asset = "/qlm/malls/" + std::to_string(i) + ".png";
    c->malls->push_back(mall);
  }
  return c;
}

struct Data {
  std::vector<uint8_t> body;
  std::vector<uint8_t> gz;
};

const Data& GetData() {
  // Built once, on the first call. The benchmarks call this before their loops, so making the
  // catalogue isn't timed and the phases work on the same bytes.
  static const Data data = [] {
    Data d;
    d.body = game::model::EncodeCatalogue(*Generate());
    d.gz = engine::GzipCompress(d.body, 6);
    return d;
  }();
  return data;
}

using Kept = std::shared_ptr<void>;  // what a phase made, freed after its timing

// The result is returned as shared_ptr<void>, which still remembers how to free the vector it was
// made with.
Kept InflateLibdeflate(const Data& d) {
  auto out_holder = std::make_shared<std::vector<uint8_t>>();
  std::vector<uint8_t>& out = *out_holder;
  std::string error;
  // A phase that fails stops the program, so a broken run can't pass for a fast one.
  if (!engine::GzipDecompress(d.gz, &out, &error)) std::abort();
  benchmark::DoNotOptimize(out.data());
  return out_holder;
}

// The generic way: a stream into a growing buffer.
Kept InflateZlib(const Data& d) {
  z_stream s{};
  // 15 is zlib's largest window, 32 KB, and adding 16 makes it expect a gzip header and trailer.
  inflateInit2(&s, 15 + 16);
  auto out_holder = std::make_shared<std::vector<uint8_t>>(d.gz.size() * 2);
  std::vector<uint8_t>& out = *out_holder;
  s.next_in = const_cast<Bytef*>(d.gz.data());
  s.avail_in = static_cast<uInt>(d.gz.size());
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    // Doubles the buffer when it is full. That may move it, so next_out is worked out again from
    // total_out on each round: with 1000 compressed bytes the buffer starts at 2000, and once
    // those are full it grows to 4000 and writing goes on at 2000.
    if (s.total_out == out.size()) out.resize(out.size() * 2);
    s.next_out = out.data() + s.total_out;
    s.avail_out = static_cast<uInt>(out.size() - s.total_out);
    rc = inflate(&s, Z_NO_FLUSH);
    // Input that ends too early makes inflate return Z_BUF_ERROR, which also lands here, so the
    // loop can't run on without progress.
    if (rc != Z_OK && rc != Z_STREAM_END) std::abort();
  }
  // Cuts the spare room off, leaving just the inflated bytes.
  out.resize(s.total_out);
  inflateEnd(&s);
  benchmark::DoNotOptimize(out.data());
  return out_holder;
}

// The handle owns the memory of the unpacked objects, so returning it moves their release out of
// the timing.
Kept GenericUnpack(const Data& d) {
  auto handle = std::make_shared<msgpack::object_handle>(
      msgpack::unpack(reinterpret_cast<const char*>(d.body.data()), d.body.size()));
  benchmark::DoNotOptimize(handle->get().type);
  return handle;
}

Kept OurDecode(const Data& d) {
  game::model::CatalogueDecodeResult result = game::model::DecodeCatalogue(d.body);
  if (!result.ok()) std::abort();
  benchmark::DoNotOptimize(result.catalogue.get());
  return result.catalogue;
}

// Walks the body without building anything, which gives the decoder a lower mark to be compared
// with. There is nothing to keep, so it returns null and the later reset does nothing.
Kept SkipOnly(const Data& d) {
  engine::msgpack::Reader reader(d.body);
  if (!reader.Skip()) std::abort();
  benchmark::DoNotOptimize(reader.position());
  return nullptr;
}

// Only the controller is handed back. The inflated body is a local, so its release falls within
// this phase's time.
Kept WholePath(const Data& d) {
  std::vector<uint8_t> body;
  std::string error;
  if (!game::model::CatalogueController::Decompress(d.gz, &body, &error)) std::abort();
  game::model::CatalogueDecodeResult result = game::model::DecodeCatalogue(body);
  if (!result.ok()) std::abort();
  auto controller =
      std::make_shared<game::model::CatalogueController>(game::model::CatalogueControllerOptions{});
  controller->SetCatalogue(std::move(result.catalogue));
  // 100000 is the id of the first generated item, so the lookup has something to find.
  benchmark::DoNotOptimize(controller->GetItem(100000).get());
  return controller;
}

// What a phase made is freed outside the timed region (reported apart as c_free_ms).
template <Kept (*Fn)(const Data&)>
void BM_Phase(benchmark::State& state) {
  const Data& d = GetData();
  for (auto _ : state) {
    Kept kept = Fn(d);
    // Without the pause, the release of the result would count as part of the phase.
    state.PauseTiming();
    kept.reset();
    state.ResumeTiming();
  }
  // Throughput counts uncompressed bytes, for the inflating phases too, so the rates of the phases
  // can be compared directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.body.size()));
  state.counters["body_bytes"] = static_cast<double>(d.body.size());
  state.counters["gzip_bytes"] = static_cast<double>(d.gz.size());
}

BENCHMARK(BM_Phase<InflateLibdeflate>)->Name("a_inflate_libdeflate")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Phase<InflateZlib>)->Name("a'_inflate_zlib")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Phase<GenericUnpack>)->Name("b_msgpack_cxx_unpack")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Phase<OurDecode>)->Name("c_our_decode")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Phase<SkipOnly>)->Name("e_skip_only")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Phase<WholePath>)->Name("d_whole_path")->Unit(benchmark::kMillisecond);

double Now() {
  // The steady clock doesn't jump when the system time is set; only differences between two
  // readings mean anything.
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Returns the time to make the result and, if asked, the time to free it. With start at 10.00,
// made at 10.30 and the reset done at 10.35, it returns 0.30 and stores 0.05. The result is freed
// here in either case, before the next phase begins.
double Seconds(Kept (*fn)(const Data&), const Data& d, double* free_seconds = nullptr) {
  double start = Now();
  Kept kept = fn(d);
  double made = Now();
  kept.reset();
  if (free_seconds) *free_seconds = Now() - made;
  return made - start;
}

// Each iteration times every phase once, interleaved, so the ratios come from the same moments;
// the medians are reported.
void BM_Ratios(benchmark::State& state) {
  const Data& d = GetData();
  std::vector<double> a, a2, b, c, e, w, c_free;
  for (auto _ : state) {
    a.push_back(Seconds(InflateLibdeflate, d));
    a2.push_back(Seconds(InflateZlib, d));
    b.push_back(Seconds(GenericUnpack, d));
    double freed = 0;
    c.push_back(Seconds(OurDecode, d, &freed));
    c_free.push_back(freed);
    e.push_back(Seconds(SkipOnly, d));
    w.push_back(Seconds(WholePath, d));
    // Hands the library the sum of the six phases as this iteration's time, as UseManualTime below
    // requires; freeing the results isn't in it.
    state.SetIterationTime(a.back() + a2.back() + b.back() + c.back() + e.back() + w.back());
  }
  // Takes a copy, so sorting leaves the samples in their order. With an even number it picks the
  // upper of the two middle values: for 30 samples index 15, the 16th smallest. No samples give 0.
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  double ma = median(a), ma2 = median(a2), mb = median(b), mc = median(c), me = median(e),
         mw = median(w);
  state.counters["a_ms"] = ma * 1e3;
  state.counters["a'_ms"] = ma2 * 1e3;
  state.counters["b_ms"] = mb * 1e3;
  state.counters["c_ms"] = mc * 1e3;
  state.counters["e_ms"] = me * 1e3;
  state.counters["d_ms"] = mw * 1e3;
  state.counters["c_free_ms"] = median(c_free) * 1e3;
  // The ratios divide one median by another; they aren't medians of the ratios of single
  // iterations.
  state.counters["c_over_b"] = mc / mb;
  state.counters["c_over_e"] = mc / me;
  // The generic way is zlib's inflate plus the generic unpack, so their medians are added: 12 ms
  // against 20 + 30 ms gives 0.24.
  state.counters["d_over_a'+b"] = mw / (ma2 + mb);
  state.counters["a'_over_a"] = ma2 / ma;
  state.counters["body_MB"] = static_cast<double>(d.body.size()) / 1e6;
}
// The count is fixed, so the library doesn't pick one by running time and the medians rest on 30
// samples of each phase.
BENCHMARK(BM_Ratios)->Name("ratios")->UseManualTime()->Iterations(30)->Unit(
    benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
