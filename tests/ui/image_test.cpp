/*
 * Checks how pictures are found, measured, decoded, cached and drawn, from path rules and header
 * bytes up to icons chosen by key. ImageTest writes a small resource tree to a scratch directory,
 * and DrawnPictureTest adds a larger picture and a render target whose pixels are read back.
 * Counters on the caches and pictures, together with the captured log, show when work was done,
 * repeated or skipped. Tests that use the scratch tree enter a ResourceRootScope first, then make
 * their own ImageCache on the fixture's renderer.
 */
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "headless.h"
#include "platform/resource_root.h"
#include "toolkit/draw_caches.h"
#include "toolkit/image_cache.h"
#include "toolkit/image_icons.h"
#include "toolkit/node.h"
#include "toolkit/painter.h"
#include "toolkit/picture_effects.h"
#include "toolkit/scene_tree.h"

namespace wf::ui {
namespace {

void write_png(const std::string& path, int w, int h) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 200, 40, 40, 255));
  IMG_SavePNG(surface, path.c_str());
  SDL_FreeSurface(surface);
}

class ImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = testing::scratch_directory("images");
    // The three sizes all differ, so a texture's size is enough to tell which file it came from.
    write_png(root_ + "/assets/ui/icons/coin.png", 8, 6);
    write_png(root_ + "/assets/ui/items/sword.png", 5, 7);
    write_png(root_ + "/assets/illustrations/enemies/wolf.png", 9, 9);
    // A good name over contents that are no picture, for the failures that only show on reading.
    std::FILE* junk = std::fopen((root_ + "/assets/ui/icons/broken.png").c_str(), "wb");
    std::fputs("not a picture", junk);
    std::fclose(junk);
  }
  static std::pair<int, int> size_of(SDL_Texture* texture) {
    // Stays 0 by 0 if the query fails, which matches none of the fixture's pictures.
    int w = 0, h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    return {w, h};
  }
  std::string root_;
  // Belongs to the fixture and so outlives the caches that tests make on its renderer.
  testing::HeadlessWindow target_{64, 64};
};

TEST(ImagePaths, OnlyPlainRelativePathsUnderAssetsAreAllowed) {
  // The right beginning is not enough: assets/../secret.png starts well and still leaves the
  // folder. Backslashes, empty or dot segments and a bare folder are refused as well.
  struct Case {
    const char* path;
    bool safe;
  } cases[] = {
      {"assets/ui/icons/coin.png", true},
      {"assets/a.png", true},
      {"assets/../secret.png", false},
      {"assets/ui/../../x.png", false},
      {"/etc/passwd", false},
      {"assets\\ui\\coin.png", false},
      {"assets/ui//coin.png", false},
      {"assets/./coin.png", false},
      {"content/catalog.json", false},
      {"assets/", false},
      {"C:/assets/coin.png", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ImageCache::is_safe_path(c.path), c.safe) << c.path;
}

TEST_F(ImageTest, TexturesAreDecodedOncePerPath) {
  ResourceRootScope scope(root_);
  ImageCache images(target_.renderer());
  SDL_Texture* coin = images.texture("assets/ui/icons/coin.png");
  EXPECT_FALSE(images.is_placeholder(coin));
  EXPECT_EQ(size_of(coin), std::make_pair(8, 6));
  // The same pointer and a count of 1 together show that the second request was answered from the
  // cache.
  EXPECT_EQ(images.texture("assets/ui/icons/coin.png"), coin);
  EXPECT_EQ(images.decoded(), 1u);
}

TEST_F(ImageTest, BadPathsAndUnreadableImagesGiveThePlaceholderWithOneLogLineEach) {
  ResourceRootScope scope(root_);
  ImageCache images(target_.renderer());
  testing::LogCapture log;
  for (const char* path : {"assets/ui/icons/none.png", "assets/ui/icons/broken.png", "assets/../coin.png",
                           "/tmp/coin.png", "assets\\ui\\icons\\coin.png"}) {
    // Five paths asked for three times each must give five log lines, not fifteen, so a failure
    // has to be remembered for each path. Missing files, unreadable files and refused paths are
    // all treated alike.
    for (int i = 0; i < 3; ++i) {
      SDL_Texture* texture = images.texture(path);
      ASSERT_NE(texture, nullptr) << path;
      EXPECT_TRUE(images.is_placeholder(texture)) << path;
    }
  }
  EXPECT_EQ(log.lines.size(), 5u);
  EXPECT_EQ(images.decoded(), 0u);
}

TEST_F(ImageTest, ASharedPictureIsOnePerPathSizedFromItsHeaderAndGoesOnceNothingHoldsIt) {
  ResourceRootScope scope(root_);
  ImageCache images(target_.renderer());
  const char* wolf = "assets/illustrations/enemies/wolf.png";
  SharedPicture page = images.shared(wolf);
  SharedPicture banner = images.shared(wolf);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page, banner);  // one picture for every control that shows it
  EXPECT_EQ(std::make_pair(page->width(), page->height()), std::make_pair(9, 9));
  EXPECT_FALSE(page->is_placeholder());
  EXPECT_EQ(page->placeholder(), nullptr);
  EXPECT_EQ(page->decodes(), 0u);  // the size is read; the pixels wait until it is drawn
  page.reset();
  // Counts pictures, not holders: the banner still holds the one the page let go.
  EXPECT_EQ(images.shared_held(), 1u);
  banner.reset();
  EXPECT_EQ(images.shared_held(), 0u);
  // Nothing held it any more, so it is set up afresh from the header, still without decoding.
  SharedPicture again = images.shared(wolf);
  EXPECT_EQ(again->width(), 9);
  EXPECT_EQ(images.decoded(), 0u);
}

