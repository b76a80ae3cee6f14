/*
 * Asks Windows for the working folder and the running program's path, and shortens them into UTF-8
 * names for messages. Paths stay wide and whole until Named converts them, so folders are compared
 * and changed by their full names. An empty string carries a failure through every step.
 */
#include "folders.h"

#include <windows.h>

namespace {

std::wstring Working() {
  // The first call gives the room needed; the folder may change before the second.
  for (int tries = 0; tries < 3; tries++) {
    DWORD room = GetCurrentDirectoryW(0, NULL);
    if (room == 0) return L"";
    std::wstring folder(room, L'\0');
    DWORD got = GetCurrentDirectoryW(room, &folder[0]);
    if (got == 0) return L"";
    // Success returns the length without the closing null, too little room the size needed with
    // it: for C:\Game, room is 8 and got 7.
    if (got < room) {
      folder.resize(got);
      return folder;
    }
  }
  return L"";
}

// The program's whole name, as it was started (a renamed copy by its new name).
std::wstring ProgramPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD got = GetModuleFileNameW(NULL, &path[0], (DWORD)path.size());
    if (got == 0) return L"";
    // A name that filled the room may have been cut short.
    if (got < path.size()) {
      path.resize(got);
      break;
    }
    // Doubling from 260 reaches 33280, the first size past this limit; a name that fills even that
    // is given up.
    if (path.size() >= 32768) return L"";
    path.resize(path.size() * 2);
  }
  return path;
}

std::wstring Program() {
  std::wstring path = ProgramPath();
  size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return L"";
  // A drive's root keeps its backslash, as the working folder's name does.
  if (slash == 2 && path[1] == L':') slash++;
  return path.substr(0, slash);
}

bool Same(const std::wstring &a, const std::wstring &b) {
  return CompareStringOrdinal(a.c_str(), (int)a.size(), b.c_str(), (int)b.size(), TRUE) ==
         CSTR_EQUAL;
}

bool Continues(char c) { return ((unsigned char)c & 0xC0) == 0x80; }

std::string Named(const std::wstring &folder, size_t most) {
  if (folder.empty()) return "";
  int n = WideCharToMultiByte(CP_UTF8, 0, folder.data(), (int)folder.size(), NULL, 0, NULL, NULL);
  if (n <= 0) return "";
  std::string name(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, folder.data(), (int)folder.size(), &name[0], n, NULL, NULL);
  const std::string gap = "...";
  if (name.size() <= most) return name;
  if (most <= gap.size()) return "";
  size_t keep = most - gap.size();
  // With most at 180, keep is 177: 88 bytes from the start, 89 from the end. The loops below only
  // shrink both pieces, so the result stays within most.
  size_t head = keep / 2, tail = name.size() - (keep - keep / 2);
  while (head > 0 && Continues(name[head])) head--;
  while (tail < name.size() && Continues(name[tail])) tail++;
  return name.substr(0, head) + gap + name.substr(tail);
}

}  // namespace

std::string WorkingFolder(size_t most) { return Named(Working(), most); }

std::string ProgramFolder(size_t most) { return Named(Program(), most); }

std::string ProgramName(size_t most) {
  std::wstring path = ProgramPath();
  size_t slash = path.find_last_of(L"\\/");
  return Named(slash == std::wstring::npos ? L"" : path.substr(slash + 1), most);
}

bool WorkingInProgramFolder() {
  std::wstring working = Working(), program = Program();
  return !working.empty() && !program.empty() && Same(working, program);
}

bool InProgramFolder(const std::function<void()> &read) {
  // Both names are taken before the change; afterwards Working would give the program's folder,
  // and the way back would be lost.
  std::wstring working = Working(), program = Program();
  if (working.empty() || program.empty() || Same(working, program)) return false;
  if (!SetCurrentDirectoryW(program.c_str())) return false;
  read();
  SetCurrentDirectoryW(working.c_str());
  // True says that read ran, not that it succeeded.
  return true;
}
