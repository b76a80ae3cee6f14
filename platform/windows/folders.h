#ifndef VELDRAK_FOLDERS_H
#define VELDRAK_FOLDERS_H

#include <functional>
#include <string>

// The two folders the Windows game reads its files from: the working folder,
// and its own, where the release puts them. Both are had through the system's
// wide-character calls, since the code page's lose every letter that the code
// page lacks, and the library's get_executable_name goes through it.

// Each folder's name in UTF-8, as the library's message box takes text, and
// no longer than most bytes: a longer one keeps its start and its end, cut at
// whole letters, with "..." between. Empty when the system cannot say.
std::string WorkingFolder(size_t most);
std::string ProgramFolder(size_t most);
// The program's file name as it was started, for a copy renamed by the player.
std::string ProgramName(size_t most);

// Whether the working folder is the program's own, named as Windows names
// them (without regard to case).
bool WorkingInProgramFolder();

// Runs read with the program's folder as the working folder, then makes the
// working folder what it was. Runs nothing and gives false where the program's
// folder is the working folder already or cannot be entered.
bool InProgramFolder(const std::function<void()> &read);

#endif
