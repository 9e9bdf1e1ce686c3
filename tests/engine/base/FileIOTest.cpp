// Tests of the file helpers against a real temp folder.
#include "engine/base/FileIO.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/ScratchDir.h"

namespace kh {
namespace {

namespace fs = std::filesystem;

// Exercises the file helpers on real files, with a fresh scratch folder for each fixture test. A
// test lays out its starting files through plain streams, calls one helper, then checks both the
// returned result and error text and what is left on disk. Comparing the whole folder listing is
// what catches a temp file that stayed behind. The recovery test makes a further folder per case
// and sets file times by hand, because the choice between files depends on their age. The data
// folder tests touch no files and swap environment variables for one scope instead.
class FileIOTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a helper looks at it. An existing file is truncated first.
    static void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    // A file that cannot be opened reads as an empty string, just like an empty file, so a test
    // that cares about the difference has to check existence separately.
    static std::string Get(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Lists one level only: a folder appears by its own name and its contents do not. Folders and
    // files are not told apart.
    std::set<std::string> Listing() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
        return names;
    }

    // Must stay above dir_, which is initialised from it; members are initialised in the order
    // they are declared.
    test::ScratchDir scratch_{"fileio"};
    const std::string dir_ = scratch_.path();
};

// The span only points into the string. A temporary made from a literal in the argument lives
// until the whole call expression ends, so it may be used inside a call but not kept in a
// variable.
std::span<const uint8_t> AsBytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST_F(FileIOTest, ReadsWholeFilesWithinTheLimit) {
    // 102407 bytes is no multiple of a power-of-two buffer, so a reader that works in such chunks
    // has to handle a partial last one.
    std::string big(100 * 1024 + 7, '\0');
    // Keeps the low byte of i * 31. As 31 is odd, every run of 256 bytes holds each byte value
    // once, zero and newline included, so text handling or a shifted chunk would show.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31);
    Put(Path("big"), big);
    Put(Path("empty"), "");
    std::string error;

    // The limit equals the file size, which proves that the limit itself is still allowed.
    auto bytes = ReadFileBytes(Path("big"), big.size(), error);
    ASSERT_TRUE(bytes) << error;
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), big);

    // An empty file is a success with no bytes, even with a limit of 0. The ASSERT checks that
    // there is a result, the next line that it is empty.
    bytes = ReadFileBytes(Path("empty"), 0, error);
    ASSERT_TRUE(bytes) << error;
    EXPECT_TRUE(bytes->empty());
}

TEST_F(FileIOTest, ReadFailures) {
    Put(Path("save"), "0123456789");
    // Opening a pipe for reading normally waits for a writer. None ever comes here, so a helper
    // that waited would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
    struct Case {
        std::string path;
        size_t limit;
        std::string error;
        ReadProblem problem;
    };
    // The error text starts with the step that failed: "open" for the missing path, "read" for
    // paths that exist but are refused. The 10-byte file with a limit of 9 is one byte too large.
    const Case cases[] = {
        {Path("missing"), 100, "open " + Path("missing") + ": No such file or directory", ReadProblem::Missing},
        {dir_, 100, "read " + dir_ + ": not a regular file", ReadProblem::CannotRead},
        {Path("pipe"), 100, "read " + Path("pipe") + ": not a regular file", ReadProblem::CannotRead},  // no block
        {Path("save"), 9, "read " + Path("save") + ": larger than 9 bytes", ReadProblem::TooLarge},
    };
    for (const Case& c : cases) {
        std::string error;
        ReadProblem problem = ReadProblem::None;
        EXPECT_FALSE(ReadFileBytes(c.path, c.limit, error, problem)) << c.path;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(problem, c.problem) << c.path;
    }
    std::string error;
    // Starts with a wrong value, so the check below shows that a successful read resets it rather
    // than leaving it alone.
    ReadProblem problem = ReadProblem::Missing;
    EXPECT_TRUE(ReadFileBytes(Path("save"), 10, error, problem));
    EXPECT_EQ(problem, ReadProblem::None);
}

