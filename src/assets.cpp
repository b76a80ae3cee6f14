#include "assets.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "load.h"
#ifdef ALLEGRO_WINDOWS
#include "folders.h"
#endif

DATAFILE *data = NULL;
BITMAP *bg = NULL, *mousecursor = NULL, *mainmenu = NULL, *prologue = NULL, *scorescreen = NULL,
       *statusbar = NULL;
BITMAP *temp = NULL;
BITMAP *peasantimg[3];
BITMAP *stattueimg[10];
BITMAP *runningimg[13];
BITMAP *shockedimg[7];
BITMAP *lightningimg[3];
BITMAP *buffer = NULL;
SAMPLE *strikeSample = NULL;

const char *const datafileName = "veldrak.dat";
const char *const waveName = "veldrak.wav";

namespace {

struct PictureNeed {
  const char *role;
  int minWidth;
  int minHeight;
};

// What each datafile position must hold at least: the background covers the
// window, every sheet holds its whole row of frames. Overlays and the pointer
// may be any size, since the library clips them.
const PictureNeed needs[PictureCount] = {
    {"background", 800, 320},   {"bolt sheet", 384, 270},   {"main menu picture", 1, 1},
    {"mouse pointer", 1, 1},    {"attack sheet", 96, 32},   {"running sheet", 416, 32},
    {"shocked sheet", 224, 32}, {"prologue picture", 1, 1}, {"score screen picture", 1, 1},
    {"statue sheet", 960, 128}, {"status bar", 1, 1}};

struct Sheet {
  int index;
  BITMAP **table;
  int w, h, frames;
};

// In the order they are cut, so temp ends at the bolt sheet.
const Sheet sheets[] = {{AttackSheetIndex, peasantimg, 32, 32, 3},
                        {StatueSheetIndex, stattueimg, 96, 128, 10},
                        {RunningSheetIndex, runningimg, 32, 32, 13},
                        {ShockedSheetIndex, shockedimg, 32, 32, 7},
                        {BoltSheetIndex, lightningimg, 128, 270, 3}};

// Copies text into message; a text cut short ends before the letter that was
// cut, never inside it.
void Put(char *message, int size, const char *text) {
  snprintf(message, size, "%s", text);
  size_t n = strlen(message);
  if (text[n] != '\0') {
    while (n > 0 && ((unsigned char)text[n] & 0xC0) == 0x80) n--;
    message[n] = '\0';
  }
}

int Fail(char *message, int size, const char *text) {
  Put(message, size, text);
  ReleaseAssets();
  return 0;
}

#ifdef ALLEGRO_WINDOWS
// Two folders, the program's name twice and the advice fit in the 600 bytes
// main gives a message.
const size_t FolderBytes = 180;
const size_t NameBytes = 30;

std::string Program() {
  std::string name = ProgramName(NameBytes);
  return name.empty() ? "veldrak.exe" : name;
}
#endif

// The folder a file was read from, as the player would name it; empty when
// the system cannot say. On Linux nothing is allocated, so a message can
// still be made when memory has run out.
void FolderOf(bool inProgramFolder, char *folder, size_t size) {
#ifdef ALLEGRO_WINDOWS
  snprintf(folder, size, "%s",
           (inProgramFolder ? ProgramFolder(FolderBytes) : WorkingFolder(FolderBytes)).c_str());
#else
  (void)inProgramFolder;
  if (!getcwd(folder, size)) folder[0] = '\0';
#endif
}

// Where a file that is there lies.
void FoundIn(bool inProgramFolder, char *text, size_t size) {
  char folder[1024];
  FolderOf(inProgramFolder, folder, sizeof folder);
  size_t n = strlen(text);
  if (folder[0]) snprintf(text + n, size - n, " The file is in %s.", folder);
}

// The first words of the message for a file that could not be had.
void Fault(FileFault fault, const char *name, const char *why, char *text, size_t size) {
  if (fault == FileMissing || fault == FileUnreadable)
    snprintf(text, size, "Cannot read %s: %s.", name, why);
  else if (fault == FileDamaged)
    snprintf(text, size, "%s is damaged: %s.", name, why);
  else
    snprintf(text, size, "There is not enough memory to load %s.", name);
}

// Reads a file from the working folder and, on Windows, when it is not there,
// from the program's: a shortcut's "Start in" or a launcher often names
// another folder. A copy in the working folder that cannot be read would hide
// a good one beside the program: the game then starts with that one, and
// note says which it passed over and why. Says whether the program's folder
// had the last word.
template <class Read>
FileFault Find(const char *name, const Read &read, char *why, size_t size, bool &inProgramFolder,
               std::string &note) {
  FileFault fault = read(why, size);
  inProgramFolder = false;
#ifdef ALLEGRO_WINDOWS
  if (fault == FileMissing) {
    inProgramFolder = InProgramFolder([&] { fault = read(why, size); });
  } else if (fault == FileUnreadable) {
    char besideWhy[256];
    FileFault beside = FileMissing;
    if (InProgramFolder([&] { beside = read(besideWhy, sizeof besideWhy); }) && beside == FileOk) {
      char text[1024];
      Fault(fault, name, why, text, sizeof text);
      FoundIn(false, text, sizeof text);
      size_t n = strlen(text);
      snprintf(text + n, sizeof text - n, " The game uses the copy in %s, the folder of %s.",
               ProgramFolder(FolderBytes).c_str(), Program().c_str());
      note += (note.empty() ? "" : " ") + std::string(text);
      inProgramFolder = true;
      fault = FileOk;
    }
  }
#else
  (void)name, (void)note;
#endif
  return fault;
}

// Where a missing file was looked for: the game reads its files from the
// folder it is started in, which is not always the one it sits in.
void LookedIn(char *text, size_t size) {
  size_t n = strlen(text);
#ifdef ALLEGRO_WINDOWS
  std::string working = WorkingFolder(FolderBytes), program = ProgramFolder(FolderBytes);
  std::string exe = Program();
  if (!working.empty() && !program.empty() && !WorkingInProgramFolder())
    snprintf(text + n, size - n, " The game looked for it in %s and in %s, the folder of %s.",
             working.c_str(), program.c_str(), exe.c_str());
  else if (!program.empty())
    snprintf(text + n, size - n, " The game looked for it in %s, the folder of %s.",
             program.c_str(), exe.c_str());
  else if (!working.empty())
    snprintf(text + n, size - n, " The game looked for it in %s.", working.c_str());
  n = strlen(text);
  // Started from inside a zip, or from a folder that lost its files.
  snprintf(text + n, size - n, " Unzip the release again, so that %s and %s sit beside %s.",
           datafileName, waveName, exe.c_str());
#else
  char folder[1024];
  FolderOf(false, folder, sizeof folder);
  if (folder[0]) snprintf(text + n, size - n, " The game looked for it in %s.", folder);
#endif
}

// The message for a file that could not be had, from what went wrong with it.
int FileFailed(FileFault fault, const char *name, const char *why, bool inProgramFolder,
               char *message, int size) {
  char text[1536];
  Fault(fault, name, why, text, sizeof text);
  if (fault == FileMissing) LookedIn(text, sizeof text);
  if (fault == FileUnreadable) FoundIn(inProgramFolder, text, sizeof text);
#ifdef ALLEGRO_WINDOWS
  if (fault == FileDamaged) {
    FoundIn(inProgramFolder, text, sizeof text);
    size_t n = strlen(text);
    snprintf(text + n, sizeof text - n, " Unzip the release again to replace it.");
  }
#endif
  return Fail(message, size, text);
}

BITMAP *Picture(int index) { return (BITMAP *)data[index].dat; }

}  // namespace

