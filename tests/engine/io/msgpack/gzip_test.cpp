/*
 * Tests gzip compression and decompression in memory, with streams made by the code under test and
 * by zlib directly. The last four bytes of a stream state the unpacked size, and many cases alter
 * them to check that the claim is tested before memory is reserved and again against the real
 * output. Failed reads must explain themselves in the error string.
 */
#include "engine/io/msgpack/gzip.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace engine {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Sample() {
  Bytes data;
  // The values repeat every 251 bytes, so the data compresses well while still using many
  // different byte values.
  for (int i = 0; i < 50000; ++i) data.push_back(static_cast<uint8_t>((i * 7) % 251));
  return data;
}

// A gzip stream made by zlib, so the reader is not only tested against its own writer.
Bytes ZlibGzip(const Bytes& data) {
  // Adding 16 to the window bits of 15 makes zlib write a gzip header and trailer instead of its
  // own format.
  z_stream s{};
  EXPECT_EQ(deflateInit2(&s, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // A single deflate call with Z_FINISH reaches the stream end only if the output fits, so the
  // buffer is sized for the worst case and trimmed afterwards.
  Bytes out(deflateBound(&s, data.size()) + 32);
  s.next_in = const_cast<Bytef*>(data.data());
  s.avail_in = static_cast<uInt>(data.size());
  s.next_out = out.data();
  s.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

TEST(GzipTest, RoundTripsOwnAndZlibStreams) {
  Bytes data = Sample();
  for (const Bytes& gz : {GzipCompress(data), ZlibGzip(data), ZlibGzip(Bytes{})}) {
    Bytes out;
    std::string error;
    ASSERT_TRUE(GzipDecompress(gz, &out, &error)) << error;
    EXPECT_EQ(out.size() == 0 ? Bytes{} : data, out);
  }
}

TEST(GzipTest, BadStreamsFailWithAClearError) {
  Bytes good = GzipCompress(Sample());
  struct Case {
    const char* name;
    Bytes bytes;
    const char* error_part;
  };
  Bytes corrupt = good;
  corrupt[corrupt.size() / 2] ^= 0x55;
  Bytes bad_crc = good;
  // The trailer is four CRC bytes followed by four size bytes, so the sixth byte from the end
  // belongs to the CRC.
  bad_crc[bad_crc.size() - 6] ^= 0x01;
  Bytes short_trailer = good;  // trailer claims one byte fewer
  // 50000 is 0xC350, so the low size byte goes from 0x50 to 0x4F without a borrow and the claim
  // becomes 49999.
  short_trailer[short_trailer.size() - 4] -= 1;
  Bytes long_trailer = good;
  long_trailer[long_trailer.size() - 4] += 1;
  Bytes trailing = good;
  trailing.push_back(0);
  Bytes truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
  const Case cases[] = {
      {"empty", {}, "not a gzip stream"},
      {"plain bytes", Bytes(40, 'x'), "not a gzip stream"},
      {"corrupt", corrupt, "does not decompress"},
      {"bad crc", bad_crc, "does not decompress"},
      {"trailer too small", short_trailer, "does not decompress"},
      {"trailer too large", long_trailer, "does not decompress"},
      {"data after stream", trailing, "does not decompress"},
      {"truncated", truncated, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts non-empty to prove that a failure clears old contents.
    Bytes out = {1, 2, 3};
    std::string error;
    EXPECT_FALSE(GzipDecompress(c.bytes, &out, &error));
    EXPECT_TRUE(out.empty());
    EXPECT_NE(error.find(c.error_part), std::string::npos) << error;
    EXPECT_FALSE(error.empty());
  }
}

TEST(GzipTest, TrailerSizeAboveTheCapIsRefusedBeforeDecompressing) {
  Bytes gz = GzipCompress(Bytes(1000, 'a'));
  Bytes out;
  std::string error;
  // The cap is inclusive: 1000 bytes fail under 999 and pass under 1000.
  EXPECT_FALSE(GzipDecompress(gz, &out, &error, 999));
  EXPECT_NE(error.find("too large"), std::string::npos) << error;
  EXPECT_TRUE(GzipDecompress(gz, &out, &error, 1000)) << error;
  // A forged trailer of nearly 4 GiB is refused under the default cap.
  gz[gz.size() - 1] = 0xff;
  EXPECT_FALSE(GzipDecompress(gz, &out, &error));
  EXPECT_NE(error.find("too large"), std::string::npos) << error;
}

// Sets the trailer's size (the last four bytes, little-endian).
void SetTrailerSize(Bytes& gz, uint32_t size) {
  for (int i = 0; i < 4; ++i) gz[gz.size() - 4 + i] = static_cast<uint8_t>(size >> (8 * i));
}

TEST(GzipTest, TrailerSizeBeyondWhatDeflateCanExpandToIsRefusedBeforeDecompressing) {
  struct Case {
    const char* name;
    Bytes gz;
    uint32_t claimed;
  };
  // Ten header bytes, two of deflate data and eight of trailer. Deflate expands at most about 1032
  // times, so two bytes yield roughly 2064 and a claim of 4096 is impossible. Counting all 20
  // bytes would allow it.
  Bytes tiny = ZlibGzip(Bytes{});  // 20 bytes
  ASSERT_EQ(tiny.size(), 20u);
  Bytes small = ZlibGzip(Bytes(1000, 'a'));
  const Case cases[] = {
      {"20 bytes claiming 200 MiB", tiny, 200u << 20},
      {"20 bytes claiming 4 KiB", tiny, 4096},
      {"a small stream claiming 100 MiB", small, 100u << 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes gz = c.gz;
    SetTrailerSize(gz, c.claimed);
    Bytes out;
    std::string error;
    EXPECT_FALSE(GzipDecompress(gz, &out, &error));
    EXPECT_NE(error.find("too large for its size"), std::string::npos) << error;
    // An empty vector could still own memory, so the capacity shows that nothing was allocated for
    // the false claim.
    EXPECT_EQ(out.capacity(), 0u);
  }
}

TEST(GzipTest, StreamsNearTheHighestRatioStillDecompress) {
  Bytes zeros(8u << 20, 0);
  for (const Bytes& gz : {GzipCompress(zeros, 12), ZlibGzip(zeros)}) {
    SCOPED_TRACE(gz.size());
    // Confirms that the input really compresses more than 500 times, so the size limit is tested
    // from its permitted side.
    EXPECT_GT(zeros.size() / gz.size(), 500u);
    Bytes out;
    std::string error;
    ASSERT_TRUE(GzipDecompress(gz, &out, &error)) << error;
    EXPECT_EQ(out, zeros);
  }
}

}  // namespace
}  // namespace engine
