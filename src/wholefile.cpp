#include "wholefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#ifndef O_BINARY
#define O_BINARY 0
#endif

void Say(char *why, size_t size, const char *format, ...) {
  if (!why || size == 0) return;
  va_list args;
  va_start(args, format);
  vsnprintf(why, size, format, args);
  va_end(args);
}

FileFault ReadWholeFile(const char *path, long limit, Bytes &bytes, char *why, size_t size) {
  bytes.clear();
  int flags = O_RDONLY | O_BINARY;
#ifdef O_NONBLOCK
  // Opening a FIFO for reading waits for a writer unless told not to.
  flags |= O_NONBLOCK;
#endif
#ifdef O_CLOEXEC
  flags |= O_CLOEXEC;
#endif
  int fd = path ? open(path, flags) : -1;
  if (fd < 0) {
    Say(why, size, "%s", path ? strerror(errno) : "no file name");
    return FileUnreadable;
  }
  // The same descriptor that will be read, so what is looked at is what is read.
  struct stat st;
  FileFault fault = FileOk;
  if (fstat(fd, &st) != 0) {
    Say(why, size, "%s", strerror(errno));
    fault = FileUnreadable;
  } else if (S_ISDIR(st.st_mode)) {
    Say(why, size, "%s", strerror(EISDIR));
    fault = FileUnreadable;
  } else if (!S_ISREG(st.st_mode)) {
    Say(why, size, "it is not a regular file");
    fault = FileUnreadable;
  } else if (limit >= 0 && (long long)st.st_size > limit) {
    Say(why, size, "it is %lld bytes long, more than the %ld the game takes", (long long)st.st_size,
        limit);
    fault = FileDamaged;
  }
#ifdef O_NONBLOCK
  // A regular file: read it as any other.
  if (fault == FileOk) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
#endif
  try {
    // Read to its real end, which may lie either side of the size seen above.
    const size_t Block = 1 << 16;
    // Room for the end of file to be seen without growing.
    if (fault == FileOk) bytes.reserve((size_t)st.st_size + Block);
    while (fault == FileOk) {
      size_t at = bytes.size();
      bytes.resize(at + Block);
      long got = (long)read(fd, bytes.data() + at, (unsigned)Block);
      bytes.resize(at + (got > 0 ? got : 0));
      if (got == 0) break;
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        Say(why, size, "%s", strerror(errno));
        fault = FileUnreadable;
      } else if (limit >= 0 && (long long)bytes.size() > limit) {
        Say(why, size, "it is longer than the %ld bytes the game takes", limit);
        fault = FileDamaged;
      }
    }
  } catch (const std::bad_alloc &) {
    Say(why, size, "there is not enough memory to read it");
    fault = FileNoMemory;
  }
  close(fd);
  if (fault != FileOk) Bytes().swap(bytes);
  return fault;
}
