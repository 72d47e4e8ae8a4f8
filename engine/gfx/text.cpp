/*
 * Turns a string into coloured glyph quads. Prepare strips the markup, decodes UTF-8 and collects
 * advances; BreakLines splits the result; LayoutText positions glyphs in a y-up box; AppendText
 * turns them into draw items. Measuring goes through the same first two steps, so its sizes agree
 * with the layout. Glyphs are rasterised on first use into texture pages kept per font and pixel
 * size, and measuring fills those pages too. A mutex guards the default font and its path, but not
 * the glyph caches, so one font must not be used from two threads at once.
 */
#include "engine/gfx/text.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <mutex>
#include <unordered_map>

#include "engine/core/log.h"

namespace engine {
namespace {

constexpr int kPageSize = 512;
// An empty texel between glyphs keeps bilinear sampling from picking up a neighbour.
constexpr int kPadding = 1;
// Larger is no font (a directory opens as a stream whose end is at the largest offset).
constexpr std::streamoff kMaxFontBytes = std::streamoff{64} << 20;

std::mutex default_font_mutex;
std::string default_font_path = kDefaultFontPath;
std::shared_ptr<Font> default_font;
// Set once the current path has been tried, whether or not it loaded: a missing font
// is reported once, not re-read on every layout.
bool default_font_tried = false;

// The byte offset ties a character back to the plain text, where colour spans are also measured in
// bytes.
struct Decoded {
  char32_t codepoint;
  size_t byte;
};

// Invalid sequences decode to U+FFFD one byte at a time.
std::vector<Decoded> DecodeUtf8(std::string_view s) {
  std::vector<Decoded> out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    char32_t cp = 0xFFFD;
    size_t len = 1;
    // Checks the bounds before reading, so a sequence cut off by the end of the text falls through
    // to the one-byte replacement case.
    auto cont = [&](size_t k) {
      return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    };
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0 && cont(1)) {
      cp = char32_t(c & 0x1F) << 6 | (s[i + 1] & 0x3F);
      // A two-byte form of a value below 0x80 is overlong and rejected. C3 A9 gives 0xE9 and uses
      // two bytes; C1 81 would give 0x41, so only C1 is consumed, as U+FFFD.
      len = cp >= 0x80 ? 2 : 1;
      if (len == 1) cp = 0xFFFD;
    } else if ((c & 0xF0) == 0xE0 && cont(1) && cont(2)) {
      cp = char32_t(c & 0x0F) << 12 | char32_t(s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F);
      len = 3;
    } else if ((c & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
      cp = char32_t(c & 0x07) << 18 | char32_t(s[i + 1] & 0x3F) << 12 |
           char32_t(s[i + 2] & 0x3F) << 6 | (s[i + 3] & 0x3F);
      len = 4;
    }
    out.push_back({cp, i});
    i += len;
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct NamedColor {
  const char* name;
  uint32_t rgba;
};
// Values are packed as red, green, blue, alpha from the top byte down. Names must be lower case,
// because TagIs folds only the text it is given.
constexpr NamedColor kNamedColors[] = {
    {"aqua", 0x00ffffff},    {"black", 0x000000ff},     {"blue", 0x0000ffff},
    {"brown", 0xa52a2aff},   {"cyan", 0x00ffffff},      {"darkblue", 0x0000a0ff},
    {"fuchsia", 0xff00ffff}, {"green", 0x008000ff},     {"grey", 0x808080ff},
    {"gray", 0x808080ff},    {"lightblue", 0xadd8e6ff}, {"lime", 0x00ff00ff},
    {"magenta", 0xff00ffff}, {"maroon", 0x800000ff},    {"navy", 0x000080ff},
    {"olive", 0x808000ff},   {"orange", 0xffa500ff},    {"purple", 0x800080ff},
    {"red", 0xff0000ff},     {"silver", 0xc0c0c0ff},    {"teal", 0x008080ff},
    {"white", 0xffffffff},   {"yellow", 0xffff00ff},
};

Color FromRgba(uint32_t v) {
  return Color::FromBytes(uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v));
}

bool TagIs(std::string_view tag, std::string_view name) {
  if (tag.size() != name.size()) return false;
  for (size_t i = 0; i < tag.size(); ++i) {
    // The cast matters: tolower is undefined for the negative values that bytes above 0x7F can
    // have as plain char.
    if (std::tolower(static_cast<unsigned char>(tag[i])) != name[i]) return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------- colours

bool ParseColor(std::string_view text, Color* color) {
  // The length check stops a lone quote from matching itself as both ends.
  if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
      text.back() == text.front()) {
    text = text.substr(1, text.size() - 2);
  }
  if (!text.empty() && text[0] == '#') {
    std::string_view hex = text.substr(1);
    if (hex.size() != 3 && hex.size() != 4 && hex.size() != 6 && hex.size() != 8) return false;
    uint32_t v[8];
    for (size_t i = 0; i < hex.size(); ++i) {
      int h = HexValue(hex[i]);
      if (h < 0) return false;
      v[i] = uint32_t(h);
    }
    // Opaque unless the text gives alpha digits.
    uint8_t c[4] = {0, 0, 0, 255};
    if (hex.size() <= 4) {
      // Multiplying by 17 repeats the digit: f becomes 255 and 8 becomes 136, which is 0x88.
      for (size_t i = 0; i < hex.size(); ++i) c[i] = uint8_t(v[i] * 17);
    } else {
      for (size_t i = 0; i < hex.size() / 2; ++i) c[i] = uint8_t(v[2 * i] * 16 + v[2 * i + 1]);
    }
    *color = Color::FromBytes(c[0], c[1], c[2], c[3]);
    return true;
  }
  for (const NamedColor& named : kNamedColors) {
    if (TagIs(text, named.name)) {
      *color = FromRgba(named.rgba);
      return true;
    }
  }
  return false;
}

// Builds the plain text and its colour spans in one walk. The last span is the open one and grows
// with each byte copied, so spans stay in order without gaps. With base colour B,
// "a<color=red>b</color>c" gives "abc" with B on [0,1), red on [1,2) and B on [2,3).
RichText ParseRichText(std::string_view text, Color base_color) {
  RichText out;
  out.plain.reserve(text.size());
  std::vector<Color> stack{base_color};
  auto set_color = [&](Color c) {
    // Recolours a span that is still empty, so tags in a row do not pile up zero-length spans.
    if (!out.spans.empty() && out.spans.back().end == out.plain.size() &&
        out.spans.back().begin == out.spans.back().end) {
      out.spans.back().color = c;
      return;
    }
    out.spans.push_back({out.plain.size(), out.plain.size(), c});
  };
  // Must come before the loop, which extends the last span without checking that one exists.
  set_color(base_color);
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      size_t close = text.find('>', i + 1);
      if (close != std::string_view::npos) {
        std::string_view tag = text.substr(i + 1, close - i - 1);
        bool handled = false;
        if (tag.size() > 6 && TagIs(tag.substr(0, 6), "color=")) {
          Color c;
          // A colour that cannot be parsed leaves the tag unhandled, and it then appears as
          // ordinary text.
          if (ParseColor(tag.substr(6), &c)) {
            stack.push_back(c);
            set_color(c);
            handled = true;
          }
        } else if (TagIs(tag, "/color") && stack.size() > 1) {
          // The base colour at the bottom is never popped; a closing tag with nothing open is
          // shown as text.
          stack.pop_back();
          set_color(stack.back());
          handled = true;
        } else if (TagIs(tag, "b") || TagIs(tag, "/b") || TagIs(tag, "i") || TagIs(tag, "/i")) {
          // Bold and italic tags are removed but have no effect on the glyphs.
          handled = true;
        }
        if (handled) {
          i = close + 1;
          continue;
        }
      }
    }
    // Reached for normal bytes and for a '<' that starts no known tag; only that one byte is
    // copied, so the rest is scanned again.
    out.plain.push_back(text[i]);
    out.spans.back().end = out.plain.size();
    ++i;
  }
  // Drop empty spans (a colour opened and closed around nothing), keep one.
  std::vector<ColorSpan> spans;
  for (const ColorSpan& s : out.spans) {
    if (s.begin != s.end) spans.push_back(s);
  }
  // Callers index the first span, so text with no visible bytes still gets one.
  if (spans.empty()) spans.push_back({0, 0, out.spans.back().color});
  out.spans = std::move(spans);
  return out;
}

// ---------------------------------------------------------------- font

struct Font::Impl {
  // The stb_truetype info points into these bytes, so they must stay unchanged for as long as it
  // is used.
  std::vector<uint8_t> bytes;
  stbtt_fontinfo info{};
  // In unscaled font units; Scale converts them to pixels.
  int ascent = 0, descent = 0, line_gap = 0;

