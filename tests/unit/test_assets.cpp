#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "assets.h"
#include "headless.h"

namespace {

struct Table {
  const char *name;
  BITMAP **frames;
  int sheet, count, w, h;
};

const Table tables[] = {{"peasantimg", peasantimg, AttackSheetIndex, 3, 32, 32},
                        {"stattueimg", stattueimg, StatueSheetIndex, 10, 96, 128},
                        {"runningimg", runningimg, RunningSheetIndex, 13, 32, 32},
                        {"shockedimg", shockedimg, ShockedSheetIndex, 7, 32, 32},
                        {"lightningimg", lightningimg, BoltSheetIndex, 3, 128, 270}};

TEST(AssetLoading, CutsEverySheetIntoFramesOfItsOwn) {
  StartHeadless();
  ReleaseAssets();
  char message[600] = "";
  ASSERT_EQ(LoadAssets(message, sizeof message), 1) << message;

  EXPECT_EQ(bg, data[BackgroundIndex].dat);
  EXPECT_EQ(mousecursor, data[PointerIndex].dat);
  EXPECT_EQ(mainmenu, data[MainMenuIndex].dat);
  EXPECT_EQ(prologue, data[PrologueIndex].dat);
  EXPECT_EQ(scorescreen, data[ScoreScreenIndex].dat);
  EXPECT_EQ(statusbar, data[StatusBarIndex].dat);
  EXPECT_EQ(temp, data[BoltSheetIndex].dat);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->w, 800);
  EXPECT_EQ(buffer->h, 320);
  ASSERT_NE(strikeSample, nullptr);

  std::set<BITMAP *> seen;
  for (int i = 0; i < PictureCount; i++) seen.insert((BITMAP *)data[i].dat);
  seen.insert(buffer);
  for (const Table &t : tables) {
    BITMAP *sheet = (BITMAP *)data[t.sheet].dat;
    for (int i = 0; i < t.count; i++) {
      SCOPED_TRACE(testing::Message() << t.name << "[" << i << "]");
      BITMAP *f = t.frames[i];
      ASSERT_NE(f, nullptr);
      EXPECT_TRUE(seen.insert(f).second) << "frame shared with another bitmap";
      EXPECT_EQ(f->w, t.w);
      EXPECT_EQ(f->h, t.h);
      EXPECT_EQ(bitmap_color_depth(f), 32);
      // A sub-bitmap would die with the datafile; each frame owns its pixels.
      EXPECT_FALSE(is_sub_bitmap(f));
      for (int y = 0; y < t.h; y += 3)
        for (int x = 0; x < t.w; x += 3)
          ASSERT_EQ(getpixel(f, x, y), getpixel(sheet, i * t.w + x, y)) << x << "," << y;
    }
  }
  for (int i = 0; i < PictureCount; i++)
    EXPECT_EQ(bitmap_color_depth((BITMAP *)data[i].dat), 32) << "object " << i;
}

// Fixture files in a folder of their own; the game reads them by bare name.
class AssetFailures : public ::testing::Test {
protected:
  void SetUp() override {
    StartHeadless();
    ReleaseAssets();
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    home = cwd;
    char pattern[] = "/tmp/veldrak-assets-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    ASSERT_EQ(chdir(dir.c_str()), 0);
  }
  void TearDown() override {
    ReleaseAssets();
    EXPECT_EQ(chdir(home.c_str()), 0);
    std::string rm = "rm -rf '" + dir + "'";
    EXPECT_EQ(system(rm.c_str()), 0);
  }

  void CopyReal(const char *name) {
    std::string cp = "cp '" + home + "/" + name + "' .";
    ASSERT_EQ(system(cp.c_str()), 0);
  }

  void WriteText(const char *name, const char *text) {
    FILE *f = fopen(name, "wb");
    ASSERT_NE(f, nullptr);
    fputs(text, f);
    fclose(f);
  }