TEST_F(ImageTest, ASharedPictureThatCannotLoadIsThePlaceholderLoggedOnce) {
  ResourceRootScope scope(root_);
  ImageCache images(target_.renderer());
  testing::LogCapture log;
  for (const char* path :
       {"assets/illustrations/none.png", "assets/ui/icons/broken.png", "assets/../wolf.png"})
    for (int i = 0; i < 3; ++i) {
      // Each picture is dropped before the next request, so the single log line for each path
      // cannot depend on somebody still holding the picture.
      SharedPicture picture = images.shared(path);  // let go at once: the placeholder stays
      ASSERT_NE(picture, nullptr) << path;
      EXPECT_TRUE(picture->is_placeholder()) << path;
      EXPECT_EQ(picture->placeholder(), images.placeholder()) << path;
    }
  EXPECT_EQ(log.lines.size(), 3u);
  EXPECT_EQ(images.decoded(), 0u);
  // Placeholders are not counted among the held pictures.
  EXPECT_EQ(images.shared_held(), 0u);
}

TEST_F(ImageTest, AHolderMayOutliveTheCache) {
  ResourceRootScope scope(root_);
  SharedPicture kept, unreadable;
  {
    ImageCache images(target_.renderer());
    kept = images.shared("assets/illustrations/enemies/wolf.png");
    unreadable = images.shared("assets/illustrations/none.png");
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(unreadable->placeholder(), nullptr);
  }
  // The placeholder went with the cache: nothing is drawn for it now.
  EXPECT_EQ(unreadable->placeholder(), nullptr);
  // Letting go now must not reach back into the cache, which is already destroyed.
  kept.reset();
  unreadable.reset();
}