  // Glyphs are packed left to right on shelves stacked down the page. Only the last page takes new
  // glyphs.
  struct SizeCache {
    std::vector<std::shared_ptr<Texture2D>> pages;
    int shelf_x = kPadding, shelf_y = kPadding, shelf_h = 0;  // storage coords, y down
    std::unordered_map<char32_t, Glyph> glyphs;
  };
  std::unordered_map<int, SizeCache> sizes;

  // The pixel size is the height of the em square, not the distance from ascent to descent.
  float Scale(float pixel_size) const { return stbtt_ScaleForMappingEmToPixels(&info, pixel_size); }
};

Font::Font(std::unique_ptr<Impl> impl, std::string name)
    : impl_(std::move(impl)), name_(std::move(name)) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
Font::~Font() = default;

std::shared_ptr<Font> Font::FromBytes(std::vector<uint8_t> bytes, std::string name) {
  auto impl = std::make_unique<Impl>();
  impl->bytes = std::move(bytes);
  // The stb_truetype calls below take no length, so a buffer too short for a header has to be
  // refused first.
  if (impl->bytes.size() < 12) {
    LogError("Font: " + name + " is not a font file");
    return nullptr;
  }
  int offset = stbtt_GetFontOffsetForIndex(impl->bytes.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&impl->info, impl->bytes.data(), offset)) {
    LogError("Font: " + name + " is not a font file");
    return nullptr;
  }
  stbtt_GetFontVMetrics(&impl->info, &impl->ascent, &impl->descent, &impl->line_gap);
  return std::shared_ptr<Font>(new Font(std::move(impl), std::move(name)));
}

