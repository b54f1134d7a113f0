#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "headless.h"
#include "platform/resource_root.h"
#include "toolkit/image_cache.h"
#include "toolkit/image_icons.h"
#include "toolkit/node.h"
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
    write_png(root_ + "/assets/ui/icons/coin.png", 8, 6);
    write_png(root_ + "/assets/ui/items/sword.png", 5, 7);
    write_png(root_ + "/assets/illustrations/enemies/wolf.png", 9, 9);
    std::FILE* junk = std::fopen((root_ + "/assets/ui/icons/broken.png").c_str(), "wb");
    std::fputs("not a picture", junk);
    std::fclose(junk);
  }
  static std::pair<int, int> size_of(SDL_Texture* texture) {
    int w = 0, h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    return {w, h};
  }
  std::string root_;
  testing::HeadlessWindow target_{64, 64};
};

TEST(ImagePaths, OnlyPlainRelativePathsUnderAssetsAreAllowed) {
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
  EXPECT_EQ(images.texture("assets/ui/icons/coin.png"), coin);
  EXPECT_EQ(images.decoded(), 1u);
}

TEST_F(ImageTest, BadPathsAndUnreadableImagesGiveThePlaceholderWithOneLogLineEach) {
  ResourceRootScope scope(root_);
  ImageCache images(target_.renderer());
  testing::LogCapture log;
  for (const char* path : {"assets/ui/icons/none.png", "assets/ui/icons/broken.png", "assets/../coin.png",
                           "/tmp/coin.png", "assets\\ui\\icons\\coin.png"}) {
    for (int i = 0; i < 3; ++i) {
      SDL_Texture* texture = images.texture(path);
      ASSERT_NE(texture, nullptr) << path;
      EXPECT_TRUE(images.is_placeholder(texture)) << path;
    }
  }
  EXPECT_EQ(log.lines.size(), 5u);
  EXPECT_EQ(images.decoded(), 0u);
}

TEST_F(ImageTest, ASharedPictureGoesOnceNothingHoldsItAndComesBackDecodedAgain) {
  ResourceRootScope scope(root_);
  ImageCache images(target_.renderer());
  const char* wolf = "assets/illustrations/enemies/wolf.png";
  SharedPicture page = images.shared(wolf);
  SharedPicture banner = images.shared(wolf);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page, banner);  // one texture for every control that shows it
  EXPECT_EQ(size_of(page.get()), std::make_pair(9, 9));
  EXPECT_EQ(images.decoded(), 1u);
  page.reset();
  EXPECT_EQ(images.shared_held(), 1u);
  banner.reset();
  EXPECT_EQ(images.shared_held(), 0u);
  SharedPicture again = images.shared(wolf);
  EXPECT_EQ(size_of(again.get()), std::make_pair(9, 9));
  EXPECT_EQ(images.decoded(), 2u);

  // A picture kept for good already is handed out as it is, never a second copy.
  SDL_Texture* coin = images.texture("assets/ui/icons/coin.png");
  EXPECT_EQ(images.shared("assets/ui/icons/coin.png").get(), coin);
  EXPECT_EQ(images.decoded(), 3u);
}

TEST_F(ImageTest, ASharedPictureThatCannotLoadIsThePlaceholderLoggedOnce) {
  ResourceRootScope scope(root_);
  ImageCache images(target_.renderer());
  testing::LogCapture log;
  for (const char* path :
       {"assets/illustrations/none.png", "assets/ui/icons/broken.png", "assets/../wolf.png"})
    for (int i = 0; i < 3; ++i) {
      SharedPicture picture = images.shared(path);  // let go at once: the placeholder stays
      ASSERT_NE(picture, nullptr) << path;
      EXPECT_TRUE(images.is_placeholder(picture.get())) << path;
    }
  EXPECT_EQ(log.lines.size(), 3u);
  EXPECT_EQ(images.decoded(), 0u);
  EXPECT_EQ(images.shared_held(), 0u);
}

TEST_F(ImageTest, AHolderMayOutliveTheCache) {
  ResourceRootScope scope(root_);
  SharedPicture kept;
  {
    ImageCache images(target_.renderer());
    kept = images.shared("assets/illustrations/enemies/wolf.png");
    ASSERT_NE(kept, nullptr);
  }
  kept.reset();  // its texture went with the cache; letting go of it does nothing more
  SUCCEED();
}

TEST_F(ImageTest, IconsItemPicturesAndContentIconsByKey) {
  ResourceRootScope scope(root_);
  ImageCache images(target_.renderer());
  ImageIcons icons(images);
  EXPECT_EQ(size_of(icons.icon("coin")), std::make_pair(8, 6));
  EXPECT_EQ(size_of(icons.item_icon("sword")), std::make_pair(5, 7));
  EXPECT_EQ(icons.content_icon({ContentIcon::Source::ICON, "coin"}), icons.icon("coin"));
  EXPECT_EQ(icons.content_icon({ContentIcon::Source::ITEM, "sword"}), icons.item_icon("sword"));
  EXPECT_EQ(size_of(icons.content_icon({ContentIcon::Source::PATH, "assets/illustrations/enemies/wolf.png"})),
            std::make_pair(9, 9));
  testing::LogCapture log;
  // A key from content cannot climb out of the icon folder.
  EXPECT_TRUE(images.is_placeholder(icons.icon("../../../secret")));
  EXPECT_TRUE(images.is_placeholder(icons.item_icon("lost")));
  EXPECT_EQ(log.lines.size(), 2u);
}

TEST(ImageIconsClear, ChildrenLeaveAtOnceAndAreFreedAtTheEndOfTheFrame) {
  SceneTree tree;
  Node* list = tree.root().make_child<Node>("list");
  auto first = list->make_child<Node>("a")->ref();
  auto second = list->make_child<Node>("b")->ref();
  int exits = 0;
  first->exiting.connect([&] { ++exits; });
  ImageIcons::clear(*list);
  EXPECT_EQ(list->child_count(), 0u);
  EXPECT_EQ(exits, 1);
  EXPECT_TRUE(first && second);  // still alive for the rest of the frame
  tree.step(0.016, 0);
  EXPECT_FALSE(first || second);

  Node loose("loose");
  auto child = loose.make_child<Node>("c")->ref();
  ImageIcons::clear(loose);
  EXPECT_FALSE(child);
}

}  // namespace
}  // namespace wf::ui