// A picture drawn through the window's caches into a target of its own.
class DrawnPictureTest : public ImageTest {
 protected:
  void SetUp() override {
    // Has to come first: it sets root_ and makes the folders.
    ImageTest::SetUp();
    // Opaque, and every pixel its own, so a wrong crop or scale shows.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 40, 24, 32, SDL_PIXELFORMAT_ARGB8888);
    auto* pixels = static_cast<uint32_t*>(surface->pixels);
    // x * 6 stays at or below 234 and y * 10 at or below 230, so each fits its byte and no two
    // pixels share a colour. Indexing by y * 40 takes the rows as unpadded.
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 40; ++x)
        pixels[y * 40 + x] = 0xff000000u | uint32_t(x * 6) << 16 | uint32_t(y * 10) << 8 | 77;
    std::filesystem::create_directories(root_ + "/assets/illustrations/scenes");
    IMG_SavePNG(surface, (root_ + "/" + FIELD).c_str());
    SDL_FreeSurface(surface);
    target_texture_ =
        SDL_CreateTexture(target_.renderer(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 96, 64);
  }
  // Runs before the fixture's members are destroyed, so the renderer is still there.
  void TearDown() override { SDL_DestroyTexture(target_texture_); }
  // One frame of `draw` on a cleared target; its pixels.
  template <class Draw>
  std::vector<uint32_t> frame(const Draw& draw) {
    DrawCaches& caches = target_.window->caches();
    std::vector<uint32_t> pixels(96 * 64);
    {
      // The read below has to happen while this target is set, inside the block; otherwise it
      // would take the pixels of another target.
      TargetSwitch into(target_.renderer(), target_texture_);
      SDL_SetRenderDrawColor(target_.renderer(), 0, 0, 0, 0);
      SDL_RenderClear(target_.renderer());
      Painter painter(caches);
      draw(painter);
      SDL_RenderReadPixels(target_.renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), 96 * 4);
    }
    // Ends the frame for the caches too; the test below sees decoded pictures dropped through
    // these calls.
    caches.end_frame();
    return pixels;
  }
  static std::vector<uint32_t> part(const std::vector<uint32_t>& pixels, const SDL_Rect& r) {
    std::vector<uint32_t> out;
    // Rows are 96 pixels apart, the width of the target and not of the rectangle.
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x) out.push_back(pixels[size_t(y) * 96 + size_t(x)]);
    return out;
  }
  static constexpr const char* FIELD = "assets/illustrations/scenes/field.png";
  SDL_Texture* target_texture_ = nullptr;
};

TEST_F(DrawnPictureTest, APictureIsDecodedOnlyToCopyItAtEachSizeItIsDrawn) {
  ResourceRootScope scope(root_);
  ImageCache images(target_.renderer());
  DrawCaches& caches = target_.window->caches();
  SharedPicture field = images.shared(FIELD);
  picture::Pixels whole;
  // This direct call counts as the first decode, which is why the frame below brings the count to
  // 2 and not 1.
  ASSERT_TRUE(field->decode(whole));
  // 20 by 12 of the source drawn at 10 by 6, so this copy is cropped and halved while the other
  // keeps its natural size.
  const Rect crop{8, 4, 20, 12};
  auto band_and_whole = [&](Painter& p) {
    p.texture(*field, {2, 3, 10, 6}, {.source = &crop});
    p.texture(*field, {50, 30, 40, 24});
  };
  // Taken beforehand, so that only what this frame adds is compared: 60 + 960 = 1020 texels.
  const size_t texels = caches.texels();
  std::vector<uint32_t> drawn = frame(band_and_whole);
  // One decode for both sizes, and only their pixels kept.
  EXPECT_EQ(field->decodes(), 2u);
  EXPECT_EQ(caches.texels() - texels, size_t(10 * 6 + 40 * 24));
  // The crop must equal the same resampling done directly, and the full size copy the untouched
  // source pixels.
  EXPECT_EQ(part(drawn, {2, 3, 10, 6}), picture::resample(whole.argb, 40, 24, 8, 4, 20, 12, 10, 6).argb);
  EXPECT_EQ(part(drawn, {50, 30, 40, 24}), whole.argb);

  // Drawn again from the copies; the whole picture goes once no copy is made.
  EXPECT_EQ(frame(band_and_whole), drawn);
  EXPECT_EQ(field->decodes(), 2u);
  EXPECT_EQ(caches.decoded_pixels(), 0u);
  // A size not drawn before needs a new copy, and the whole picture was already dropped, so it is
  // decoded a third time. Its 960 pixels outlast this frame and go at the end of the next, which
  // makes no copy.
  frame([&](Painter& p) { p.texture(*field, {0, 0, 20, 12}); });
  EXPECT_EQ(field->decodes(), 3u);
  EXPECT_EQ(caches.decoded_pixels(), size_t(40 * 24));
  frame([](Painter&) {});
  EXPECT_EQ(caches.decoded_pixels(), 0u);
}

