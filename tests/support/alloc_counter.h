#ifndef VELDRAK_TESTS_ALLOC_COUNTER_H
#define VELDRAK_TESTS_ALLOC_COUNTER_H

// Counts every heap allocation and free made while a CountedRegion is open,
// the library's included, and tells how many heap bytes are in use and how
// many the region has taken and not given back.
//
// The plain build replaces malloc and its relatives in the program itself, so
// liballeg's calls land here too, and forwards them to glibc's own entry points.
// AddressSanitizer owns malloc, so under it the sanitizer's allocation hooks do
// the counting instead; they see operator new as well, so its own operator new,
// with its mismatch checks, is left in place there.
//
// Defines functions, not just declarations: include it from one file of a
// program, and with VELDRAK_ALLOC_COUNTER_ELSEWHERE defined from any other.

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define VELDRAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELDRAK_ASAN 1
#endif
#endif

#ifndef VELDRAK_ASAN
#include <malloc.h>
#endif

namespace alloc_counter {

inline std::atomic<int> counting(0);
inline std::atomic<long> allocations(0);
inline std::atomic<long> frees(0);
// Allocations by other threads while a region is open: the library's own
// threads (input, sound) keep running beside a frame in a real window.
inline std::atomic<long> elsewhere(0);
// When not 0, the region's allocations from this one on (1 is the first) fail,
// as they do once memory has run out. The plain build only: the sanitizer's
// hooks can watch allocations but not refuse them.
inline std::atomic<long> failFrom(0);
// Usable bytes of the blocks the region's thread took, less those of the
// blocks it gave back: what it still holds, where the heap's own total counts
// the blocks its per-thread caches keep as in use. The plain build only.
inline std::atomic<long> held(0);
// Initial-exec TLS of the program itself: readable from inside malloc.
inline thread_local bool onRegionThread = false;

// A place for a debugger to stop on the first counted allocation:
// gdb -ex 'break alloc_counter::AllocationSeen' shows who asked for it.
__attribute__((noinline)) inline void AllocationSeen() { asm volatile(""); }

// Whether the allocation must fail.
inline bool NoteAllocation() {
  if (!counting.load(std::memory_order_relaxed)) return false;
  if (!onRegionThread) {
    elsewhere.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  long n = allocations.fetch_add(1, std::memory_order_relaxed) + 1;
  AllocationSeen();
  long from = failFrom.load(std::memory_order_relaxed);
  return from != 0 && n >= from;
}

inline void NoteFree() {
  if (counting.load(std::memory_order_relaxed) && onRegionThread)
    frees.fetch_add(1, std::memory_order_relaxed);
}

inline bool Holding() { return counting.load(std::memory_order_relaxed) && onRegionThread; }

// The counts start from 0 at each Start and keep their values after Stop.
inline void Start() {
  allocations = 0;
  frees = 0;
  held = 0;
  elsewhere = 0;
  onRegionThread = true;
  counting = 1;
}

inline void Stop() {
  counting = 0;
  onRegionThread = false;
}

// Opens a counted region on this thread for its lifetime.
class CountedRegion {
 public:
  CountedRegion() { Start(); }
  ~CountedRegion() { Stop(); }
  CountedRegion(const CountedRegion &) = delete;
  CountedRegion &operator=(const CountedRegion &) = delete;
};

}  // namespace alloc_counter

#ifdef VELDRAK_ASAN

extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void *, size_t),
                                              void (*free_hook)(const volatile void *));
size_t __sanitizer_get_current_allocated_bytes(void);
}

namespace alloc_counter {

inline void MallocHook(const volatile void *, size_t) { NoteAllocation(); }
inline void FreeHook(const volatile void *p) {
  if (p) NoteFree();
}

// Installed before main, so no test can open a region without it.
inline const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(MallocHook, FreeHook);

inline size_t HeapBytesInUse() { return __sanitizer_get_current_allocated_bytes(); }

}  // namespace alloc_counter

#else  // the plain build

#ifndef VELDRAK_ALLOC_COUNTER_ELSEWHERE

extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void __libc_free(void *);
void *__libc_memalign(size_t, size_t);
void *__libc_valloc(size_t);
void *__libc_pvalloc(size_t);

static void *Refused() {
  errno = ENOMEM;
  return nullptr;
}

// A block taken (sign 1) or given back (-1) by the region's thread.
static void *Held(void *p, long sign) {
  if (p && alloc_counter::Holding())
    alloc_counter::held.fetch_add(sign * (long)malloc_usable_size(p), std::memory_order_relaxed);
  return p;
}

