#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#define VELDRAK_ALLOC_COUNTER_ELSEWHERE
#include "alloc_counter.h"
#include "assets.h"
#include "headless.h"
#include "load.h"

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
      std::string cmd =
          "dat -a -n0 -s1 -bpp 32 -t " + type + " veldrak.dat" + files + " >/dev/null";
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
  return {{800, 320}, {384, 270}, {800, 320}, {12, 12},   {96, 32},  {416, 32},
          {224, 32},  {800, 320}, {800, 320}, {960, 128}, {800, 320}};
}

// A game started from the wrong folder says which folder it looked in. (The
// Windows game's messages, which name its own folder too, are checked under
// wine by tests/wine/test_messages.sh.)
TEST_F(AssetFailures, MissingFilesAreNamedWithTheFolderLookedIn) {
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  const std::string folder = " The game looked for it in " + std::string(here) + ".";
  EXPECT_EQ(Load(), "Cannot read veldrak.wav: No such file or directory." + folder);
  CopyReal("veldrak.wav");
  EXPECT_EQ(Load(), "Cannot read veldrak.dat: No such file or directory." + folder);
  // One that is there but cannot be read is named with the folder it is in.
  ASSERT_EQ(mkdir("veldrak.dat", 0755), 0);
  EXPECT_EQ(Load(),
            "Cannot read veldrak.dat: Is a directory. The file is in " + std::string(here) + ".");
}