std::shared_ptr<Font> Font::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  // The stream opens at its end, so the position is the file size; -1 stands for every failure,
  // including an oversized file.
  std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
  if (size > kMaxFontBytes) size = -1;
  std::vector<uint8_t> bytes(size > 0 ? static_cast<size_t>(size) : 0);
  // An empty file passes this read of zero bytes and is then refused by FromBytes.
  if (size < 0 || !in.seekg(0) ||
      !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    LogError("Font: cannot read " + path);
    return nullptr;
  }
  return FromBytes(std::move(bytes), path);
}

std::string Font::DefaultPath() {
  std::lock_guard lock(default_font_mutex);
  return default_font_path;
}

void Font::SetDefaultPath(std::string path) {
  std::lock_guard lock(default_font_mutex);
  // Setting the same path again is a no-op only while its font is loaded; after a failed load it
  // allows another attempt.
  if (path == default_font_path && default_font) return;
  default_font_path = std::move(path);
  // Fonts already handed out live on through their own shared pointers.
  default_font = nullptr;
  default_font_tried = false;
}

std::shared_ptr<Font> Font::Default() {
  // Held during the load, so threads arriving together do not read the file twice. The result is
  // null when loading failed.
  std::lock_guard lock(default_font_mutex);
  if (!default_font_tried) {
    default_font = Load(default_font_path);
    default_font_tried = true;
  }
  return default_font;
}

float Font::Ascent(float pixel_size) const { return impl_->ascent * impl_->Scale(pixel_size); }
float Font::Descent(float pixel_size) const { return impl_->descent * impl_->Scale(pixel_size); }
float Font::LineHeight(float pixel_size) const {
  // Descent is negative below the baseline, so subtracting it adds height: 800, -200 and a gap of
  // 90 make 1090 units.
  return (impl_->ascent - impl_->descent + impl_->line_gap) * impl_->Scale(pixel_size);
}

float Font::Advance(char32_t codepoint, float pixel_size) const {
  int advance = 0, lsb = 0;
  stbtt_GetCodepointHMetrics(&impl_->info, int(codepoint), &advance, &lsb);
  return advance * impl_->Scale(pixel_size);
}

float Font::Kerning(char32_t left, char32_t right, float pixel_size) const {
  return stbtt_GetCodepointKernAdvance(&impl_->info, int(left), int(right)) *
         impl_->Scale(pixel_size);
}