void *malloc(size_t size) noexcept {
  if (alloc_counter::NoteAllocation()) return Refused();
  return Held(__libc_malloc(size), 1);
}
void *calloc(size_t count, size_t size) noexcept {
  if (alloc_counter::NoteAllocation()) return Refused();
  return Held(__libc_calloc(count, size), 1);
}
void *realloc(void *p, size_t size) noexcept {
  if (alloc_counter::NoteAllocation()) return Refused();
  long before = p && alloc_counter::Holding() ? (long)malloc_usable_size(p) : 0;
  void *q = __libc_realloc(p, size);
  // p is given back when it moves, and when size is 0; else it stays.
  if (q || size == 0) alloc_counter::held.fetch_sub(before, std::memory_order_relaxed);
  return Held(q, 1);
}
void free(void *p) noexcept {
  if (p) alloc_counter::NoteFree();
  __libc_free(Held(p, -1));
}
void *memalign(size_t alignment, size_t size) noexcept {
  if (alloc_counter::NoteAllocation()) return Refused();
  return Held(__libc_memalign(alignment, size), 1);
}
void *aligned_alloc(size_t alignment, size_t size) noexcept {
  if (alloc_counter::NoteAllocation()) return Refused();
  return Held(__libc_memalign(alignment, size), 1);
}
int posix_memalign(void **out, size_t alignment, size_t size) noexcept {
  if (alignment % sizeof(void *) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  if (alloc_counter::NoteAllocation()) return ENOMEM;
  void *p = __libc_memalign(alignment, size);
  if (!p) return ENOMEM;
  *out = Held(p, 1);
  return 0;
}
void *valloc(size_t size) noexcept {
  if (alloc_counter::NoteAllocation()) return Refused();
  return Held(__libc_valloc(size), 1);
}
void *pvalloc(size_t size) noexcept {
  if (alloc_counter::NoteAllocation()) return Refused();
  return Held(__libc_pvalloc(size), 1);
}
}

// Every form of operator new and delete, on the counted functions above.
namespace alloc_counter {
inline void *NewOrThrow(size_t size) {
  if (size == 0) size = 1;
  for (;;) {
    if (void *p = malloc(size)) return p;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}
inline void *AlignedNewOrThrow(size_t size, std::align_val_t alignment) {
  if (size == 0) size = 1;
  size_t a = static_cast<size_t>(alignment);
  if (a < sizeof(void *)) a = sizeof(void *);
  for (;;) {
    void *p = nullptr;
    if (posix_memalign(&p, a, size) == 0) return p;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}
}  // namespace alloc_counter

void *operator new(size_t size) { return alloc_counter::NewOrThrow(size); }
void *operator new[](size_t size) { return alloc_counter::NewOrThrow(size); }
void *operator new(size_t size, const std::nothrow_t &) noexcept {
  try {
    return alloc_counter::NewOrThrow(size);
  } catch (...) {
    return nullptr;
  }
}
void *operator new[](size_t size, const std::nothrow_t &) noexcept {
  try {
    return alloc_counter::NewOrThrow(size);
  } catch (...) {
    return nullptr;
  }
}
void *operator new(size_t size, std::align_val_t a) {
  return alloc_counter::AlignedNewOrThrow(size, a);
}
void *operator new[](size_t size, std::align_val_t a) {
  return alloc_counter::AlignedNewOrThrow(size, a);
}
void *operator new(size_t size, std::align_val_t a, const std::nothrow_t &) noexcept {
  try {
    return alloc_counter::AlignedNewOrThrow(size, a);
  } catch (...) {
    return nullptr;
  }
}
void *operator new[](size_t size, std::align_val_t a, const std::nothrow_t &) noexcept {
  try {
    return alloc_counter::AlignedNewOrThrow(size, a);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void *p) noexcept { free(p); }
void operator delete[](void *p) noexcept { free(p); }
void operator delete(void *p, size_t) noexcept { free(p); }
void operator delete[](void *p, size_t) noexcept { free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { free(p); }
void operator delete(void *p, std::align_val_t) noexcept { free(p); }
void operator delete[](void *p, std::align_val_t) noexcept { free(p); }
void operator delete(void *p, size_t, std::align_val_t) noexcept { free(p); }
void operator delete[](void *p, size_t, std::align_val_t) noexcept { free(p); }
void operator delete(void *p, std::align_val_t, const std::nothrow_t &) noexcept { free(p); }
void operator delete[](void *p, std::align_val_t, const std::nothrow_t &) noexcept { free(p); }

#endif  // !VELDRAK_ALLOC_COUNTER_ELSEWHERE

namespace alloc_counter {
// Small chunks and large mapped ones alike.
inline size_t HeapBytesInUse() {
  struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}
}  // namespace alloc_counter

#endif

namespace alloc_counter {

// Resident set size, read without touching the heap.
inline long ResidentBytes() {
  char text[128];
  int fd = ::open("/proc/self/statm", O_RDONLY);
  if (fd < 0) return -1;
  ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (n <= 0) return -1;
  text[n] = 0;
  char *p = text;
  strtol(p, &p, 10);  // total size, not wanted
  long pages = strtol(p, nullptr, 10);
  return pages * sysconf(_SC_PAGESIZE);
}

}  // namespace alloc_counter

#endif
