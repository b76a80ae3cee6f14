// The datafile's check: intact files pass and load, each rule holds at its
// edge with the refusal's words, and damaged copies never reach the library.
#include <set>

#include "alloc_counter.h"
#include "datafile_files.h"

namespace {

// Datafiles are built in memory from helpers such as Contents, Object and Chunk, then tested in
// one of two ways. Batches become Jobs, each a name and a function giving the bytes; RunAll turns
// them into Results, and Offenders turns those that fail a predicate into a text that must be
// empty. Tests about loading, memory or size write a scratch file and call OpenDatafile on it
// themselves. With VELDRAK_SWEEP set, only the three damage tests at the end are compiled, and the
// first of them takes more cut points. Colour settings and the allocation counter are global
// state, so the tests that change them set them anew for each case.
class DatafileCheck : public CheckTest {};

#if !VELDRAK_SWEEP

TEST_F(DatafileCheck, IntactFilesPassAndLoad) {
  std::string real = RealDatafile();
  // The marks and the count alone take 12 bytes, so a file no longer than that holds no object and
  // would prove nothing here.
  ASSERT_GT(real.size(), 12u) << "veldrak.dat should be built beside the tests";
  std::string sampler = Sampler();
  struct Case {
    const char *name;
    std::string bytes;
  } cases[] = {
      {"veldrak.dat", real},
      {"veldrak.dat compressed whole", PackedWhole(real)},
      {"sampler", sampler},
      {"sampler compressed whole", PackedWhole(sampler)},
  };
  std::vector<Job> jobs;
  for (const Case &c : cases) {
    char why[256] = "";
    EXPECT_EQ(CheckDatafileBytes(c.bytes, why, sizeof why), 1) << c.name << ": " << why;
    // The reference binds to the string inside cases, not to anything local to the loop, so the
    // job's lambda can still read it later. For that, cases must outlive the RunAll call below.
    const std::string &bytes = c.bytes;
    jobs.push_back({c.name, [&bytes] { return bytes; }});
  }
  std::vector<Result> results = RunAll(jobs, DatafileKind);
  // Being refused is as much a failure here as a crash: Loaded is the one outcome an intact file
  // may have.
  EXPECT_EQ(Offenders(results, [](Outcome o) { return o == Loaded; }), "");
}

TEST_F(DatafileCheck, NamesWhatIsWrong) {
  // The sizes in the expected texts follow from this object. Its 4 x 3 pixels at 3 bytes each and
  // a header of 6 make 42 bytes of content, and the type and two sizes add 12, so the whole object
  // takes 54. With alpha a pixel takes 4 bytes, and the content would need 48 + 6 = 54.
  std::string bitmap = Object(DAT_BITMAP, Chunk(BitmapContent(32, 4, 3)));
  std::string good = Unpacked(Contents(1, bitmap));
  std::string nested = Contents(2, bitmap + bitmap);
  std::string packed = CompressedChunk(BitmapContent(32, 4, 3));
  std::string sampler = Sampler();
  // One datafile inside twenty others, well past the limit of 16, with a valid bitmap at the
  // bottom so that nothing but the depth is wrong.
  std::string deep = Contents(1, bitmap);
  for (int i = 0; i < 20; i++) deep = Contents(1, Object(DAT_FILE, Chunk(deep)));

  // The stored size of a compressed chunk, less one byte or with one more.
  std::string packedShort = packed;
  // A compressed chunk starts with its stored size and then its unpacked size as a negative
  // number, both big-endian, so byte 7 is the lowest byte of the second. Taking one from it turns
  // -42 into -43, which is why the refusal speaks of 43 bytes.
  packedShort[7] = (char)(packedShort[7] - 1);  // claims one unpacked byte more
  // The first 8 bytes are the two sizes and are not part of the stored size. One is added to match
  // the extra byte at the end, so the chunk still fits its file exactly and only the unpacking can
  // find the byte too many.
  std::string packedLong = Be32(packed.size() - 8 + 1) + packed.substr(4) + "x";

  // Each row breaks one thing, and its last text is a part of the refusal. The numbers can be
  // worked out: an object claiming 5000 bytes but holding the 6 of "pixels" needs 4994 more, and
  // ten objects of at least 12 bytes each need 120 where the nested datafile has 108. The file cut
  // at 100 bytes ends in object 1, which starts at 12 + 54 = 66. Texts with a zero byte in them
  // are given their length, as the string would otherwise end at that byte.
  std::vector<EdgeCase> cases = {
      {"a text file", "Veldrak data\n", "not an Allegro datafile"},
      {"no pack-layer mark", good.substr(4), "not an Allegro datafile"},
      {"wrong datafile mark", "slh.ALL," + good.substr(8), "not an Allegro datafile"},
      {"empty", "", "not an Allegro datafile"},
      {"count too large", Unpacked(Be32(0x7fffffff) + bitmap),
       "claims 2147483647 objects, more than its 54 bytes can hold"},
      {"count negative", Unpacked(Be32(0xfffffffe) + bitmap), "claims -2 objects"},
      {"count larger than its objects", Unpacked(Contents(2, bitmap)),
       "the file ends inside object 1 (needs 4 more bytes)"},
      {"property longer than the file",
       Unpacked(Contents(1, Be32(DAT_PROPERTY) + Be32(DAT_NAME) + Be32(100000) + "NAME" + bitmap)),
       "the file ends inside a property of object 0"},
      {"property of negative length",
       Unpacked(Contents(1, Be32(DAT_PROPERTY) + Be32(DAT_NAME) + Be32(0xffffffff) + bitmap)),
       "object 0 has a property of -1 bytes"},
      {"bitmap smaller than its header says",
       Unpacked(Contents(1, Object(DAT_BITMAP, Chunk(BitmapContent(32, 4, 3).substr(0, 41))))),
       "object 0 is a bitmap of 32 bits, 4 x 3, but holds 41 bytes where it needs 42"},
      {"bitmap of an unknown depth",
       Unpacked(
           Contents(1, Object(DAT_BITMAP, Chunk(Be16(12) + BitmapContent(32, 4, 3).substr(2))))),
       "object 0 is a bitmap of 12 bits"},
      {"bitmap with alpha too small",
       Unpacked(Contents(
           1, Object(DAT_BITMAP, Chunk(Be16(0xffe0) + BitmapContent(32, 4, 3).substr(2))))),
       "a bitmap of 32 bits with alpha, 4 x 3, but holds 42 bytes where it needs 54"},
      {"bitmap of no width",
       Unpacked(Contents(1, Object(DAT_BITMAP, Chunk(Be16(32) + Be16(0) + Be16(3))))),
       "object 0 is a bitmap of 0 x 3"},
      {"sizes that disagree",
       Unpacked(Contents(1, Be32(DAT_BITMAP) + Be32(42) + Be32(43) + bitmap.substr(12))),
       "object 0 says it holds 42 bytes and also 43"},
      {"object larger than the file",
       Unpacked(Contents(2, bitmap + Be32(DAT_BITMAP) + Be32(5000) + Be32(5000) + "pixels")),
       "the file ends inside object 1 (needs 4994 more bytes)"},
      {"nested datafile cut short",
       Unpacked(Contents(2, bitmap + Object(DAT_FILE, Chunk(nested)))).substr(0, 100),
       "the file ends inside object 1"},
      {"nested datafile claiming too many",
       Unpacked(Contents(1, Object(DAT_FILE, Chunk(Be32(10) + bitmap + bitmap)))),
       "object 0 claims 10 objects, more than its 108 bytes can hold"},
      {"nested object larger than its datafile",
       Unpacked(Contents(1, Object(DAT_FILE, Chunk(Be32(1) + Be32(DAT_BITMAP) + Be32(500) +
                                                   Be32(500) + std::string(30, 'x'))))),
       "object 0/0 claims 500 bytes, but object 0 has only 30 left"},
      {"nested datafile with bytes left over",
       Unpacked(Contents(1, Object(DAT_FILE, Chunk(nested + "xyz")))),
       "object 0 has 3 bytes after its last object"},
      {"datafiles nested too deep", Unpacked(deep), "nests datafiles more than 16 deep"},
      {"compressed object unpacking short", Unpacked(Contents(1, Object(DAT_DATA, packedShort))),
       "object 0 unpacks to fewer bytes than its 43"},
      {"compressed object with bytes to spare",
       Unpacked(Contents(1, Object(DAT_BITMAP, packedLong))),
       "object 0 unpacks to its 42 bytes with 1 of its"},
      {"compressed file cut short", PackedWhole(sampler).substr(0, 150),
       "the file ends inside object"},
      {"cut in its header", good.substr(0, 10),
       "the file ends inside its header (needs 2 more bytes)"},
      {"compressed file cut in its header", PackedWhole(sampler).substr(0, 7),
       "the file ends inside its header"},
      {"a type the game never uses", Unpacked(Contents(1, Object(DAT_FONT, Chunk("glyphs")))),
       "object 0 is of type 'FONT'"},
      {"bytes after the last object", good + "tail",
       "the datafile has 4 bytes after its last object"},
      // The first step copies three bytes from the window's last part, which
      // the library's decoder never clears: what they unpack to is chance.
      {"compressed file copying from the unset window", std::string("slh!\x00\xF0\xF0", 7),
       "its compressed bytes copy from parts never unpacked"},
      {"compressed object copying from the unset window",
       Unpacked(Contents(
           1, Object(DAT_DATA, Be32(3) + Be32((uint32_t)-3) + std::string("\x00\xF0\xF0", 3)))),
       "object 0's compressed bytes copy from parts never unpacked"},
      {"compressed file going on after its last object",
       PackedWhole(Unpacked(Contents(1, bitmap) + "tail")),
       "the datafile has 4 bytes after its last object"},
  };
  ExpectRefusedSaying(cases, DatafileKind);
}

// The colour depth and conversion a bitmap is loaded under, for one case;
// then the game's own again.
class ColourSettings {
 public:
  // Both settings are the library's globals, so they apply to each load made while this object
  // lives, the game's and the library's alike.
  ColourSettings(int depth, int conversion) {
    set_color_depth(depth);
    set_color_conversion(conversion);
  }
  // The destructor puts back fixed values, not those it found, so two of these objects must not be
  // nested. As a destructor it also runs when a failed ASSERT leaves the test early, and later
  // tests still find the usual settings.
  ~ColourSettings() {
    set_color_depth(32);
    set_color_conversion(COLORCONV_TOTAL);
  }
};

// The game's load beside the library's own load_datafile, object by object,
// on valid files of every form, each bitmap depth under the colour depths and
// conversions the library loads it by; in the test process, so the sanitizers
// see it.
TEST_F(DatafileCheck, LoadsAsTheLibraryLoads) {
  // A row that names no depth or conversion gets the defaults below, 32 bits and full conversion.
  // A depth of -32 given to OneBitmap stands for 32 bits with alpha.
  struct Case {
    const char *name;
    std::string bytes;
    int depth = 32;
    int conversion = COLORCONV_TOTAL;
  } cases[] = {
      {"veldrak.dat", RealDatafile()},
      {"sampler", Sampler()},
      {"sampler compressed whole", PackedWhole(Sampler())},
      {"a compressed nested datafile of a bitmap and more, over 4 KiB", CompressedNested()},
      {"the same compressed whole", PackedWhole(CompressedNested())},
      {"a datafile of no objects", Unpacked(Contents(0, ""))},
      {"a nested datafile of no objects",
       Unpacked(Contents(2, Object(DAT_FILE, Chunk(Contents(0, ""))) +
                                Object(DAT_FILE, CompressedChunk(Contents(0, "")))))},
      {"empty properties",
       Unpacked(Contents(1, Object(DAT_BITMAP, Chunk(BitmapContent(8, 2, 2)),
                                   Property("NAME", "") + Property("ORIG", ""))))},
      // Each stored depth at the game's: up to 24 bits converted to 32.
      {"an 8-bit bitmap", OneBitmap(8, 7, 5)},
      {"a 15-bit bitmap", OneBitmap(15, 7, 5)},
      {"a 16-bit bitmap", OneBitmap(16, 7, 5)},
      {"a 24-bit bitmap", OneBitmap(24, 7, 5)},
      {"a 32-bit bitmap", OneBitmap(32, 7, 5)},
      {"a 32-bit bitmap with alpha", OneBitmap(-32, 7, 5)},
      // Pixels read in several blocks of rows, the last one short.
      {"a 32-bit bitmap of several blocks", OneBitmap(32, 200, 300)},
      {"a 32-bit bitmap with alpha of several blocks", OneBitmap(-32, 200, 300)},
      {"a 16-bit bitmap of several blocks", OneBitmap(16, 200, 300)},
      {"a compressed 24-bit bitmap of several blocks",
       Unpacked(Contents(1, Object(DAT_BITMAP, CompressedChunk(BitmapContent(24, 200, 300)))))},
      // No conversion: each kept at its stored depth.
      {"an 8-bit bitmap, not converted", OneBitmap(8, 7, 5), 32, COLORCONV_NONE},
      {"a 15-bit bitmap, not converted", OneBitmap(15, 7, 5), 32, COLORCONV_NONE},
      {"a 16-bit bitmap, not converted", OneBitmap(16, 7, 5), 32, COLORCONV_NONE},
      {"a 24-bit bitmap, not converted", OneBitmap(24, 7, 5), 32, COLORCONV_NONE},
      // Other depths: converted down, alpha with them unless it is kept.
      {"a 32-bit bitmap at 16 bits", OneBitmap(32, 7, 5), 16},
      {"a 32-bit bitmap with alpha at 16 bits", OneBitmap(-32, 7, 5), 16},
      {"a 32-bit bitmap with alpha at 16 bits, alpha kept", OneBitmap(-32, 7, 5), 16,
       COLORCONV_KEEP_ALPHA},
      {"a 32-bit bitmap with alpha at 24 bits", OneBitmap(-32, 7, 5), 24},
      {"a 15-bit bitmap at 16 bits", OneBitmap(15, 7, 5), 16},
      {"a 16-bit bitmap at 15 bits", OneBitmap(16, 7, 5), 15},
      {"a 16-bit bitmap at 16 bits", OneBitmap(16, 7, 5), 16},
      {"a 24-bit bitmap at 8 bits", OneBitmap(24, 7, 5), 8},
      {"the sampler at 16 bits", Sampler(), 16},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Declared inside the loop so that it covers both loads of this case and is undone before the
    // next one sets its own.
    ColourSettings colours(c.depth, c.conversion);
    std::string path = Write("same.dat", c.bytes);
    DATAFILE *ours = NULL;
    char why[256] = "";
    ASSERT_EQ(OpenDatafile(path.c_str(), &ours, why, sizeof why), FileOk) << why;
    // The library's result is the measure. Both loaders read the same file under the same colour
    // settings, so a difference can come only from the loading itself.
    DATAFILE *theirs = load_datafile(path.c_str());
    ASSERT_NE(theirs, nullptr);
    EXPECT_EQ(Difference(ours, theirs), "");
    // The two loads share nothing, so each datafile is unloaded on its own, the game's by the
    // library's function too: what OpenDatafile makes must be fit for unload_datafile.
    unload_datafile(ours);
    unload_datafile(theirs);
  }
}

TEST_F(DatafileCheck, AcceptsNoWhereToSayWhy) {
  std::string path = Write("bad.dat", "nonsense");
  DATAFILE *dat = NULL;
  SAMPLE *sample = NULL;
  // A null buffer goes with a size of 0. The fault is still returned, so a caller that wants no
  // words can tell a damaged file from a missing one.
  EXPECT_EQ(OpenDatafile(path.c_str(), &dat, NULL, 0), FileDamaged);
  char tiny[8];
  EXPECT_EQ(OpenDatafile(path.c_str(), &dat, tiny, sizeof tiny), FileDamaged);
  // The reason is longer than the buffer, so it is cut to 7 characters and the eighth byte holds
  // the terminating zero.
  EXPECT_EQ(strlen(tiny), sizeof tiny - 1);
  EXPECT_EQ(OpenDatafile(ScratchPath("missing.dat").c_str(), &dat, NULL, 0), FileMissing);
  EXPECT_EQ(OpenWave(path.c_str(), &sample, NULL, 0), FileDamaged);
  // After a failed open the caller's pointer is still null, so there is nothing to unload.
  EXPECT_EQ(dat, nullptr);
  EXPECT_EQ(sample, nullptr);
}

// What opening a file says in a child whose allocations fail from the from-th
// on: "loaded", or the fault's number and its phrase, and the heap bytes a
// failed open left taken.
std::string SaidWithMemoryGoneFrom(long from, Kind kind, const std::string &path) {
  // The child writes its answer to out[1] and the parent reads it from out[0]. A separate process
  // keeps the failing allocations, and a crash they may cause, away from the test itself.
  int out[2];
  if (pipe(out) != 0) return "no pipe";
  // Output still buffered at the fork would be copied into the child as well, so it is written out
  // first.
  fflush(NULL);
  pid_t pid = fork();
  if (pid == 0) {
    close(out[0]);
    // A child that hangs is ended by the alarm's signal after a minute, and the parent reports
    // that signal instead of waiting for good.
    alarm(60);
    char why[256] = "";
    DATAFILE *dat = NULL;
    SAMPLE *sample = NULL;
    // Set before Start, so that the very first allocation of the open can already be refused when
    // from is 1.
    alloc_counter::failFrom = from;
    alloc_counter::Start();
    FileFault fault = kind == DatafileKind ? OpenDatafile(path.c_str(), &dat, why, sizeof why)
                                           : OpenWave(path.c_str(), &sample, why, sizeof why);
    // Counting stops before the answer is put together, because the strings built below allocate
    // memory of their own and must not be part of what is measured.
    alloc_counter::Stop();
    long left = alloc_counter::held;
    std::string said = fault == FileOk ? "loaded" : std::to_string(fault) + ": " + why;
    // Bytes still held after a failed open make the text differ from all the expected ones, so a
    // leak fails the test with its size named. After a successful open the held bytes are the
    // loaded data and say nothing.
    if (fault != FileOk && left != 0) said += ", keeping " + std::to_string(left) + " bytes";
    // _exit ends the child without running the exit handlers and destructors it inherited from the
    // test process.
    _exit(write(out[1], said.data(), said.size()) == (ssize_t)said.size() ? 0 : 1);
  }
  // The parent must close its own copy of the writing end. While that stays open, read would never
  // return 0 and the loop below would not end.
  close(out[1]);
  std::string said;
  char block[256];
  ssize_t n;
  while ((n = read(out[0], block, sizeof block)) > 0) said.append(block, n);
  // The pipe is read to its end before waitpid, so a child can never be stuck writing to a full
  // pipe while the parent waits for it to exit.
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A crash is reported in words that no case expects, so it shows up as a failure with the number
  // of its signal.
  if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
  return said;
}

// Memory that runs out at each allocation of an open in turn, from the first
// to the last: the phrase says which step it stopped, reading, checking or
// loading, each step meets it somewhere, and what it had made is given back.
TEST_F(DatafileCheck, RunningOutOfMemorySaysWhichStep) {
#ifdef VELDRAK_ASAN
  GTEST_SKIP() << "the sanitizer's allocator cannot be made to refuse";
#endif
  // The same form that SaidWithMemoryGoneFrom gives, the fault's number, a colon and the phrase,
  // so the two can be compared as whole strings.
  const std::string memory = std::to_string(FileNoMemory) + ": there is not enough memory to ";
  struct Case {
    const char *name;
    std::string path;
    Kind kind;
    std::set<std::string> said;
  } const cases[] = {
      {"the sampler",
       Write("memory.dat", Sampler()),
       DatafileKind,
       {memory + "read it", memory + "check it", memory + "load it"}},
      {"the sampler compressed whole",
       Write("memory-whole.dat", PackedWhole(Sampler())),
       DatafileKind,
       {memory + "read it", memory + "check it", memory + "load it"}},
      {"veldrak.wav",
       Write("memory.wav", ReadAll("veldrak.wav")),
       WaveKind,
       {memory + "read it", memory + "load it"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    DATAFILE *dat = NULL;
    SAMPLE *sample = NULL;
    // With 0 no allocation is refused. This first open must succeed, and it serves to count the
    // allocations that the loop below then refuses.
    alloc_counter::failFrom = 0;
    alloc_counter::Start();
    FileFault fault = c.kind == DatafileKind ? OpenDatafile(c.path.c_str(), &dat, NULL, 0)
                                             : OpenWave(c.path.c_str(), &sample, NULL, 0);
    alloc_counter::Stop();
    ASSERT_EQ(fault, FileOk);
    if (dat) unload_datafile(dat);
    if (sample) destroy_sample(sample);
    // If the open makes 40 allocations, the children run with from at 1 to 40: the first is
    // refused everything, the last only the fortieth. A higher number would refuse nothing and the
    // file would simply load.
    const long all = alloc_counter::allocations;
    ASSERT_GT(all, 0);
    std::set<std::string> seen;
    for (long from = 1; from <= all; from++) {
      std::string said = SaidWithMemoryGoneFrom(from, c.kind, c.path);
      // "loaded" is not among the expected texts either, so an open that carries on after a
      // refused allocation fails here.
      if (!c.said.count(said))
        ADD_FAILURE() << "memory gone from allocation " << from << " of " << all << ": " << said;
      seen.insert(said);
    }
    // The check in the loop shows that nothing unexpected was said; this one shows that each
    // expected phrase was said at least once, so no step went without meeting the shortage.
    EXPECT_EQ(seen, c.said);
  }
}

#endif  // !VELDRAK_SWEEP

#if !VELDRAK_SWEEP

// The library's table of loaders marks its empty slots with the id that ends a
// list; an object of that type would be handed to a loader that is not there.
TEST_F(DatafileCheck, TheEndOfListTypeIsRefusedWhereverItStands) {
  const uint32_t End = 0xFFFFFFFF;
  std::string real = RealDatafile();
  std::vector<size_t> types = TypeIdsOf(real);
  // The cases below pick objects by index up to 10, and the twelfth object is added on the
  // strength of this count, so a datafile built with other contents has to stop the test here.
  ASSERT_EQ(types.size(), 11u);
  std::string bitmap = Object(DAT_BITMAP, Chunk(BitmapContent(32, 4, 3)));
  // The count stands at bytes 8 to 11, after the two marks. It is raised from 11 to 12 to take in
  // the added object, which would otherwise be refused merely as bytes after the last one.
  std::string twelfth = real.substr(0, 8) + Be32(12) + real.substr(12) + Object(End, Chunk("x"));
  // The bad object comes second, behind a valid bitmap, so the check has to walk past a good
  // object inside the nested datafile to find it.
  std::string inner = Contents(2, bitmap + Object(End, Chunk(BitmapContent(8, 2, 2))));
  std::string nested = Unpacked(Contents(2, bitmap + Object(DAT_FILE, Chunk(inner))));
  std::string packedNested =
      Unpacked(Contents(2, bitmap + Object(DAT_FILE, CompressedChunk(inner))));
  // Only the content is compressed here; the type stands before it in plain bytes. In packedNested
  // above, the type itself lies within the compressed bytes and is seen only after unpacking.
  std::string packedObject =
      Unpacked(Contents(2, bitmap + Object(End, CompressedChunk(BitmapContent(32, 4, 3)))));
  struct Case {
    const char *name;
    std::string bytes;
  } cases[] = {
      {"veldrak.dat, object 0", WithType(real, types[0], End)},
      {"veldrak.dat, object 5", WithType(real, types[5], End)},
      {"veldrak.dat, object 10", WithType(real, types[10], End)},
      {"veldrak.dat compressed whole, object 3", PackedWhole(WithType(real, types[3], End))},
      {"veldrak.dat with a twelfth object", twelfth},
      {"a nested object", nested},
      {"an object of a compressed nested datafile", packedNested},
      {"a compressed object", packedObject},
      {"a nested object in a file compressed whole", PackedWhole(nested)},
  };
  std::vector<Job> jobs;
  for (const Case &c : cases) {
    char why[256] = "";
    EXPECT_EQ(CheckDatafileBytes(c.bytes, why, sizeof why), 0) << c.name;
    // Being refused is not enough: the words must name the type, so that a refusal for some other
    // reason does not pass for this one. This type is shown as hex bytes, where a readable one
    // such as 'FONT' is shown in letters.
    EXPECT_NE(strstr(why, "of type FF FF FF FF"), nullptr) << c.name << ": " << why;
    const std::string &bytes = c.bytes;
    jobs.push_back({c.name, [&bytes] { return bytes; }});
  }
  EXPECT_EQ(Offenders(RunAll(jobs, DatafileKind), RejectedOnly), "");
}

#endif  // !VELDRAK_SWEEP

#if !VELDRAK_SWEEP

// DamageBesideEachRuleIsSafe cuts and changes these same cases, so a rule added to DatafileEdges
// is covered by both tests.
TEST_F(DatafileCheck, EachRuleHoldsAtItsEdge) {
  ExpectEachAtItsEdge(DatafileEdges(), DatafileKind);
}

// The file's size is judged before anything is read: a sparse file of 2 GB
// costs no time and no memory.
TEST_F(DatafileCheck, FilesLargerThanTheGameTakesAreRefusedUnread) {
  // A plain object takes 12 bytes, the marks and the count 12.
  const long most = MaxDatafileBytes;
  // Marks, count and object header take 24 bytes, so content of most - 24 fills the file to
  // exactly the limit. The next one claims a byte more and is written a byte longer, so its sizes
  // agree with its length and the limit alone can refuse it.
  std::string head = Unpacked(Contents(1, Be32(DAT_DATA) + Be32(most - 24) + Be32(most - 24)));
  std::string over = Unpacked(Contents(1, Be32(DAT_DATA) + Be32(most - 23) + Be32(most - 23)));
  // The content is a header of 6 bytes and 32768 x 32768 pixels of one byte, 2^30 in all. The
  // string holds just the first 30 bytes, and the 2^30 added to its size give the 1073741854 of
  // the message.
  std::string huge = Unpacked(Contents(1, Be32(DAT_BITMAP) + Be32(6 + (1u << 30)) +
                                              Be32(6 + (1u << 30)) + BitmapHead(8, 32768, 32768)));
  struct Case {
    const char *name;
    std::string head;
    long long size;
    FileFault fault;
    const char *expected;
  } cases[] = {
      {"at the limit", head, most, FileOk, ""},
      {"a byte over it", over, most + 1, FileDamaged,
       "it is 33554433 bytes long, more than the 33554432 the game takes"},
      {"2 GB", head, 2000000000LL, FileDamaged,
       "it is 2000000000 bytes long, more than the 33554432 the game takes"},
      // The library would make 4 GiB of it at the game's depth in a size that wraps to 0.
      {"an 8-bit bitmap of 32768 x 32768, stored plain", huge, (long long)huge.size() + (1LL << 30),
       FileDamaged, "it is 1073741854 bytes long, more than the 33554432 the game takes"},
  };
  for (const Case &c : cases) {
    std::string path = Write("large.dat", c.head);
    // Only the head is really written. Lengthening the file with truncate makes the rest read as
    // zeros, which serve as the object's content.
    ASSERT_EQ(truncate(path.c_str(), c.size), 0) << c.name;
    DATAFILE *dat = NULL;
    char why[256] = "";
    double started = Now();
    EXPECT_EQ(OpenDatafile(path.c_str(), &dat, why, sizeof why), c.fault) << c.name << ": " << why;
    EXPECT_NE(strstr(why, c.expected), nullptr) << c.name << ": " << why;
    // The time limit is for refused files only; the one at the limit is read in full and may take
    // as long as it needs.
    if (c.fault != FileOk)
      EXPECT_LT(Now() - started, 0.5) << c.name << ": read before it was refused";
    if (dat) {
      // The one file that loads is the one at the limit, and its object must have kept its whole
      // size.
      EXPECT_EQ(dat[0].size, most - 24);
      unload_datafile(dat);
    }
  }
}

#endif  // !VELDRAK_SWEEP

// The edge files cut and changed: what comes of damage right beside a rule.
TEST_F(DatafileCheck, DamageBesideEachRuleIsSafe) {
  std::vector<EdgeCase> cases = DatafileEdges();
  std::vector<Job> jobs;
  auto add = [&jobs](std::vector<Job> more) { jobs.insert(jobs.end(), more.begin(), more.end()); };
  for (const EdgeCase &c : cases) {
    // The large ones are the limits, which no change of a few bytes moves.
    if (c.bytes.size() > (1u << 16)) continue;
    // VELDRAK_SWEEP is used here as a value and not just in #if, so it must be defined as a number
    // in the ordinary build too, where it has to be 0.
    std::vector<size_t> at = CutPoints(c.bytes.size(), VELDRAK_SWEEP ? 128 : 8);
    // CutPoints may give more points than the number passed to it, so the ordinary run keeps the
    // first 8 at most for each case.
    if (!VELDRAK_SWEEP && at.size() > 8) at.resize(8);
    add(Cuts(c.name, c.bytes, at));
    add(Changes(c.name, c.bytes, EdgeCopies, StructureOf(c.bytes)));
  }
  // Judged by Safe, not RejectedOnly: a changed byte may fall among a bitmap's pixels and leave a
  // file that is still valid and rightly loads.
  EXPECT_EQ(Offenders(RunAll(jobs, DatafileKind), Safe), "");
}

TEST_F(DatafileCheck, CutFilesAreAllRejected) {
  std::string real = RealDatafile();
  ASSERT_GT(real.size(), 12u);
  std::string packed = PackedWhole(real);
  std::string sampler = Sampler();
  std::string sampledPacked = PackedWhole(sampler);
  std::vector<Job> jobs;
  // The loop goes over pointers, which avoids copying the files and lets the name be chosen by
  // comparing addresses.
  for (const std::string *f : {&real, &packed, &sampler, &sampledPacked}) {
    const char *name = f == &real      ? "veldrak.dat"
                       : f == &packed  ? "compressed veldrak.dat"
                       : f == &sampler ? "sampler"
                                       : "compressed sampler";
    std::vector<Job> cuts = Cuts(name, *f, CutPoints(f->size(), 1024));
    jobs.insert(jobs.end(), cuts.begin(), cuts.end());
  }
  std::vector<Result> results = RunAll(jobs, DatafileKind);
  // A cut file always lacks something its headers promise, so here loading is a failure too and
  // only a refusal will do.
  EXPECT_EQ(Offenders(results, RejectedOnly), "");
}

TEST_F(DatafileCheck, ChangedBytesNeverGetPastTheCheckUnloadable) {
  std::string real = RealDatafile();
  ASSERT_GT(real.size(), 12u);
  std::string packed = PackedWhole(real);
  std::string sampler = Sampler();
  std::string sampledPacked = PackedWhole(sampler);
  std::vector<Job> jobs;
  auto add = [&jobs](std::vector<Job> more) { jobs.insert(jobs.end(), more.begin(), more.end()); };
  // StructureOf gives the places in this file that the changes should aim at, since bytes picked
  // at random would mostly land in the large contents and seldom in a type or a size.
  add(Changes("veldrak.dat", real, DamagedCopies, StructureOf(real)));
  // A change anywhere in a compressed file shifts all that follows; the start
  // holds the header.
  add(Changes("compressed veldrak.dat", packed, DamagedCopies, {0, 8, 64, 256}));
  // The sampler has its own number of copies, SmallFileCopies, and its compressed form is given no
  // places to aim at.
  add(Changes("sampler", sampler, SmallFileCopies, StructureOf(sampler)));
  add(Changes("compressed sampler", sampledPacked, SmallFileCopies, {}));
  std::vector<Result> results = RunAll(jobs, DatafileKind);
  EXPECT_EQ(Offenders(results, Safe), "");
}

}  // namespace