TEST_F(DrawnPictureTest, APictureWhoseBodyCannotBeDecodedShowsThePlaceholderLoggedOnce) {
  ResourceRootScope scope(root_);
  // A good header over a body cut short.
  std::string bytes;
  {
    std::FILE* in = std::fopen((root_ + "/" + FIELD).c_str(), "rb");
    ASSERT_NE(in, nullptr);
    // The PNG signature and header chunk take 8 + 25 = 33 bytes, so 40 keep the size readable and
    // cut the rest almost at once.
    bytes.resize(40);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
    std::fclose(in);
  }
  const std::string cut = root_ + "/assets/illustrations/scenes/cut.png";
  std::FILE* out = std::fopen(cut.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
  ImageCache images(target_.renderer());
  SharedPicture picture = images.shared("assets/illustrations/scenes/cut.png");
  // Only the header has been read so far, so the damage is not known yet.
  ASSERT_FALSE(picture->is_placeholder());
  testing::LogCapture log;
  std::vector<uint32_t> drawn;
  for (int i = 0; i < 3; ++i) drawn = frame([&](Painter& p) { p.texture(*picture, {0, 0, 16, 16}); });
  EXPECT_TRUE(picture->is_placeholder());
  // Three frames but one decode: after the failure the picture turns into a placeholder and is not
  // tried again.
  EXPECT_EQ(picture->decodes(), 1u);
  EXPECT_EQ(log.lines.size(), 1u);
  // The target was cleared to 0, so a single pixel that is not 0 among the 16 * 16 = 256 is
  // enough.
  EXPECT_NE(part(drawn, {0, 0, 16, 16}), std::vector<uint32_t>(256, 0));  // the checkerboard shows
}

TEST(PictureHeaders, TheSizeIsReadFromPngAndEveryKindOfWebpHeader) {
  auto bytes = [](std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (int v : values) out.push_back(uint8_t(v));
    return out;
  };
  auto riff = [&](const char* chunk, std::vector<uint8_t> body) {
    std::vector<uint8_t> out;  // the file's length and the chunk's left 0
    // Underscores stand for zero bytes. The body starts at byte 20: RIFF, a length, WEBP, the
    // chunk's name and its length, four bytes each.
    for (char c : std::string("RIFF____WEBP") + chunk + "____") out.push_back(c == '_' ? 0 : uint8_t(c));
    out.insert(out.end(), body.begin(), body.end());
    out.resize(std::max<size_t>(out.size(), 32));
    return out;
  };
  // Sizes are big-endian: 0x0640 is 1600 and 0x0384 is 900. The height ends at byte 24, so the
  // copy cut to 20 bytes below loses it.
  std::vector<uint8_t> png = bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0,    13,
                                    'I',  'H', 'D', 'R', 0,    0,    0x06, 0x40, 0, 0, 0x03, 0x84});
  // WebP sizes are little-endian. Lossy: 70 03 is 0x0370, 880, and 70 43 gives the same once the
  // top two bits are masked off. Lossless: f7 c0 4f 00 is 0x004fc0f7, whose low 14 bits are 247
  // and next 14 are 319, each one less than the size. Extended: three bytes each, also less one,
  // so 3f 06 00 is 1599 and means 1600.
  struct Case {
    const char* what;
    std::vector<uint8_t> header;
    int w, h;  // 0: refused
  } cases[] = {
      {"png", png, 1600, 900},
      {"png cut short", std::vector<uint8_t>(png.begin(), png.begin() + 20), 0, 0},
      {"lossy webp", riff("VP8 ", bytes({0, 0, 0, 0x9d, 0x01, 0x2a, 0x70, 0x03, 0xbe, 0x00})), 880, 190},
      // Its top two bits scale the frame; the size is the low 14.
      {"lossy webp, scaled", riff("VP8 ", bytes({0, 0, 0, 0x9d, 0x01, 0x2a, 0x70, 0x43, 0xbe, 0x80})), 880,
       190},
      {"lossy webp without its start code", riff("VP8 ", bytes({0, 0, 0, 0x9d, 0x01, 0x2b, 0x70, 0x03})), 0,
       0},
      // 14 bits of width less one, then 14 of height less one: 248 and 320.
      {"lossless webp", riff("VP8L", bytes({0x2f, 0xf7, 0xc0, 0x4f, 0x00})), 248, 320},
      {"extended webp", riff("VP8X", bytes({0x10, 0, 0, 0, 0x3f, 0x06, 0x00, 0x83, 0x03, 0x00})), 1600, 900},
      {"another kind", bytes({'G', 'I', 'F', '8', '9', 'a', 10, 0, 10, 0}), 0, 0},
      {"png of no width", bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0,    13,
                                 'I',  'H', 'D', 'R', 0,    0,    0,    0,    0, 0, 0x03, 0x84}),
       0, 0},
  };
  for (const Case& c : cases) {
    // Starts at a size no picture has, so a reader that reports success without writing the size
    // is caught.
    int w = -1, h = -1;
    const bool read = picture_size_from_header(c.header.data(), c.header.size(), &w, &h);
    EXPECT_EQ(read, c.w > 0) << c.what;
    if (read) {
      EXPECT_EQ(std::make_pair(w, h), std::make_pair(c.w, c.h)) << c.what;
    }
  }
}