BITMAP *GrabFrame(BITMAP *src, int w, int h, int startx, int starty, int columns, int frame) {
  BITMAP *result = create_bitmap(w, h);
  if (!result) return NULL;
  int x = startx + (frame % columns) * w;
  int y = starty + (frame / columns) * h;
  // A plain copy: mask pixels come across as they are and stay transparent.
  blit(src, result, x, y, 0, 0, w, h);
  return result;
}

int LoadAssets(char *message, int size) {
  char why[256];
  char text[512];

  message[0] = '\0';
  bool inProgramFolder;
  std::string note;
  FileFault fault = Find(
      waveName, [&](char *w, size_t n) { return OpenWave(waveName, &strikeSample, w, n); }, why,
      sizeof why, inProgramFolder, note);
  if (fault != FileOk) return FileFailed(fault, waveName, why, inProgramFolder, message, size);
  fault = Find(
      datafileName, [&](char *w, size_t n) { return OpenDatafile(datafileName, &data, w, n); }, why,
      sizeof why, inProgramFolder, note);
  if (fault != FileOk) return FileFailed(fault, datafileName, why, inProgramFolder, message, size);
  int count = 0;
  while (data[count].type != DAT_END) count++;
  if (count < PictureCount) {
    char held[32] = "no objects";
    if (count > 0) snprintf(held, sizeof held, "%d object%s", count, count == 1 ? "" : "s");
    snprintf(text, sizeof text, "%s holds %s; the game needs %d.", datafileName, held,
             PictureCount);
    return Fail(message, size, text);
  }
  for (int i = 0; i < PictureCount; i++) {
    if (data[i].type != DAT_BITMAP) {
      snprintf(text, sizeof text, "%s object %d (%s) is not a bitmap.", datafileName, i,
               needs[i].role);
      return Fail(message, size, text);
    }
    BITMAP *b = Picture(i);
    if (b->w < needs[i].minWidth || b->h < needs[i].minHeight) {
      snprintf(text, sizeof text, "%s object %d (%s) is %d x %d; it must be at least %d x %d.",
               datafileName, i, needs[i].role, b->w, b->h, needs[i].minWidth, needs[i].minHeight);
      return Fail(message, size, text);
    }
  }

  buffer = create_bitmap(800, 320);
  if (!buffer) return Fail(message, size, "Cannot create the 800 x 320 back buffer.");

  bg = Picture(BackgroundIndex);
  mousecursor = Picture(PointerIndex);
  mainmenu = Picture(MainMenuIndex);
  prologue = Picture(PrologueIndex);
  scorescreen = Picture(ScoreScreenIndex);
  statusbar = Picture(StatusBarIndex);

  for (const Sheet &s : sheets) {
    temp = Picture(s.index);
    for (int i = 0; i < s.frames; i++) {
      s.table[i] = GrabFrame(temp, s.w, s.h, 0, 0, s.frames, i);
      if (!s.table[i]) {
        snprintf(text, sizeof text, "Cannot create a %d x %d frame bitmap.", s.w, s.h);
        return Fail(message, size, text);
      }
    }
  }
  Put(message, size, note.c_str());
  return 1;
}

void DestroyFrames() {
  for (const Sheet &s : sheets)
    for (int i = 0; i < s.frames; i++) {
      if (s.table[i]) destroy_bitmap(s.table[i]);
      s.table[i] = NULL;
    }
  if (buffer) destroy_bitmap(buffer);
  buffer = NULL;
}

void ReleaseAssets() {
  if (strikeSample) destroy_sample(strikeSample);
  strikeSample = NULL;
  if (data) {
    if (mousecursor && mouse_sprite == mousecursor) set_mouse_sprite(NULL);
    unload_datafile(data);
  }
  data = NULL;
  bg = mousecursor = mainmenu = prologue = scorescreen = statusbar = temp = NULL;
  DestroyFrames();
}