size_t Font::cached_glyph_count() const {
  size_t n = 0;
  for (const auto& [size, cache] : impl_->sizes) n += cache.glyphs.size();
  return n;
}

std::vector<std::shared_ptr<Texture2D>> Font::pages(int pixel_size) const {
  auto it = impl_->sizes.find(pixel_size);
  if (it == impl_->sizes.end()) return {};
  return it->second.pages;
}

// Returns the cached glyph or rasterises it now. The reference stays valid as more glyphs arrive,
// since unordered_map does not move its elements when it grows.
const Glyph& Font::GetGlyph(char32_t codepoint, int pixel_size) {
  pixel_size = std::clamp(pixel_size, 1, 256);
  Impl::SizeCache& cache = impl_->sizes[pixel_size];
  auto found = cache.glyphs.find(codepoint);
  if (found != cache.glyphs.end()) return found->second;

  Glyph glyph;
  float scale = impl_->Scale(float(pixel_size));
  glyph.advance = Advance(codepoint, float(pixel_size));
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // The box is relative to the baseline with y down, so parts above the baseline have negative y.
  stbtt_GetCodepointBitmapBox(&impl_->info, int(codepoint), scale, scale, &x0, &y0, &x1, &y1);
  int w = x1 - x0, h = y1 - y0;
  // Blank glyphs and ones too big for a page get no page, but are cached with their advance so
  // they still move the pen.
  if (w > 0 && h > 0 && w + 2 * kPadding <= kPageSize && h + 2 * kPadding <= kPageSize) {
    // Opens a new shelf below the tallest glyph of the current one when the row is full.
    if (cache.pages.empty() || cache.shelf_x + w + kPadding > kPageSize) {
      cache.shelf_x = kPadding;
      cache.shelf_y += cache.shelf_h + kPadding;
      cache.shelf_h = 0;
    }
    // Checked after the shelf step, because a new shelf may no longer fit and then needs a fresh
    // page.
    if (cache.pages.empty() || cache.shelf_y + h + kPadding > kPageSize) {
      auto page = Texture2D::Create(kPageSize, kPageSize);
      page->SetName(name_ + "@" + std::to_string(pixel_size) + "#" +
                    std::to_string(cache.pages.size()));
      // White at zero alpha: only coverage is written later, so filtering at glyph edges blends
      // alpha and brings in no dark fringe.
      page->Fill(Color32(255, 255, 255, 0));
      cache.pages.push_back(page);
      cache.shelf_x = kPadding;
      cache.shelf_y = kPadding;
      cache.shelf_h = 0;
    }
    Texture2D& page = *cache.pages.back();
    std::vector<unsigned char> bitmap(size_t(w) * size_t(h));
    stbtt_MakeCodepointBitmap(&impl_->info, bitmap.data(), w, h, w, scale, scale, int(codepoint));
    for (int y = 0; y < h; ++y) {
      Color32* row = page.row(cache.shelf_y + y) + cache.shelf_x;
      for (int x = 0; x < w; ++x) row[x].a = bitmap[size_t(y) * w + x];
    }
    // Comes after the texel writes, so the change it announces is complete.
    page.MarkChanged();
    glyph.page = cache.pages.back();
    // Storage rows run down while source rects start at the lower left. A glyph 10 high at shelf y
    // 1 gets y 512 - 1 - 10 = 501.
    glyph.source =
        Rect(float(cache.shelf_x), float(kPageSize - cache.shelf_y - h), float(w), float(h));
    glyph.x_offset = float(x0);
    // The lowest row of the box becomes the offset with y up: a descender reaching 3 below the
    // baseline gives -3.
    glyph.y_offset = float(-y1);
    glyph.width = float(w);
    glyph.height = float(h);
    cache.shelf_x += w + kPadding;
    cache.shelf_h = std::max(cache.shelf_h, h);
  }
  return cache.glyphs.emplace(codepoint, glyph).first->second;
}

// ---------------------------------------------------------------- layout