TEST_F(FileIOTest, AtomicWriteCreatesAndReplaces) {
    const std::string path = Path("save.dat");
    std::string error;
    ASSERT_TRUE(WriteFileAtomic(path, AsBytes("first version, long"), error)) << error;
    EXPECT_EQ(Get(path), "first version, long");
    // The second text is shorter than the first, so bytes left over from an overwrite in place
    // would show up in the comparison.
    ASSERT_TRUE(WriteFileAtomic(path, AsBytes("second"), error)) << error;
    EXPECT_EQ(Get(path), "second");
    ASSERT_TRUE(WriteFileAtomic(path, {}, error)) << error;
    EXPECT_EQ(Get(path), "");
    EXPECT_EQ(Listing(), std::set<std::string>{"save.dat"}) << "no temp file left behind";
}

TEST_F(FileIOTest, FailedAtomicWriteLeavesNoTrace) {
    std::string error;
    // The target is a folder: the rename fails after the temp file was written.
    ASSERT_TRUE(fs::create_directory(Path("taken")));
    // A file inside the target folder gives the test something to lose: it must survive the failed
    // write unchanged.
    Put(Path("taken/inside"), "keep");
    EXPECT_FALSE(WriteFileAtomic(Path("taken"), AsBytes("new"), error));
    // Only the step and the target are compared, because the reason that follows comes from the
    // system.
    EXPECT_NE(error.find("rename over " + Path("taken")), std::string::npos) << error;
    EXPECT_EQ(Get(Path("taken/inside")), "keep");
    EXPECT_EQ(Listing(), std::set<std::string>{"taken"});

    // The folder does not exist.
    EXPECT_FALSE(WriteFileAtomic(Path("nowhere/save.dat"), AsBytes("new"), error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    EXPECT_EQ(Listing(), std::set<std::string>{"taken"});
}

TEST_F(FileIOTest, TempFilesAreCompleteBeforeTheCommit) {
    const std::string path = Path("save.dat");
    Put(path, "old");
    std::string error;
    // Two temp files for the same target exist side by side, so their names must differ even when
    // they are written at the same moment.
    TempFile first, second;
    ASSERT_TRUE(WriteTempFile(path, AsBytes("first"), first, error)) << error;
    ASSERT_TRUE(WriteTempFile(path, AsBytes("second"), second, error)) << error;
    EXPECT_EQ(Get(first.path), "first");
    EXPECT_EQ(Get(path), "old") << "nothing replaced before the commit";
    // This is a plain string comparison. It follows the order of writing because the number in the
    // name is padded to ten digits; unpadded, 10 would sort before 9.
    EXPECT_LT(first.path, second.path) << "names sort in the order of writing";
    EXPECT_TRUE(std::regex_match(first.path, std::regex(".*/save\\.dat\\.tmp-[0-9]{10}-[A-Za-z0-9]{6}"))) << first.path;

    // One temp is discarded and the other renamed over the target, so afterwards the listing holds
    // the target alone.
    DiscardTempFile(first);
    ASSERT_TRUE(CommitTempFile(second, path, error)) << error;
    EXPECT_EQ(Get(path), "second");
    EXPECT_EQ(Listing(), std::set<std::string>{"save.dat"});
}

// Start-up recovery, with "complete" meaning "ends with a full stop" for these fixtures.
TEST_F(FileIOTest, RecoveryAdoptsTheNewestCompleteTempAndRemovesTheRest) {
    struct Temp {
        const char* suffix;
        const char* text;
        int age;  // seconds before now; the file itself is 100 s old
    };
    struct Case {
        const char* name;
        const char* file;  // nullptr: none
        std::vector<Temp> temps;
        std::string expected;  // the file afterwards, "-" for none
        bool movedAside;
    };
    // A file with contents is always set to 100 s old, so a temp aged 5 is newer and one aged 500
    // is older. "overtaken" is complete yet loses on age, while in the last case the equally old
    // temp wins because the file itself is not complete. The sequences 7, 9, 8 put the winner
    // neither first nor last.
    const std::vector<Case> cases = {
        {"no file yet", nullptr, {{"0000000001-aaaaaa", "first.", 5}}, "first.", false},
        {"newer and complete", "old.", {{"0000000003-bbbbbb", "new.", 5}}, "new.", false},
        {"cut short", "old.", {{"0000000003-bbbbbb", "new but cut", 5}}, "old.", false},
        {"overtaken", "old.", {{"0000000003-cccccc", "older.", 500}}, "old.", false},
        {"same moment, later sequence wins",
         "old.",
         {{"0000000007-dddddd", "seven.", 5}, {"0000000009-eeeeee", "nine.", 5}, {"0000000008-ffffff", "eight.", 5}},
         "nine.",
         false},
        {"newest cut short, the one before it is complete",
         "old.",
         {{"0000000004-gggggg", "four.", 5}, {"0000000005-hhhhhh", "fiv", 5}},
         "four.",
         false},
        {"older build's name", "old.", {{"Zq81bA", "new.", 5}}, "new.", false},
        {"broken file kept aside", "broken", {{"0000000002-iiiiii", "fixed.", 500}}, "fixed.", true},
    };
    // Taken once for all cases, so temps with the same age get exactly the same time and only the
    // sequence in the name can decide between them.
    const auto now = std::chrono::system_clock::now();
    // Splits the time into whole seconds and the remaining nanoseconds, as timespec wants:
    // 1500000000 ns becomes 1 s and 500000000 ns. Both the access and the modification time are
    // set. A failed ASSERT leaves only this lambda, not the test.
    auto setAge = [&](const std::string& file, int seconds) {
        const auto when = now - std::chrono::seconds(seconds);
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count();
        const timespec times[2] = {{ns / 1000000000, ns % 1000000000}, {ns / 1000000000, ns % 1000000000}};
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << file;
    };
    // The empty check comes first because back() on an empty span is undefined.
    auto complete = [](std::span<const uint8_t> b) { return !b.empty() && b.back() == '.'; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchDir dir{"recover"};
        const std::string path = dir.path("Kinhold.Data");
        if (c.file) {
            Put(path, c.file);
            setAge(path, 100);
        }
        for (const Temp& t : c.temps) {
            const std::string temp = path + ".tmp-" + t.suffix;
            Put(temp, t.text);
            setAge(temp, t.age);
        }
        // Files that only look alike are not ours and stay.
        Put(path + ".tmp-notours.txt", "x.");
        Put(dir.path("Other.Data.tmp-0000000001-aaaaaa"), "x.");
        fs::create_directory(path + ".tmp-0000000099-folder");

        const RecoveredWrites done = RecoverInterruptedWrites(path, 1024, complete);
        // The message is only evaluated when the check fails, and then the list does have a first
        // element.
        EXPECT_TRUE(done.errors.empty()) << done.errors.front();
        EXPECT_EQ(FileExists(path) ? Get(path) : "-", c.expected);
        // Nothing was adopted exactly when the file still holds what it started with. For "cut
        // short" both sides are "old.", so adopted must be empty; for "no file yet" the expected
        // "first." differs from "-", so it must be set.
        EXPECT_EQ(done.adopted.empty(), c.expected == (c.file ? c.file : "-"));
        // Each temp of ours is either adopted or removed. Three temps with one adopted give 2
        // removed; one cut-short temp with none adopted gives 1.
        EXPECT_EQ(done.removed, c.temps.size() - (done.adopted.empty() ? 0 : 1));
        EXPECT_EQ(!done.movedAside.empty(), c.movedAside);
        if (c.movedAside) {
            EXPECT_EQ(Get(done.movedAside), c.file);
        }
        std::set<std::string> left;
        for (const auto& e : fs::directory_iterator(dir.path())) left.insert(e.path().filename().string());
        std::set<std::string> expected = {"Kinhold.Data.tmp-notours.txt", "Other.Data.tmp-0000000001-aaaaaa",
                                          "Kinhold.Data.tmp-0000000099-folder"};
        if (c.expected != "-") expected.insert("Kinhold.Data");
        if (c.movedAside) expected.insert(fs::path(done.movedAside).filename().string());
        EXPECT_EQ(left, expected);
    }
}

TEST_F(FileIOTest, RecoveryLeavesEverythingWhenTheFileCannotBeRead) {
    const std::string path = Path("Kinhold.Data");
    ASSERT_TRUE(fs::create_directory(path));  // reads fail for a reason that is not the content
    Put(path + ".tmp-0000000001-aaaaaa", "new.");
    const RecoveredWrites done = RecoverInterruptedWrites(path, 1024,
                                                          [](std::span<const uint8_t> b) { return !b.empty(); });
    // The temp would pass the completeness check, yet it is neither adopted nor removed: an
    // unreadable target gives no ground to judge which content is newer or whole.
    ASSERT_EQ(done.errors.size(), 1u);
    EXPECT_NE(done.errors[0].find("not a regular file"), std::string::npos) << done.errors[0];
    EXPECT_TRUE(done.adopted.empty());
    EXPECT_EQ(done.removed, 0u);
    EXPECT_EQ(Get(path + ".tmp-0000000001-aaaaaa"), "new.");
}

TEST_F(FileIOTest, MoveAsideKeepsBytesUnderAFreshName) {
    const std::string path = Path("save.dat");
    Put(path, "damaged");
    std::string error;
    const std::string moved = MoveAside(path, error);
    ASSERT_FALSE(moved.empty()) << error;
    // The name gets a date and time to the second and no counter, since nothing else holds that
    // name yet.
    EXPECT_TRUE(std::regex_match(moved, std::regex(".*/save\\.dat\\.bad-20[0-9]{6}-[0-9]{6}"))) << moved;
    EXPECT_FALSE(FileExists(path));
    EXPECT_EQ(Get(moved), "damaged");
}

TEST_F(FileIOTest, MoveAsideNeverReplacesEarlierCopies) {
    const std::string path = Path("save.dat");
    // Occupy the plain and "-2" names for this second and the next two, so the call below
    // must take "-3" whenever it runs.
    std::set<std::string> occupied;
    // Three seconds with two names each make six occupied files. The stamp must be built in UTC
    // and in the same format MoveAside uses, or the names would not collide and the "-3" check
    // would fail.
    const std::time_t now = std::time(nullptr);
    for (std::time_t t = now; t <= now + 2; ++t) {
        std::tm utc{};
        char stamp[32];
        ASSERT_NE(::gmtime_r(&t, &utc), nullptr);
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
        for (const char* suffix : {"", "-2"}) {
            const std::string name = path + ".bad-" + stamp + suffix;
            // Each file contains its own name, so the last loop can tell if any of them was
            // replaced.
            Put(name, name);
            occupied.insert(name);
        }
    }
    Put(path, "damaged again");
    std::string error;
    const std::string moved = MoveAside(path, error);
    ASSERT_FALSE(moved.empty()) << error;
    EXPECT_EQ(moved.substr(moved.size() - 2), "-3") << moved;
    EXPECT_EQ(occupied.count(moved), 0u);
    EXPECT_EQ(Get(moved), "damaged again");
    for (const std::string& name : occupied) EXPECT_EQ(Get(name), name);
}

TEST_F(FileIOTest, MoveAsideOfNothingFails) {
    std::string error;
    EXPECT_EQ(MoveAside(Path("missing"), error), "");
    EXPECT_EQ(error, "move aside " + Path("missing") + ": No such file or directory");
}

TEST_F(FileIOTest, ExistsAndRemove) {
    const std::string path = Path("f");
    std::string error;
    EXPECT_FALSE(FileExists(path));
    EXPECT_TRUE(RemoveFile(path, error)) << "removing nothing is fine";
    Put(path, "x");
    EXPECT_TRUE(FileExists(path));
    EXPECT_TRUE(RemoveFile(path, error)) << error;
    EXPECT_FALSE(FileExists(path));

    ASSERT_TRUE(fs::create_directory(Path("d")));
    EXPECT_FALSE(RemoveFile(Path("d"), error));
    // rfind with position 0 matches only at the start, so this is a prefix check. The system's
    // reason for refusing to remove a folder differs between platforms and is left out.
    EXPECT_EQ(error.rfind("remove " + Path("d") + ": ", 0), 0u) << error;
    EXPECT_TRUE(FileExists(Path("d")));
}

TEST_F(FileIOTest, EnsureFolder) {
    std::string error;
    // Creates several levels at once and accepts a doubled and a trailing slash.
    EXPECT_TRUE(EnsureFolder(Path("a/b//c/"), error)) << error;
    EXPECT_TRUE(fs::is_directory(Path("a/b/c")));
    EXPECT_TRUE(EnsureFolder(Path("a/b"), error)) << "existing folder";
    EXPECT_TRUE(EnsureFolder("/", error));

    // A file in the way fails in two forms: as the last part of the path it gets the helper's own
    // wording, as a parent it gets the system's "Not a directory".
    Put(Path("file"), "");
    EXPECT_FALSE(EnsureFolder(Path("file"), error));
    EXPECT_EQ(error, "create folder " + Path("file") + ": exists and is not a folder");
    EXPECT_FALSE(EnsureFolder(Path("file/sub"), error));
    EXPECT_EQ(error, "create folder " + Path("file/sub") + ": Not a directory");
    EXPECT_FALSE(EnsureFolder("", error));
}

// Sets or unsets an environment variable for one scope.
class EnvVar {
public:
    EnvVar(const char* name, const char* value) : name_(name) {
        // The old value is copied because setenv may invalidate the pointer getenv returned. old_
        // stays empty when the variable was unset, which keeps "unset" apart from "set to an empty
        // string".
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~EnvVar() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(ResolveDataFolderTest, Sources) {
    struct Case {
        const char* flag;
        const char* xdg;   // null = unset
        const char* home;  // null = unset
        const char* expected;
    };
    // The flag wins and is used as given, even when relative. Next comes an absolute
    // XDG_DATA_HOME, then HOME. A trailing slash must not double: "/xdg/" and "/xdg" give the same
    // folder, and a home of "/" gives "/.local".
    const Case cases[] = {
        {"/games/kin", "/xdg", "/home/p", "/games/kin"},
        {"relative/dir", nullptr, "/home/p", "relative/dir"},
        {"", "/xdg", "/home/p", "/xdg/kinhold"},
        {"", "/xdg/", "/home/p", "/xdg/kinhold"},
        {"", "xdg", "/home/p", "/home/p/.local/share/kinhold"},  // relative XDG is ignored
        {"", "", "/home/p", "/home/p/.local/share/kinhold"},
        {"", nullptr, "/home/p/", "/home/p/.local/share/kinhold"},
        {"", nullptr, "/", "/.local/share/kinhold"},
    };
    for (const Case& c : cases) {
        // Both variables are restored at the end of each round, so no case sees values from the
        // one before.
        EnvVar xdg("XDG_DATA_HOME", c.xdg);
        EnvVar home("HOME", c.home);
        EXPECT_EQ(ResolveDataFolder(c.flag), c.expected)
            << "flag=" << c.flag << " xdg=" << (c.xdg ? c.xdg : "(unset)") << " home=" << (c.home ? c.home : "(unset)");
    }
}

TEST(ResolveDataFolderTest, WithoutHomeUsesTheUserDatabase) {
    EnvVar xdg("XDG_DATA_HOME", nullptr);
    EnvVar home("HOME", nullptr);
    const std::string folder = ResolveDataFolder("");
    // Every user has an entry here on a normal system; the answer is then absolute.
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/');
    // 21 is the length of the expected ending; what stands before it depends on the user running
    // the test.
    EXPECT_EQ(folder.substr(folder.size() - 21), "/.local/share/kinhold");
}

}  // namespace
}  // namespace kh
