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

namespace {

// Where the bytes go as they are read: one run, or blocks that can be given
// back one by one once used. Each has Room(n), for n more bytes at the end,
// Took(got), for how many came, Drop(), and Expect(n), for how many are likely
// to come from the file's size.
class RunSink {
 public:
  explicit RunSink(Bytes &bytes) : bytes_(bytes) {}
  unsigned char *Room(size_t n) {
    at_ = bytes_.size();
    bytes_.resize(at_ + n);
    return bytes_.data() + at_;
  }
  void Took(size_t got) { bytes_.resize(at_ + got); }
  void Drop() { Bytes().swap(bytes_); }
  // Room for the end of file to be seen without growing.
  void Expect(size_t n) { bytes_.reserve(n); }

 private:
  Bytes &bytes_;
  size_t at_ = 0;
};

class BlockSink {
 public:
  explicit BlockSink(Blocks &blocks) : blocks_(blocks) {}
  unsigned char *Room(size_t n) {
    if (blocks_.empty() || blocks_.back().size() + n > blocks_.back().capacity()) {
      blocks_.emplace_back();
      blocks_.back().reserve(n > FileBlock ? n : FileBlock);
    }
    Bytes &last = blocks_.back();
    at_ = last.size();
    last.resize(at_ + n);
    return last.data() + at_;
  }
  void Took(size_t got) {
    blocks_.back().resize(at_ + got);
    if (blocks_.back().empty()) blocks_.pop_back();
  }
  void Drop() { Blocks().swap(blocks_); }
  void Expect(size_t) {}

 private:
  Blocks &blocks_;
  size_t at_ = 0;
};

template <class Sink>
FileFault ReadInto(const char *path, long limit, Sink &sink, char *why, size_t size) {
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
    int error = errno;
    struct stat st;
    // Windows refuses to open a folder as a file with "Permission denied".
    if (path && error != ENOENT && stat(path, &st) == 0 && S_ISDIR(st.st_mode)) error = EISDIR;
    Say(why, size, "%s", path ? strerror(error) : "no file name");
    return path && error == ENOENT ? FileMissing : FileUnreadable;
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
    long long total = 0;
    if (fault == FileOk) sink.Expect((size_t)st.st_size + Block);
    while (fault == FileOk) {
      unsigned char *room = sink.Room(Block);
      long got = (long)read(fd, room, (unsigned)Block);
      sink.Took(got > 0 ? got : 0);
      if (got == 0) break;
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        Say(why, size, "%s", strerror(errno));
        fault = FileUnreadable;
        break;
      }
      total += got;
      if (limit >= 0 && total > limit) {
        Say(why, size, "it is longer than the %ld bytes the game takes", limit);
        fault = FileDamaged;
      }
    }
  } catch (const std::bad_alloc &) {
    Say(why, size, "there is not enough memory to read it");
    fault = FileNoMemory;
  }
  close(fd);
  if (fault != FileOk) sink.Drop();
  return fault;
}

}  // namespace

FileFault ReadWholeFile(const char *path, long limit, Bytes &bytes, char *why, size_t size) {
  bytes.clear();
  RunSink sink(bytes);
  return ReadInto(path, limit, sink, why, size);
}

FileFault ReadWholeFile(const char *path, long limit, Blocks &blocks, char *why, size_t size) {
  blocks.clear();
  BlockSink sink(blocks);
  return ReadInto(path, limit, sink, why, size);
}