namespace {

// A half-open range that leaves out the newline or the space it broke at.
struct Line {
  size_t begin = 0, end = 0;  // indices into the decoded characters
  float width = 0;
};

struct Prepared {
  std::shared_ptr<Font> font;
  RichText rich;
  std::vector<Decoded> chars;
  std::vector<float> advances;  // advance of char i plus kerning to i+1
  int pixel_size = 1;
};

// The common first step of measuring and layout. It fails only when neither the settings nor the
// default path provide a font.
bool Prepare(std::string_view text, const TextSettings& settings, Prepared* p) {
  p->font = settings.font ? settings.font : Font::Default();
  if (!p->font) return false;
  if (settings.rich_text) {
    p->rich = ParseRichText(text, settings.color);
  } else {
    p->rich.plain = std::string(text);
    p->rich.spans = {{0, p->rich.plain.size(), settings.color}};
  }
  // Glyphs are cached by whole pixel size, so the size is rounded here, 13.5 to 14. The range
  // matches GetGlyph's, which keeps kerning and glyphs at one size.
  p->pixel_size = std::clamp(int(std::lround(settings.font_size)), 1, 256);
  p->chars = DecodeUtf8(p->rich.plain);
  p->advances.resize(p->chars.size());
  float size = float(p->pixel_size);
  for (size_t i = 0; i < p->chars.size(); ++i) {
    char32_t cp = p->chars[i].codepoint;
    float adv = cp == '\n' ? 0 : p->font->GetGlyph(cp, p->pixel_size).advance;
    // Kerning is added to the left character's advance, and not across a newline.
    if (i + 1 < p->chars.size() && cp != '\n' && p->chars[i + 1].codepoint != '\n') {
      adv += p->font->Kerning(cp, p->chars[i + 1].codepoint, size);
    }
    p->advances[i] = adv;
  }
  return true;
}

bool IsSpace(char32_t c) { return c == ' ' || c == '\t'; }

float Width(const Prepared& p, size_t begin, size_t end) {
  // Trailing spaces don't count.
  while (end > begin && IsSpace(p.chars[end - 1].codepoint)) --end;
  float w = 0;
  for (size_t i = begin; i < end; ++i) w += p.advances[i];
  return w;
}

// Greedy breaking; a wrap width of 0 breaks at newlines only. With advances of 10 and a width of
// 50, "abc defg" still fits at 'd' (50) but not at 'e' (60), so it goes back to the space and
// gives "abc" and "defg".
std::vector<Line> BreakLines(const Prepared& p, float wrap_width) {
  std::vector<Line> lines;
  const size_t n = p.chars.size();
  size_t begin = 0;
  auto push = [&](size_t b, size_t e) { lines.push_back({b, e, Width(p, b, e)}); };
  while (true) {
    float w = 0;
    size_t last_space = SIZE_MAX;
    size_t i = begin;
    bool broke = false;
    for (; i < n; ++i) {
      char32_t cp = p.chars[i].codepoint;
      if (cp == '\n') {
        push(begin, i);
        begin = i + 1;
        broke = true;
        break;
      }
      // Spaces may hang over the edge without causing a break. Requiring i > begin leaves at least
      // one character on each line, so the loop moves on even when a glyph is wider than the
      // limit.
      if (wrap_width > 0 && !IsSpace(cp) && i > begin && w + p.advances[i] > wrap_width) {
        if (last_space != SIZE_MAX) {
          push(begin, last_space);
          begin = last_space + 1;
          // The spaces at a wrap belong to neither line.
          while (begin < n && IsSpace(p.chars[begin].codepoint)) ++begin;
        } else {
          // A word with no space before it on the line is split in front of the character that
          // overflows.
          push(begin, i);
          begin = i;
        }
        broke = true;
        break;
      }
      if (IsSpace(cp)) last_space = i;
      w += p.advances[i];
    }
    if (!broke) {
      // Runs even with nothing left, so empty text is one line and "a\n" is two.
      push(begin, n);
      break;
    }
  }
  return lines;
}

Color ColorAt(const RichText& rich, size_t byte) {
  for (const ColorSpan& s : rich.spans) {
    if (byte >= s.begin && byte < s.end) return s.color;
  }
  // Bytes outside the spans take the last colour.
  return rich.spans.empty() ? Color::White() : rich.spans.back().color;
}

}  // namespace

