/*
 * Tests the text path from bytes to pixels: decoding UTF-8, finding a font for each character,
 * breaking lines, parsing rich text, and drawing or composing the finished layout. TextEngine
 * caches layouts and TextRenderer caches rasterised glyphs, each within a byte budget. The cache
 * tests compare layout pointers or the running count of rasterisations to tell a reused result
 * from a new one. Fonts come from one shared library, so a test must not count on the state
 * another left a font in.
 */
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless.h"
#include "toolkit/text_layout.h"
#include "toolkit/text_renderer.h"
#include "toolkit/text_rich.h"
#include "toolkit/text_utf8.h"

namespace wf::ui {
namespace {

using testing::shared_fonts;

// Size, outline width and weight, in that order.
const FontKey BODY{22, 0, FontWeight::REGULAR};

using testing::line_texts;
using testing::PARAGRAPH;

// The unit for widths below: measuring the advance keeps the expected line breaks independent of
// the installed font's exact metrics.
int ideograph() {
  return shared_fonts().glyph(BODY, U'一').advance;
}

TEST(Fonts, TheFamilyIsFoundInRegularAndBoldAsFacesOfCollections) {
  FontLibrary& fonts = shared_fonts();
  const FontFace& regular = fonts.face(FontWeight::REGULAR);
  const FontFace& bold = fonts.face(FontWeight::BOLD);
  EXPECT_NE(regular.file, bold.file);
  // The collection holds the Japanese, Korean and Chinese faces; the index picks ours.
  TTF_Font* font = fonts.font(BODY);
  ASSERT_NE(font, nullptr);
  EXPECT_STREQ(TTF_FontFaceFamilyName(font), FontLibrary::FAMILY);
  EXPECT_STREQ(TTF_FontFaceFamilyName(fonts.font({22, 0, FontWeight::BOLD})), FontLibrary::FAMILY);
  EXPECT_EQ(fonts.font(BODY), fonts.font(BODY));
  // One face serves every size and outline, set to the ones asked for; the
  // plain metrics come back with the plain key.
  const int ascent = fonts.ascent(BODY);
  // Both keys give the same TTF_Font, so asking for one changes the size and outline of the
  // pointer already held for the other. Ask again with the right key before measuring.
  EXPECT_EQ(fonts.font(BODY), fonts.font({22, 2, FontWeight::REGULAR}));
  EXPECT_EQ(fonts.ascent(BODY), ascent);
  EXPECT_EQ(fonts.font(BODY), fonts.font({24, 0, FontWeight::REGULAR}));
  EXPECT_NE(fonts.font(BODY), fonts.font({22, 0, FontWeight::BOLD}));
  // Read into a local before the next call, because font() for double the size resizes this same
  // object. Twice 22 is 44, and the height may be off by 1 from rounding.
  const int body_height = TTF_FontHeight(fonts.font(BODY));
  EXPECT_NEAR(TTF_FontHeight(fonts.font({2 * BODY.size, 0, FontWeight::REGULAR})), 2 * body_height, 1);
}

TEST(Fonts, AMissingFamilyStopsWithTheNameOfThePackage) {
  std::string error;
  EXPECT_EQ(FontLibrary::open("Wayfarer No Such Family", &error), nullptr);
  // The null result comes with a message naming the package that provides the fonts, so the reader
  // knows what to install.
  EXPECT_NE(error.find("fonts-noto-cjk"), std::string::npos) << error;
}

TEST(Fonts, MissingCharactersFallBackToAnotherFaceElseABox) {
  FontLibrary& fonts = shared_fonts();
  const GlyphInfo& han = fonts.glyph(BODY, U'字');
  EXPECT_EQ(han.fill, fonts.font(BODY));
  // Hebrew is not in the family but in the system's other fonts.
  const GlyphInfo& alef = fonts.glyph(BODY, U'\u05D0');
  EXPECT_NE(alef.fill, nullptr);
  EXPECT_NE(alef.fill, fonts.font(BODY));
  // A private-use character is in no font: a box with a width.
  const GlyphInfo& none = fonts.glyph(BODY, U'\U000F0001');
  // A null fill marks a character that no font has; its advance still holds its place in the line.
  EXPECT_EQ(none.fill, nullptr);
  EXPECT_GT(none.advance, 0);
  const GlyphInfo& outlined = fonts.glyph({22, 2, FontWeight::REGULAR}, U'字');
  // Fill and outline share one font object, since a face serves every outline width; the width
  // itself travels in stroke.
  EXPECT_EQ(outlined.fill, han.fill);
  EXPECT_EQ(outlined.outline, han.fill);
  EXPECT_EQ(outlined.stroke, 2);
}

TEST(Utf8, IllFormedSequencesBecomeReplacementCharacters) {
  const std::u32string R(1, REPLACEMENT_CHARACTER);
  // A cut-off but valid start counts as one error, and bytes that can start nothing count one
  // each. E4 B8 begins a three-byte character, so the pair gives one replacement; ED A0 can never
  // begin one, so ED A0 80 gives three.
  struct Case {
    std::string bytes;
    std::u32string expected;
  } cases[] = {
      {"a中\xF0\x9F\x98\x80", U"a中\U0001F600"},
      {"\x80z", R + U"z"},                  // stray continuation byte
      {"\xC0\x80", R + R},                  // overlong: neither byte starts anything
      {"\xED\xA0\x80", R + R + R},          // a surrogate
      {"\xE4\xB8", R},                      // truncated at the end
      {"\xE4\xB8z", R + U"z"},              // truncated before ASCII
      {"\xF4\x90\x80\x80", R + R + R + R},  // past U+10FFFF
      {"\xF5", R},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_utf8(c.bytes), c.expected) << c.bytes;
  EXPECT_EQ(encode_utf8(decode_utf8("a中\xF0\x9F\x98\x80")), "a中\xF0\x9F\x98\x80");
}

TEST(TextLayout, LinesBreakBetweenIdeographsButNotAroundPunctuation) {
  FontLibrary& fonts = shared_fonts();
  // Closing marks may not start a line and opening ones may not end it, so a neighbour moves
  // along. At width 3 the comma in the second case would start line two, so 三 goes down with it.
  // In the third, 「 would fit at the end of line one but moves to its content. The two … stay
  // together and take 三 with them, though the first alone would fit.
  struct Case {
    const char* text;
    int width_in_ideographs;
    std::vector<std::string> lines;
  } cases[] = {
      {"一二三四五六", 4, {"一二三四", "五六"}},
      {"一二三，四五", 3, {"一二", "三，四", "五"}},
      {"一二「三」四", 3, {"一二", "「三」", "四"}},
      {"一二三……", 4, {"一二", "三……"}},
      {"甲乙丙！？丁", 4, {"甲乙", "丙！？丁"}},
      {"一二三、四（五）", 4, {"一二三、", "四（五）"}},
      {"一\n\n二", 4, {"一", "", "二"}},
  };
  for (const Case& c : cases) {
    TextLayout layout = lay_out_text(fonts, plain_text(c.text), BODY, c.width_in_ideographs * ideograph());
    EXPECT_EQ(line_texts(layout), c.lines) << c.text;
  }
}

TEST(TextLayout, LatinWordsStayWholeUnlessWiderThanTheLine) {
  FontLibrary& fonts = shared_fonts();
  TextEngine engine(fonts);
  // Two pixels more than the word: it fits alone, but not with a neighbour. The spaces at the
  // breaks belong to no line.
  const int word = engine.line_width("wayfarer", BODY);
  TextLayout words = lay_out_text(fonts, plain_text("中文 wayfarer game"), BODY, word + 2);
  EXPECT_EQ(line_texts(words), (std::vector<std::string>{"中文", "wayfarer", "game"}));

  const int narrow = engine.line_width("abcd", BODY) + 1;
  TextLayout split = lay_out_text(fonts, plain_text("abcdefghijkl"), BODY, narrow);
  // Joining the pieces shows that a forced split loses no letter and adds no hyphen. Twelve
  // letters at about four to a line need at least three lines.
  std::string joined;
  for (const std::string& line : line_texts(split)) joined += line;
  EXPECT_EQ(joined, "abcdefghijkl");
  EXPECT_GE(split.lines.size(), 3u);
  for (const TextLine& line : split.lines) EXPECT_LE(line.width, narrow);
}

TEST(TextLayout, MetricsOfOneLineAndOfWrappedText) {
  FontLibrary& fonts = shared_fonts();
  TextEngine engine(fonts);
  const int a = ideograph();
  EXPECT_EQ(engine.line_width("一二三", BODY), 3 * a);
  // An outline of 2 widens the line by 2 on each side, so 4 in all, and not by 4 for each glyph.
  EXPECT_EQ(engine.line_width("一二三", {22, 2, FontWeight::REGULAR}), 3 * a + 4);
  EXPECT_EQ(engine.line_width("", BODY), 0);
  EXPECT_GT(engine.ascent(BODY), 0);
  EXPECT_GE(engine.line_height(BODY), 22);
  // Seven ideographs at three to a line give 3 + 3 + 1, so three lines; an empty text has no lines
  // and no height.
  EXPECT_EQ(engine.wrapped_height("一二三四五六七", BODY, 3 * a), 3 * engine.line_height(BODY));
  EXPECT_EQ(engine.wrapped_height("", BODY, 3 * a), 0);
  // Invalid bytes take the replacement glyph's room, not nothing.
  auto bad = engine.layout(
      "a\xFF"
      "b",
      BODY);
  // The literal is in two parts because b is a hex digit and would otherwise be read as part of
  // the \xFF escape.
  ASSERT_EQ(bad->glyphs.size(), 3u);
  EXPECT_EQ(bad->glyphs[1].cp, REPLACEMENT_CHARACTER);
  EXPECT_NE(bad->glyphs[1].glyph.fill, nullptr);
  // The same pointer comes back, so the second request is served from the cache.
  EXPECT_EQ(engine.layout("一二三", BODY), engine.layout("一二三", BODY));
}

TEST(RichText, TagsSetColourWeightAndCentredParagraphs) {
  // [lb] and [rb] write literal brackets, and the result is not parsed again: [lb]b] shows as [b]
  // and does not turn bold on. The unknown tag [what] stays as text.
  StyledText text = parse_rich_text("[color=#ff0000]红[b]粗[/b][/color]字[lb]b]x[rb][what]");
  EXPECT_EQ(encode_utf8(text.chars), "红粗字[b]x][what]");
  // style holds one index per character into the styles table, so the style of character i is
  // styles[style[i]].
  const TextStyle& red = text.styles[text.style[0]];
  EXPECT_TRUE(red.has_color);
  EXPECT_EQ(red.color, 0xff0000u);
  EXPECT_EQ(red.weight, FontWeight::REGULAR);
  const TextStyle& red_bold = text.styles[text.style[1]];
  EXPECT_EQ(red_bold.weight, FontWeight::BOLD);
  EXPECT_EQ(red_bold.color, 0xff0000u);
  EXPECT_FALSE(text.styles[text.style[2]].has_color);
  // A malformed colour is text.
  EXPECT_EQ(encode_utf8(parse_rich_text("[color=red]x[/color]").chars), "[color=red]x");

  FontLibrary& fonts = shared_fonts();
  const int a = ideograph();
  TextLayout layout = lay_out_text(fonts, parse_rich_text("前[center]中[/center]后"), BODY, 5 * a);
  EXPECT_EQ(line_texts(layout), (std::vector<std::string>{"前", "中", "后"}));
  EXPECT_EQ(layout.lines[0].offset, 0);
  // One ideograph centred in five leaves four free, half of them on the left: (5a - a) / 2 = 2a.
  // The tag also starts and ends a paragraph, which gives three lines without a newline.
  EXPECT_EQ(layout.lines[1].offset, 2 * a);
  EXPECT_EQ(layout.lines[2].offset, 0);
  TextEngine engine(fonts);
  EXPECT_EQ(engine.rich_content_height("前[center]中[/center]后", BODY, 5 * a), 3 * engine.line_height(BODY));
  EXPECT_EQ(engine.rich_content_height("[b]一二三四五六[/b]", BODY, 5 * a), 2 * engine.line_height(BODY));
}

TEST(TextEngine, LayoutsPastTheByteBoundGoLeastRecentlyAskedForFirst) {
  constexpr size_t BOUND = 64 << 10;
  TextEngine engine(shared_fonts(), BOUND);
  const auto first = engine.layout("第一", BODY);
  // Held until the end so that its address cannot be reused. Otherwise a fresh layout of the same
  // text could land there and the inequality below would fail by chance.
  const auto second = engine.layout("第二", BODY);
  // Many more, the first asked for again among them, until the bound has let some go.
  for (int i = 0; i < 400; ++i) {
    engine.layout(std::to_string(i), BODY);
    // Asking again on each turn keeps this layout recent, so it survives while the second, never
    // asked for in the loop, ages out.
    EXPECT_EQ(engine.layout("第一", BODY), first);
  }
  EXPECT_LE(engine.cached_bytes(), BOUND);
  // 402 different texts were laid out, so a lower count proves that some were let go.
  EXPECT_LT(engine.cached_layouts(), 402u);
  EXPECT_NE(engine.layout("第二", BODY), second);  // laid out again; its holder keeps the old one
  // One layout larger than the whole bound stays, alone.
  std::string long_text;
  for (int i = 0; i < 3000; ++i) long_text += "字";
  const auto big = engine.layout(long_text, BODY);
  // The big layout pushes out all the others but not itself; dropping it too would mean laying it
  // out again at each request.
  EXPECT_EQ(engine.cached_layouts(), 1u);
  EXPECT_EQ(engine.layout(long_text, BODY), big);
}

TEST(TextRenderer, DrawingALaidOutPageAgainRasterisesNothing) {
  testing::HeadlessWindow target(400, 300);
  FontLibrary& fonts = shared_fonts();
  TextEngine engine(fonts);
  TextRenderer text(target.renderer());
  auto page = engine.layout_rich(std::string("[b]标题[/b]\n") + PARAGRAPH, {22, 1, FontWeight::REGULAR}, 360);
  text.draw(*page, 0, 0);
  const size_t first = text.rasterised();
  EXPECT_GT(first, 20u);
  // A new position and new colours must reuse the glyphs already rasterised, so neither may be
  // part of what identifies a rasterisation.
  text.draw(*page, 5, 5, TextPaint{{255, 0, 0, 255}, {0, 0, 255, 255}});
  EXPECT_EQ(text.rasterised(), first);
}

TEST(TextRenderer, AColourChangingEveryFrameKeepsTheGlyphCacheBounded) {
  testing::HeadlessWindow target(100, 60);
  TextEngine engine(shared_fonts());
  TextRenderer text(target.renderer());
  constexpr size_t BUDGET = 64 * 1024;
  text.set_budgets(BUDGET, BUDGET);
  auto glyph = engine.layout("字", BODY);
  for (uint32_t i = 0; i < 500; ++i) {
    // The counter is spread over two channels so that all 500 colours differ: 300 gives red 44 and
    // green 1.
    text.draw(*glyph, 0, 0, TextPaint{{uint8_t(i), uint8_t(i >> 8), 7, 255}});
    ASSERT_LE(text.glyph_bytes(), BUDGET) << i;
  }
  // A cache that is simply emptied at each new colour would also stay under the budget; being more
  // than half full shows that it keeps what fits.
  EXPECT_GT(text.glyph_bytes(), BUDGET / 2);
  EXPECT_EQ(text.rasterised(), 1u);  // the white one is drawn from every time, so it stays
}

// Forty ideographs of their own for each page.
std::string page_of(int page) {
  std::u32string chars;
  // Page 0 takes U+4E00 to U+4E27 and page 1 starts at U+4E28, so no two pages share a glyph and
  // each one adds its full cost to the cache.
  for (int i = 0; i < 40; ++i) chars += char32_t(0x4E00 + 40 * page + i);
  return encode_utf8(chars);
}

TEST(TextRenderer, ComposedTextStaysWithinTheBudgetAndComesOutTheSameAfterEvictions) {
  testing::HeadlessWindow target(400, 300);
  TextEngine engine(shared_fonts());
  TextRenderer unbounded(target.renderer());
  TextRenderer bounded(target.renderer());
  const FontKey outlined{22, 1, FontWeight::REGULAR};
  auto first = engine.layout(page_of(0), outlined, 300);
  // Position and size are appended to the pixels, so one comparison of vectors also catches a
  // picture that is right but misplaced.
  auto composed = [](TextRenderer& text, const TextLayout& layout, float scale) {
    int x = 0, y = 0, w = 0, h = 0;
    std::vector<uint32_t> pixels = text.compose(layout, scale, TextPaint{}, &x, &y, &w, &h);
    pixels.insert(pixels.end(), {uint32_t(x), uint32_t(y), uint32_t(w), uint32_t(h)});
    return pixels;
  };
  composed(unbounded, *first, 1);
  // Budgets are derived from the measured cost of one page at scale 1, so the cases hold whatever
  // the font's glyphs take up.
  const size_t page_bytes = unbounded.coverage_bytes();
  unbounded.clear();
  struct Case {
    const char* what;
    size_t budget;
  } cases[] = {
      {"a page is more than the budget", page_bytes / 3},
      {"a few pages fit", page_bytes * 3},
  };
  for (const Case& c : cases) {
    bounded.clear();
    bounded.set_budgets(TextRenderer::GLYPH_BUDGET, c.budget);
    // The second round asks for pages that were evicted in the first, so glyphs made anew are
    // compared as well. Six pages at two scales are far more than either budget holds.
    for (int round = 0; round < 2; ++round)
      for (int page = 0; page < 6; ++page)
        for (float scale : {1.0f, 1.5f}) {
          auto layout = engine.layout(page_of(page), outlined, 300);
          ASSERT_EQ(composed(bounded, *layout, scale), composed(unbounded, *layout, scale))
              << c.what << ", page " << page << " at " << scale;
          ASSERT_LE(bounded.coverage_bytes(), c.budget) << c.what;
        }
  }
  // Confirms that the work really exceeded the larger budget; otherwise the bounded renderer might
  // never have evicted anything.
  EXPECT_GT(unbounded.coverage_bytes(), page_bytes * 3);
}

TEST(TextRenderer, TheGlyphsUsedLastStayWhileOlderOnesGo) {
  testing::HeadlessWindow target(400, 300);
  TextEngine engine(shared_fonts());
  TextRenderer text(target.renderer());
  auto compose = [&](int page) {
    int x, y, w, h;
    text.compose(*engine.layout(page_of(page), BODY, 300), 1, TextPaint{}, &x, &y, &w, &h);
  };
  compose(0);
  const size_t page_bytes = text.coverage_bytes();
  text.clear();
  // Room for four pages: the first, composed before each new one, is never the oldest.
  text.set_budgets(TextRenderer::GLYPH_BUDGET, page_bytes * 4);
  for (int page = 1; page <= 10; ++page) {
    compose(0);
    compose(page);
  }
  // Page 0 was used just before page 10 and must still be whole, so composing it adds nothing to
  // the count. Page 1 was last used nine pages ago, and the room for four is long taken by later
  // ones.
  const size_t rasterised = text.rasterised();
  compose(0);
  EXPECT_EQ(text.rasterised(), rasterised);
  compose(1);
  EXPECT_GT(text.rasterised(), rasterised);
  EXPECT_LE(text.coverage_bytes(), page_bytes * 4);
}

TEST(TextRenderer, RasterisationsPastTheirByteBoundGoOnlyOnceTheTextIsComposed) {
  testing::HeadlessWindow target(100, 60);
  TextEngine engine(shared_fonts());
  TextRenderer text(target.renderer());
  // So large that one text's glyphs pass the bound by themselves.
  auto page = engine.layout(PARAGRAPH, {96, 0, FontWeight::REGULAR});
  int x = 0, y = 0, w = 0, h = 0;
  const std::vector<uint32_t> first = text.compose(*page, 4, {}, &x, &y, &w, &h);
  // An assert, because the last comparison says something only if glyphs were evicted and have to
  // be made again for the second compose.
  ASSERT_LT(text.cached_coverages(), text.rasterised());  // some went, after the text
  EXPECT_LE(text.coverage_bytes(), TextRenderer::COVERAGE_BUDGET);
  EXPECT_EQ(text.compose(*page, 4, {}, &x, &y, &w, &h), first);
}

}  // namespace
}  // namespace wf::ui