// Whether text is whole UTF-8 letters, none cut short at its end.
bool WholeLetters(const std::string &text) {
  for (size_t i = 0; i < text.size();) {
    unsigned char c = text[i];
    size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
    if (i + n > text.size()) return false;
    for (size_t k = 1; k < n; k++)
      if (((unsigned char)text[i + k] & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// A folder too long for the message is cut short at a whole letter, whichever
// byte of a letter the message's end falls on.
TEST_F(AssetFailures, AMessageCutShortEndsAtAWholeLetter) {
  // Three bytes a letter; folders of one, two and three more bytes put the
  // end of the 600 on each byte of a letter.
  const std::string letters = "\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac";
  for (const char *start : {"a", "ab", "abc"}) {
    SCOPED_TRACE(start);
    std::string deep = dir + "/" + start;
    for (int i = 0; i < 20; i++) deep += "/" + letters;
    ASSERT_EQ(system(("mkdir -p '" + deep + "'").c_str()), 0);
    ASSERT_EQ(chdir(deep.c_str()), 0);
    const std::string whole =
        "Cannot read veldrak.wav: No such file or directory. The game looked for it in " + deep +
        ".";
    ASSERT_GT(whole.size(), 600u);
    std::string said = Load();
    EXPECT_TRUE(WholeLetters(said)) << said;
    EXPECT_GE(said.size(), 597u);
    EXPECT_EQ(whole.compare(0, said.size(), said), 0) << said;
  }
  ASSERT_EQ(chdir(dir.c_str()), 0);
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
    std::string what;
    int index;  // -1: drop the last object
    std::pair<int, int> size;
    std::string message;
  };
  std::vector<Case> cases = {
      {"too few objects", -1, {0, 0}, "veldrak.dat holds 10 objects; the game needs 11."}};
  const char *roles[PictureCount] = {"background",    "bolt sheet",       "main menu picture",
                                     "mouse pointer", "attack sheet",     "running sheet",
                                     "shocked sheet", "prologue picture", "score screen picture",
                                     "statue sheet",  "status bar"};
  for (int i = 0; i < PictureCount; i++)
    cases.push_back(
        {"no bitmap at " + std::to_string(i),
         i,
         {0, 0},
         "veldrak.dat object " + std::to_string(i) + " (" + roles[i] + ") is not a bitmap."});
  // Each dimension of each picture that has a minimum, a pixel short.
  struct Least {
    int index, w, h;
  } const least[] = {{BackgroundIndex, 800, 320},  {BoltSheetIndex, 384, 270},
                     {AttackSheetIndex, 96, 32},   {RunningSheetIndex, 416, 32},
                     {ShockedSheetIndex, 224, 32}, {StatueSheetIndex, 960, 128}};
  for (const Least &l : least)
    for (std::pair<int, int> size : {std::make_pair(l.w - 1, l.h), std::make_pair(l.w, l.h - 1)}) {
      char message[200];
      snprintf(message, sizeof message,
               "veldrak.dat object %d (%s) is %d x %d; it must be at least %d x %d.", l.index,
               roles[l.index], size.first, size.second, l.w, l.h);
      cases.push_back({std::string(roles[l.index]) + " of " + std::to_string(size.first) + " x " +
                           std::to_string(size.second),
                       l.index, size, message});
    }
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

// Too few objects are counted in words: an empty file holds none, and one
// object is not "1 objects".
TEST_F(AssetFailures, TooFewObjectsAreCounted) {
  CopyReal("veldrak.wav");
  auto be32 = [](uint32_t v) {
    return std::string{(char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v};
  };
  struct Case {
    int count;
    const char *message;
  } const cases[] = {
      {0, "veldrak.dat holds no objects; the game needs 11."},
      {1, "veldrak.dat holds 1 object; the game needs 11."},
      {2, "veldrak.dat holds 2 objects; the game needs 11."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.count);
    std::string bytes = "slh.ALL." + be32(c.count);
    for (int i = 0; i < c.count; i++) bytes += be32(DAT_DATA) + be32(1) + be32(1) + "x";
    FILE *f = fopen("veldrak.dat", "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    fclose(f);
    EXPECT_EQ(Load(), c.message);
  }
}

// What the player reads when a file is past one of the game's limits: the
// file, that it is damaged, and the limit it is past.
TEST_F(AssetFailures, FilesPastALimitSayWhichLimit) {
  auto be32 = [](uint32_t v) {
    return std::string{(char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v};
  };
  auto le32 = [](uint32_t v) {
    return std::string{(char)v, (char)(v >> 8), (char)(v >> 16), (char)(v >> 24)};
  };
  std::string fmt = "fmt " + le32(16) + std::string("\x01\x00\x01\x00", 4) + le32(22050) +
                    le32(22050) + std::string("\x01\x00\x08\x00", 4);
  std::string twoSounds = "RIFF" + le32(4 + 24 + 10 + 10) + "WAVE" + fmt + "data" + le32(2) + "ab" +
                          "data" + le32(2) + "cd";
  std::string objects;
  for (int i = 0; i < 1025; i++) objects += be32(DAT_DATA) + be32(0) + be32(0);
  std::string tooMany = "slh.ALL." + be32(1025) + objects;
  std::string wide = "slh.ALL." + be32(1) + be32(DAT_BITMAP) + be32(6 + 8193) + be32(6 + 8193) +
                     std::string("\x00\x08\x20\x01\x00\x01", 6) + std::string(8193, 'p');
  struct Case {
    const char *what;
    const char *name;
    std::string bytes;
    long long size;  // the file cut or stretched to this, when not -1
    const char *message;
  } const cases[] = {
      {"a wave of two sounds", "veldrak.wav", twoSounds, -1,
       "veldrak.wav is damaged: it has a second data chunk."},
      {"a datafile a byte over its size", "veldrak.dat", "slh.ALL.", MaxDatafileBytes + 1,
       "veldrak.dat is damaged: it is 33554433 bytes long, more than the 33554432 the game "
       "takes."},
      {"a datafile of 1025 objects", "veldrak.dat", tooMany, -1,
       "veldrak.dat is damaged: the datafile claims 1025 objects, which makes more than the 1024 "
       "objects the game takes."},
      {"a bitmap 8193 wide", "veldrak.dat", wide, -1,
       "veldrak.dat is damaged: object 0 is a bitmap of 8193 x 1, larger than the 8192 pixels a "
       "side the game takes."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(system("rm -rf veldrak.wav veldrak.dat"), 0);
    CopyReal(strcmp(c.name, "veldrak.wav") == 0 ? "veldrak.dat" : "veldrak.wav");
    FILE *f = fopen(c.name, "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fwrite(c.bytes.data(), 1, c.bytes.size(), f), c.bytes.size());
    fclose(f);
    if (c.size >= 0) ASSERT_EQ(truncate(c.name, c.size), 0);
    EXPECT_EQ(Load(), c.message);
  }
}

// Runs LoadAssets in a child process, after before(), with a time limit: a
// file that makes the load wait for ever must not make the test wait too.
// Gives the message, or what else became of the child.
std::string LoadInChild(const std::function<void()> &before) {
  int out[2];
  if (pipe(out) != 0) return "no pipe";
  fflush(NULL);
  pid_t pid = fork();
  if (pid == 0) {
    close(out[0]);
    alarm(10);
    before();
    char message[600] = "";
    int loaded = LoadAssets(message, sizeof message);
    if (write(out[1], message, strlen(message)) < 0) _exit(5);
    _exit(loaded ? 3 : data || strikeSample || buffer ? 4 : 0);
  }
  close(out[1]);
  std::string message;
  char block[256];
  ssize_t n;
  while ((n = read(out[0], block, sizeof block)) > 0) message.append(block, n);
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
  if (WEXITSTATUS(status) == 3) return "loaded";
  if (WEXITSTATUS(status) == 4) return "kept something loaded after: " + message;
  return message;
}

// Root reads every file whatever its mode; without these two powers it reads
// as the owner would.
void ReadAsOwner() {
  __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct caps[2];
  if (syscall(SYS_capget, &header, caps) != 0) return;
  caps[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
  (void)!syscall(SYS_capset, &header, caps);
}

// What the system says about a file that cannot be read reaches the player,
// with the folder it is in, and nothing but a regular file is opened for
// reading: a FIFO or a device would keep the game waiting or reading for ever.
TEST_F(AssetFailures, FilesThatCannotBeReadSayWhy) {
  struct Case {
    const char *what;
    const char *real;  // the one file put in place, or NULL
    std::function<void()> make;
    const char *message;
  } const cases[] = {
      {"a folder for the sound", "veldrak.dat", [] { mkdir("veldrak.wav", 0755); },
       "Cannot read veldrak.wav: Is a directory."},
      {"a folder for the pictures", "veldrak.wav", [] { mkdir("veldrak.dat", 0755); },
       "Cannot read veldrak.dat: Is a directory."},
      {"the sound with no right to read it", "veldrak.dat",
       [this] {
         CopyReal("veldrak.wav");
         chmod("veldrak.wav", 0);
       },
       "Cannot read veldrak.wav: Permission denied."},
      {"the pictures with no right to read them", "veldrak.wav",
       [this] {
         CopyReal("veldrak.dat");
         chmod("veldrak.dat", 0);
       },
       "Cannot read veldrak.dat: Permission denied."},
      {"a FIFO for the sound", "veldrak.dat", [] { mkfifo("veldrak.wav", 0644); },
       "Cannot read veldrak.wav: it is not a regular file."},
      {"a FIFO for the pictures", "veldrak.wav", [] { mkfifo("veldrak.dat", 0644); },
       "Cannot read veldrak.dat: it is not a regular file."},
      {"an endless device for the sound", "veldrak.dat",
       [] { (void)!symlink("/dev/zero", "veldrak.wav"); },
       "Cannot read veldrak.wav: it is not a regular file."},
      {"an endless device for the pictures", "veldrak.wav",
       [] { (void)!symlink("/dev/zero", "veldrak.dat"); },
       "Cannot read veldrak.dat: it is not a regular file."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(system("rm -rf veldrak.wav veldrak.dat"), 0);
    CopyReal(c.real);
    c.make();
    EXPECT_EQ(LoadInChild(ReadAsOwner), c.message + (" The file is in " + dir + "."));
  }
}

// Memory that runs out at any point of the load, from the first allocation
// to the last, the library's own included: a start-up failure that says so
// and gives back what was loaded, never a crash.
TEST_F(AssetFailures, RunningOutOfMemoryAnywhereIsAStartupFailure) {
#ifdef VELDRAK_ASAN
  GTEST_SKIP() << "the sanitizer's allocator cannot be made to refuse";
#endif
  CopyReal("veldrak.wav");
  CopyReal("veldrak.dat");
  char message[600] = "";
  alloc_counter::Start();
  int loaded = LoadAssets(message, sizeof message);
  alloc_counter::Stop();
  ASSERT_EQ(loaded, 1) << message;
  ReleaseAssets();
  const long all = alloc_counter::allocations;
  ASSERT_GT(all, 0);
  const std::string memory[] = {"There is not enough memory to load veldrak.wav.",
                                "There is not enough memory to load veldrak.dat.",
                                "Cannot create the 800 x 320 back buffer.",
                                "Cannot create a 32 x 32 frame bitmap.",
                                "Cannot create a 96 x 128 frame bitmap.",
                                "Cannot create a 128 x 270 frame bitmap."};
  std::set<std::string> seen;
  for (long from = 1; from <= all; from++) {
    std::string said = LoadInChild([from] {
      alloc_counter::failFrom = from;
      alloc_counter::Start();
    });
    if (std::find(std::begin(memory), std::end(memory), said) == std::end(memory))
      ADD_FAILURE() << "memory gone from allocation " << from << " of " << all << ": " << said;
    seen.insert(said);
  }
  // Every step of the load met the shortage at some point.
  EXPECT_EQ(seen.size(), std::size(memory));
}

TEST_F(AssetFailures, TooManyOpenFilesIsSaid) {
  CopyReal("veldrak.wav");
  CopyReal("veldrak.dat");
  std::string message = LoadInChild([] {
    rlimit few = {32, 32};
    setrlimit(RLIMIT_NOFILE, &few);
    while (open("/dev/null", O_RDONLY) >= 0) {
    }
  });
  EXPECT_EQ(message, "Cannot read veldrak.wav: Too many open files. The file is in " + dir + ".");
}

// A file replaced between two opens would be loaded unchecked: each file is
// opened once, and what is loaded is what that one read brought in.
// Copies of its own, so no other test's loads are counted.
TEST_F(AssetFailures, OpensEachFileOnce) {
  CopyReal("veldrak.wav");
  CopyReal("veldrak.dat");
  int watch = inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  // With the closes in between, no two opens in a row are merged into one event.
  int wave = inotify_add_watch(watch, waveName, IN_OPEN | IN_CLOSE);
  int pictures = inotify_add_watch(watch, datafileName, IN_OPEN | IN_CLOSE);
  ASSERT_GE(wave, 0);
  ASSERT_GE(pictures, 0);
  char message[600] = "";
  EXPECT_EQ(LoadAssets(message, sizeof message), 1) << message;
  int waveOpens = 0, pictureOpens = 0;
  alignas(inotify_event) char events[4096];
  ssize_t n;
  while ((n = read(watch, events, sizeof events)) > 0)
    for (char *p = events; p < events + n; p += sizeof(inotify_event) + ((inotify_event *)p)->len) {
      const inotify_event *e = (const inotify_event *)p;
      waveOpens += e->wd == wave && (e->mask & IN_OPEN);
      pictureOpens += e->wd == pictures && (e->mask & IN_OPEN);
    }
  close(watch);
  EXPECT_EQ(waveOpens, 1);
  EXPECT_EQ(pictureOpens, 1);
}

TEST_F(AssetFailures, MinimalPicturesOfTheRightSizesLoad) {
  CopyReal("veldrak.wav");
  WriteDatafile(GoodSizes());
  char message[600] = "";
  ASSERT_EQ(LoadAssets(message, sizeof message), 1) << message;
  EXPECT_EQ(lightningimg[2]->w, 128);
}

}  // namespace