  // A datafile of plain bitmaps at the given sizes; a size of 0 x 0 stores a
  // binary object instead of a bitmap at that position.
  void WriteDatafile(const std::vector<std::pair<int, int>> &sizes) {
    // The tool takes one type a call, so each run of same-type objects is one call.
    // Stripped like the real datafile, which carries no grabber information.
    std::string files, type;
    auto flush = [&] {
      if (files.empty()) return;
      std::string cmd = "dat -a -n0 -s1 -bpp 32 -t " + type + " veldrak.dat" + files + " >/dev/null";
      ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
      files.clear();
    };
    for (size_t i = 0; i < sizes.size(); i++) {
      char name[32];
      std::string kind = sizes[i].first == 0 ? "DATA" : "BMP";
      if (kind != type) flush();
      type = kind;
      if (kind == "DATA") {
        snprintf(name, sizeof name, "obj%02zu.bin", i);
        WriteText(name, "not a picture");
      } else {
        snprintf(name, sizeof name, "obj%02zu.bmp", i);
        BITMAP *b = create_bitmap(sizes[i].first, sizes[i].second);
        clear_to_color(b, makecol(10, 20, 30));
        ASSERT_EQ(save_bitmap(name, b, NULL), 0);
        destroy_bitmap(b);
      }
      files += std::string(" ") + name;
    }
    flush();
  }

  std::string Load() {
    char message[600] = "";
    EXPECT_EQ(LoadAssets(message, sizeof message), 0);
    // Whatever was loaded before the failure is given back.
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(strikeSample, nullptr);
    EXPECT_EQ(buffer, nullptr);
    return message;
  }

  std::string home, dir;
};

std::vector<std::pair<int, int>> GoodSizes() {
  return {{800, 320}, {384, 270}, {800, 320}, {12, 12}, {96, 32}, {416, 32},
          {224, 32},  {800, 320}, {800, 320}, {960, 128}, {800, 320}};
}

TEST_F(AssetFailures, MissingFilesAreNamed) {
  EXPECT_EQ(Load(), "Cannot read veldrak.wav: No such file or directory.");
  CopyReal("veldrak.wav");
  EXPECT_EQ(Load(), "Cannot read veldrak.dat: No such file or directory.");
}

TEST_F(AssetFailures, FilesThatAreNotWhatTheySayAreNamed) {
  WriteText("veldrak.wav", "hello, not a sound");
  EXPECT_NE(Load().find("veldrak.wav"), std::string::npos);
  CopyReal("veldrak.wav");
  WriteText("veldrak.dat", "hello, not a datafile at all");
  EXPECT_NE(Load().find("veldrak.dat"), std::string::npos);
}

TEST_F(AssetFailures, WrongContentsAreExplained) {
  CopyReal("veldrak.wav");
  struct Case {
    const char *what;
    int index;  // -1: drop the last object
    std::pair<int, int> size;
    const char *message;
  };
  const Case cases[] = {
      {"too few objects", -1, {0, 0}, "veldrak.dat holds 10 objects; the game needs 11."},
      {"a non-bitmap", 4, {0, 0}, "veldrak.dat object 4 (attack sheet) is not a bitmap."},
      {"a short running sheet", 5, {400, 32},
       "veldrak.dat object 5 (running sheet) is 400 x 32; it must be at least 416 x 32."},
      {"a low statue sheet", 9, {960, 127},
       "veldrak.dat object 9 (statue sheet) is 960 x 127; it must be at least 960 x 128."},
      {"a small background", 0, {799, 320},
       "veldrak.dat object 0 (background) is 799 x 320; it must be at least 800 x 320."},
      {"a narrow bolt sheet", 1, {383, 270},
       "veldrak.dat object 1 (bolt sheet) is 383 x 270; it must be at least 384 x 270."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::pair<int, int>> sizes = GoodSizes();
    if (c.index < 0)
      sizes.pop_back();
    else
      sizes[c.index] = c.size;
    remove("veldrak.dat");
    WriteDatafile(sizes);
    EXPECT_EQ(Load(), c.message);
  }
}

TEST_F(AssetFailures, MinimalPicturesOfTheRightSizesLoad) {
  CopyReal("veldrak.wav");
  WriteDatafile(GoodSizes());
  char message[600] = "";
  ASSERT_EQ(LoadAssets(message, sizeof message), 1) << message;
  EXPECT_EQ(lightningimg[2]->w, 128);
}

}  // namespace
