/*
 * Checks text from markup to pixels: parsing colour tags into runs, measuring and laying out
 * lines, and drawing the glyphs through a draw list and the rasteriser. The layout tests share a
 * fixture that loads the default font and fixes the size at 20. The font tests change the default
 * font path, which is shared by the whole process, so they save it first and put it back before
 * they end. Otherwise later tests that ask for the default font would get none.
 */
#include "engine/gfx/text.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "engine/gfx/rasteriser.h"

namespace engine {
namespace {

TEST(RichTextTest, SplitsColourRuns) {
  const Color base = Color::White();
  const Color red = Color::FromBytes(255, 0, 0);
  const Color teal = Color::FromBytes(0, 0x80, 0x80);
  struct Run {
    std::string text;
    Color color;
  };
  struct Case {
    const char* input;
    std::string plain;
    std::vector<Run> runs;
  };
  // A closing tag returns to the enclosing colour, so z is red again after teal. Tag and colour
  // names ignore case, and an unclosed tag lasts to the end. A tag with an unknown colour stays in
  // the text along with its closing tag, as does a closing tag without an opening one. Bold and
  // italic tags are dropped without splitting the run. Empty text still yields one span, in the
  // base colour.
  const Case cases[] = {
      {"plain", "plain", {{"plain", base}}},
      {"a<color=#FF0000>b</color>c", "abc", {{"a", base}, {"b", red}, {"c", base}}},
      {"<color=red>x<color=teal>y</color>z</color>", "xyz", {{"x", red}, {"y", teal}, {"z", red}}},
      {"<color=#ff000080>h</color>", "h", {{"h", Color::FromBytes(255, 0, 0, 128)}}},
      {"<COLOR=Red>unclosed", "unclosed", {{"unclosed", red}}},
      {"<color=nope>x</color>", "<color=nope>x</color>", {{"<color=nope>x</color>", base}}},
      {"a</color>b", "a</color>b", {{"a</color>b", base}}},
      {"<b>bold</b> <i>it</i>", "bold it", {{"bold it", base}}},
      {"1 < 2 <", "1 < 2 <", {{"1 < 2 <", base}}},
      {"<color=red></color>", "", {{"", base}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    RichText rich = ParseRichText(c.input, base);
    EXPECT_EQ(rich.plain, c.plain);
    // Must be fatal, because the loop below indexes spans by the expected count.
    ASSERT_EQ(rich.spans.size(), c.runs.size());
    for (size_t i = 0; i < c.runs.size(); ++i) {
      const ColorSpan& s = rich.spans[i];
      // Spans are half-open offsets into the plain text, not into the input with its tags.
      EXPECT_EQ(rich.plain.substr(s.begin, s.end - s.begin), c.runs[i].text);
      // Compared as bytes, so tiny float differences don't matter.
      EXPECT_EQ(Color32::FromColor(s.color), Color32::FromColor(c.runs[i].color));
    }
  }
}

TEST(RichTextTest, ParsesColourForms) {
  struct Case {
    const char* text;
    bool ok;
    Color32 expected;
  };
  // The short form doubles each digit: #f0a is ff, 00, aa, which is (255, 0, 170). Without alpha
  // digits the colour is opaque. Surrounding quotes are accepted, but five digits, non-hex digits,
  // unknown names and empty text are refused.
  const Case cases[] = {
      {"#102030", true, {0x10, 0x20, 0x30, 255}},
      {"#10203040", true, {0x10, 0x20, 0x30, 0x40}},
      {"#f0a", true, {255, 0, 170, 255}},
      {"\"#102030\"", true, {0x10, 0x20, 0x30, 255}},
      {"yellow", true, {255, 255, 0, 255}},
      {"Grey", true, {128, 128, 128, 255}},
      {"#12345", false, {}},
      {"#gg0000", false, {}},
      {"", false, {}},
      {"chartreuse-ish", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Color color;
    EXPECT_EQ(ParseColor(c.text, &color), c.ok);
    if (c.ok) {
      EXPECT_EQ(Color32::FromColor(color), c.expected);
    }
  }
}

class TextLayoutTest : public ::testing::Test {
 protected:
  // The assertion sits here because fatal ones can't be used in a constructor. If it fails, the
  // test body is skipped and never meets a null font.
  void SetUp() override {
    font_ = Font::Default();
    ASSERT_NE(font_, nullptr) << "DejaVu Sans (fonts-dejavu-core) is needed";
    settings_.font = font_;
    settings_.font_size = 20;
  }
  std::shared_ptr<Font> font_;
  TextSettings settings_;
};

TEST_F(TextLayoutTest, MeasuresIgnoringTagsAndUsesTheWidestLine) {
  float ab = MeasureTextWidth("ab", settings_);
  EXPECT_GT(ab, 10);
  EXPECT_FLOAT_EQ(MeasureTextWidth("<color=red>a</color>b", settings_), ab);
  EXPECT_FLOAT_EQ(MeasureTextWidth("ab\na", settings_), ab);
  EXPECT_FLOAT_EQ(MeasureTextWidth("ab  ", settings_), ab);  // trailing spaces don't count
  // A loose bound, well below double the width, so it doesn't depend on exact spacing between
  // letters.
  EXPECT_GT(MeasureTextWidth("abab", settings_), ab * 1.5f);
  Vector2 two_lines = MeasureText("a\nb", settings_);
  EXPECT_FLOAT_EQ(two_lines.y, 2 * font_->LineHeight(20));
}

TEST_F(TextLayoutTest, WrapsAtWordsAndBreaksLongWords) {
  settings_.wrap = true;
  float word = MeasureTextWidth("word", settings_);
  // Room for two words and the space between them but not for three, so the third word wraps and
  // the second line is exactly one word wide.
  Rect box(0, 0, word * 2.2f, 500);
  TextLayout layout = LayoutText("word word word", settings_, box);
  ASSERT_EQ(layout.line_widths.size(), 2u);
  EXPECT_FLOAT_EQ(layout.line_widths[1], word);
  // A word wider than the box breaks between characters.
  TextLayout narrow = LayoutText("wwwwwwww", settings_, Rect(0, 0, word, 500));
  EXPECT_GE(narrow.line_widths.size(), 2u);
  for (float w : narrow.line_widths) EXPECT_LE(w, word);
  // Without wrap everything stays on one line.
  settings_.wrap = false;
  EXPECT_EQ(LayoutText("word word word", settings_, box).line_widths.size(), 1u);
}

// The box spans x 100 to 300 and y 50 to 150, with y growing upwards. A line of width w therefore
// starts at 100, at 100 + (200 - w) / 2 or at 300 - w.
TEST_F(TextLayoutTest, AlignsInsideTheBox) {
  struct Case {
    TextAnchor anchor;
    float left;  // expected x of the first glyph's pen, relative
    int row;
  };
  Rect box(100, 50, 200, 100);
  float w = MeasureTextWidth("Hi", settings_);
  const Case cases[] = {
      {TextAnchor::kUpperLeft, 100, 0},
      {TextAnchor::kMiddleCenter, 100 + (200 - w) / 2, 1},
      {TextAnchor::kLowerRight, 300 - w, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.anchor));
    settings_.alignment = c.anchor;
    TextLayout layout = LayoutText("Hi", settings_, box);
    ASSERT_EQ(layout.glyphs.size(), 2u);
    const Glyph& h = font_->GetGlyph('H', 20);
    // The glyph's rectangle starts at its bitmap, not at the pen, so the offset is taken off. The
    // glyph must be fetched at the layout's size, 20, for the offset to match.
    EXPECT_NEAR(layout.glyphs[0].rect.x - h.x_offset, c.left, 1.0f);
    float top = layout.glyphs[0].rect.y + layout.glyphs[0].rect.height;
    float bottom = layout.glyphs[0].rect.y;
    // Glyphs are shorter than a line, so the vertical checks only ask that the top or bottom is
    // within one line height of the box's edge, or the middle within half of one.
    if (c.row == 0) {
      EXPECT_LE(top, 150);
    }
    if (c.row == 0) {
      EXPECT_GT(top, 150 - layout.line_height);
    }
    if (c.row == 2) {
      EXPECT_GE(bottom, 50);
    }
    if (c.row == 2) {
      EXPECT_LT(bottom, 50 + layout.line_height);
    }
    if (c.row == 1) {
      EXPECT_NEAR((top + bottom) / 2, 100, layout.line_height / 2);
    }
  }
}

TEST_F(TextLayoutTest, CachesGlyphsAndDrawsColourRuns) {
  TextLayout first =
      LayoutText("<color=#FF0000>I</color><color=#0000FF>I</color>", settings_, Rect(0, 0, 64, 32));
  // Taken after the first layout: the same letter at the same size must reuse its cached glyph,
  // whatever its colour.
  size_t cached = font_->cached_glyph_count();
  TextLayout again = LayoutText("II", settings_, Rect(0, 0, 64, 32));
  EXPECT_EQ(font_->cached_glyph_count(), cached);
  ASSERT_EQ(first.glyphs.size(), 2u);
  EXPECT_EQ(first.glyphs[0].page, again.glyphs[0].page);

  DrawList list;
  list.SetScreenSize(64, 32);
  list.AddPass("text", nullptr, true, Color::Black());
  // The identity transform makes layout units equal screen pixels.
  AppendText(list, first, Affine2D::Identity());
  Texture2D screen(64, 32);
  Rasteriser::Render(list, &screen);
  int red = 0, blue = 0, other = 0;
  for (Color32 c : screen.pixels()) {
    if (c.r > 200 && c.g == 0 && c.b == 0)
      ++red;
    else if (c.b > 200 && c.r == 0 && c.g == 0)
      ++blue;
    else if (c != Color32(0, 0, 0, 255))
      ++other;
  }
  // These counts also give the position check below its meaning: with no pixels found, its
  // starting values -1 and 64 would pass by themselves.
  EXPECT_GT(red, 10);
  EXPECT_GT(blue, 10);
  // Every red pixel is left of every blue one.
  int last_red = -1, first_blue = 64;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 64; ++x) {
      Color32 c = screen.GetPixel32(x, y);
      if (c.r > 200) last_red = std::max(last_red, x);
      if (c.b > 200) first_blue = std::min(first_blue, x);
    }
  }
  EXPECT_LT(last_red, first_blue);
}

TEST(FontTest, MissingOrBadFontsGiveNull) {
  EXPECT_EQ(Font::Load("/nonexistent/font.ttf"), nullptr);
  EXPECT_EQ(Font::FromBytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, "junk"), nullptr);
  std::string saved = Font::DefaultPath();
  Font::SetDefaultPath("/nonexistent/font.ttf");
  EXPECT_EQ(Font::Default(), nullptr);
  TextSettings settings;
  // The settings name no font, so the layout falls back to the default one and, with none
  // available, comes out empty instead of failing.
  EXPECT_TRUE(LayoutText("text", settings, Rect(0, 0, 10, 10)).glyphs.empty());
  Font::SetDefaultPath(saved);
  EXPECT_NE(Font::Default(), nullptr);
}

// Every text layout asks for the default font; a missing file must not be re-read (and
// re-reported) each time, yet setting the path again gives it another try.
TEST(FontTest, MissingDefaultFontIsReadAndReportedOnce) {
  const std::string saved = Font::DefaultPath();
  // The second path exists but is a directory, so it can be found yet not read as a font file.
  for (const char* missing : {"/nonexistent/font.ttf", "/"}) {
    SCOPED_TRACE(missing);
    // A new capture for each path starts the error count at zero.
    LogCapture log;
    Font::SetDefaultPath(missing);
    TextSettings settings;
    // Both calls ask for the default font, so 400 requests must produce a single error.
    for (int i = 0; i < 200; ++i) {
      EXPECT_EQ(Font::Default(), nullptr);
      EXPECT_TRUE(LayoutText("text", settings, Rect(0, 0, 10, 10)).glyphs.empty());
    }
    EXPECT_EQ(log.Count(LogLevel::kError), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::kError, "Font: cannot read"));

    // Setting the path forgets the earlier failure even if the path is unchanged. The first
    // request then reads and reports again, the second doesn't, which makes two errors in total.
    Font::SetDefaultPath(missing);
    EXPECT_EQ(Font::Default(), nullptr);
    EXPECT_EQ(Font::Default(), nullptr);
    EXPECT_EQ(log.Count(LogLevel::kError), 2u);
  }
  Font::SetDefaultPath(saved);
  std::shared_ptr<Font> font = Font::Default();
  ASSERT_NE(font, nullptr);
  // Setting the same working path keeps the loaded font and its glyph cache.
  Font::SetDefaultPath(saved);
  // Compares pointers: a reload would give a different font object with an empty cache.
  EXPECT_EQ(Font::Default(), font);
}

}  // namespace
}  // namespace engine