TextLayout LayoutText(std::string_view text, const TextSettings& settings, const Rect& box) {
  TextLayout layout;
  Prepared p;
  if (!Prepare(text, settings, &p)) return layout;
  layout.plain = p.rich.plain;
  float size = float(p.pixel_size);
  float line_height = p.font->LineHeight(size) * settings.line_spacing;
  layout.line_height = line_height;
  // At least 1, because 0 would switch wrapping off for an empty box.
  std::vector<Line> lines = BreakLines(p, settings.wrap ? std::max(box.width, 1.0f) : 0);
  float widest = 0;
  for (const Line& l : lines) {
    layout.line_widths.push_back(l.width);
    widest = std::max(widest, l.width);
  }
  float block_h = line_height * float(lines.size());
  layout.size = {widest, block_h};

  int column = int(settings.alignment) % 3;  // left, centre, right
  int row = int(settings.alignment) / 3;     // upper, middle, lower
  // A middle row centres the block: box y 0, height 100 and a block of 40 put the top at 70. Text
  // taller than the box runs past it.
  float top = row == 0   ? box.y + box.height
              : row == 1 ? box.y + box.height / 2 + block_h / 2
                         : box.y + block_h;
  float ascent = p.font->Ascent(size);
  // Byte offsets only grow from line to line, so this index moves forward across the whole text
  // and is not reset for each line.
  size_t span = 0;
  for (size_t li = 0; li < lines.size(); ++li) {
    const Line& line = lines[li];
    float x = column == 0   ? box.x
              : column == 1 ? box.x + (box.width - line.width) / 2
                            : box.x + box.width - line.width;
    // Rounded so glyph rows land on whole pixels. Each line is measured from the top, so rounding
    // errors do not add up.
    float baseline = std::round(top - ascent - line_height * float(li));
    float pen = x;
    for (size_t i = line.begin; i < line.end; ++i) {
      const Glyph& g = p.font->GetGlyph(p.chars[i].codepoint, p.pixel_size);
      if (g.page) {
        size_t byte = p.chars[i].byte;
        while (span + 1 < p.rich.spans.size() && byte >= p.rich.spans[span].end) ++span;
        Color color = byte >= p.rich.spans[span].begin && byte < p.rich.spans[span].end
                          ? p.rich.spans[span].color
                          : ColorAt(p.rich, byte);
        GlyphQuad q;
        q.page = g.page;
        // Only the drawn position is rounded; the pen keeps its fraction. Advances of 7.4 draw at
        // 0, 7 and 15.
        q.rect = Rect(std::round(pen) + g.x_offset, baseline + g.y_offset, g.width, g.height);
        q.source = g.source;
        q.color = color;
        q.byte_index = byte;
        layout.glyphs.push_back(std::move(q));
      }
      // Outside the page check, so spaces take up room too.
      pen += p.advances[i];
    }
  }
  return layout;
}

// A width of 0 turns wrapping off, so this is the widest line between newlines.
float MeasureTextWidth(std::string_view text, const TextSettings& settings) {
  return MeasureText(text, settings, 0).x;
}

// Empty text still measures one line high; without a font the result is zero.
Vector2 MeasureText(std::string_view text, const TextSettings& settings, float wrap_width) {
  Prepared p;
  if (!Prepare(text, settings, &p)) return {};
  std::vector<Line> lines = BreakLines(p, wrap_width > 0 ? wrap_width : 0);
  float widest = 0;
  for (const Line& l : lines) widest = std::max(widest, l.width);
  return {widest,
          p.font->LineHeight(float(p.pixel_size)) * settings.line_spacing * float(lines.size())};
}

void AppendText(DrawList& list, const TextLayout& layout, const Affine2D& layout_to_target,
                Color tint, const RectInt* clip) {
  const Affine2D& m = layout_to_target;
  // With no scaling or rotation and a whole-pixel offset, texels fall exactly on pixels and point
  // sampling copies them unchanged. Other maps need bilinear filtering.
  bool pixel_exact = m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.tx == std::round(m.tx) &&
                     m.ty == std::round(m.ty);
  for (const GlyphQuad& q : layout.glyphs) {
    DrawItem item;
    item.texture = q.page;
    item.source = q.source;
    // Stretches the unit square over the glyph rect first, then carries it to the target.
    item.transform = m * Affine2D::FromRect(q.rect);
    item.color = q.color * tint;
    item.filter = pixel_exact ? FilterMode::kPoint : FilterMode::kBilinear;
    if (clip) {
      item.clip_enabled = true;
      item.clip = *clip;
    }
    list.Add(std::move(item));
  }
}

}  // namespace engine