TEST(PictureHeaders, EveryShippedIllustrationStatesTheSizeItDecodesTo) {
  namespace fs = std::filesystem;
  size_t checked = 0;
  for (const char* folder : {"assets/illustrations", "assets/ui/scenes"})
    for (const auto& entry : fs::recursive_directory_iterator(resource_path(folder))) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".webp" && ext != ".png") continue;
      std::vector<uint8_t> header(32);
      std::FILE* in = std::fopen(entry.path().c_str(), "rb");
      ASSERT_NE(in, nullptr);
      // A file shorter than 32 bytes is passed on with its true length.
      header.resize(std::fread(header.data(), 1, header.size(), in));
      std::fclose(in);
      int w = 0, h = 0;
      ASSERT_TRUE(picture_size_from_header(header.data(), header.size(), &w, &h)) << entry.path();
      SDL_Surface* decoded = IMG_Load(entry.path().c_str());
      ASSERT_NE(decoded, nullptr) << entry.path();
      EXPECT_EQ(std::make_pair(w, h), std::make_pair(decoded->w, decoded->h)) << entry.path();
      SDL_FreeSurface(decoded);
      ++checked;
    }
  // Without this the test would pass when the folders hold no pictures at all.
  EXPECT_GT(checked, 100u);
}

TEST_F(ImageTest, IconsItemPicturesAndContentIconsByKey) {
  ResourceRootScope scope(root_);
  ImageCache images(target_.renderer());
  ImageIcons icons(images);
  EXPECT_EQ(size_of(icons.icon("coin")), std::make_pair(8, 6));
  EXPECT_EQ(size_of(icons.item_icon("sword")), std::make_pair(5, 7));
  // Comparing pointers shows that a content icon leads to the very texture that the direct call
  // gives.
  EXPECT_EQ(icons.content_icon({ContentIcon::Source::ICON, "coin"}), icons.icon("coin"));
  EXPECT_EQ(icons.content_icon({ContentIcon::Source::ITEM, "sword"}), icons.item_icon("sword"));
  EXPECT_EQ(size_of(icons.content_icon({ContentIcon::Source::PATH, "assets/illustrations/enemies/wolf.png"})),
            std::make_pair(9, 9));
  // Starts after the good lookups, so the two lines counted belong to the two failures below.
  testing::LogCapture log;
  // A key from content cannot climb out of the icon folder.
  EXPECT_TRUE(images.is_placeholder(icons.icon("../../../secret")));
  EXPECT_TRUE(images.is_placeholder(icons.item_icon("lost")));
  EXPECT_EQ(log.lines.size(), 2u);
}

TEST(ImageIconsClear, ChildrenLeaveAtOnceAndAreFreedAtTheEndOfTheFrame) {
  SceneTree tree;
  Node* list = tree.root().make_child<Node>("list");
  // These references do not keep the nodes alive; they turn false once a node is freed, which is
  // what the test watches.
  auto first = list->make_child<Node>("a")->ref();
  auto second = list->make_child<Node>("b")->ref();
  int exits = 0;
  first->exiting.connect([&] { ++exits; });
  ImageIcons::clear(*list);
  EXPECT_EQ(list->child_count(), 0u);
  EXPECT_EQ(exits, 1);
  EXPECT_TRUE(first && second);  // still alive for the rest of the frame
  // The end of this step is where the removed nodes are freed.
  tree.step(0.016, 0);
  EXPECT_FALSE(first || second);

  // A node outside a tree has no frame to wait for, so its children are freed at once.
  Node loose("loose");
  auto child = loose.make_child<Node>("c")->ref();
  ImageIcons::clear(loose);
  EXPECT_FALSE(child);
}

}  // namespace
}  // namespace wf::ui
