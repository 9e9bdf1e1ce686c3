// Tests of the file helpers against a real temp folder.
#include "engine/base/FileIO.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <string>

#include "support/ScratchDir.h"

namespace kh {
namespace {

namespace fs = std::filesystem;

// Checks the file helpers by letting them work on a scratch folder and then inspecting that folder
// with plain standard-library calls, so a helper is not judged by its own reading. Fixture tests
// build paths inside the folder, prepare files, call one helper and compare the result, the error
// text and often the full list of names left behind. The tests at the end need no folder: they
// change environment variables, which the whole process shares, and restore them through a scoped
// guard before the next case runs.
class FileIOTest : public ::testing::Test {
protected:
    // Joins with a plain slash and does not normalise, so the expected error texts can repeat the
    // path exactly as the helper received it.
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    // The temporary stream is destroyed at the end of the statement, so the text is written out
    // before Put returns. An existing file is truncated, and a missing parent folder is not
    // created.
    static void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    // A missing file also reads as "", so comparing with "" does not prove that the file exists.
    static std::string Get(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Lists only the top level of the folder, by bare name. The set removes the dependence on
    // directory order and lets tests compare the whole content at once.
    std::set<std::string> Listing() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
        return names;
    }

    // Must stay declared before dir_, because members are initialised in declaration order and
    // dir_ reads its path from here.
    test::ScratchDir scratch_{"fileio"};
    const std::string dir_ = scratch_.path();
};

// Returns a view, not a copy, so the string must outlive the span. Passing a temporary directly
// inside a call is fine because it lives until that full expression ends.
std::span<const uint8_t> AsBytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST_F(FileIOTest, ReadsWholeFilesWithinTheLimit) {
    std::string big(100 * 1024 + 7, '\0');
    // Since 31 is odd, the low byte runs through all 256 values before it repeats, so NUL, line
    // breaks and high bytes are covered.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31);
    Put(Path("big"), big);
    Put(Path("empty"), "");
    std::string error;

    // The limit equals the file size, 102407 bytes, which shows that the limit is inclusive.
    auto bytes = ReadFileBytes(Path("big"), big.size(), error);
    ASSERT_TRUE(bytes) << error;
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), big);

    // An empty file with limit 0 is a success holding no bytes, which must stay distinct from a
    // failed read.
    bytes = ReadFileBytes(Path("empty"), 0, error);
    ASSERT_TRUE(bytes) << error;
    EXPECT_TRUE(bytes->empty());
}

TEST_F(FileIOTest, ReadFailures) {
    Put(Path("save"), "0123456789");
    // Opening a pipe for reading normally waits for a writer, and there is none here, so a
    // careless open would hang the test.
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
    struct Case {
        std::string path;
        size_t limit;
        std::string error;
    };
    // The file "save" holds 10 bytes, so a limit of 9 is the closest one that must fail.
    const Case cases[] = {
        {Path("missing"), 100, "open " + Path("missing") + ": No such file or directory"},
        {dir_, 100, "read " + dir_ + ": not a regular file"},
        {Path("pipe"), 100, "read " + Path("pipe") + ": not a regular file"},  // must not block
        {Path("save"), 9, "read " + Path("save") + ": larger than 9 bytes"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ReadFileBytes(c.path, c.limit, error)) << c.path;
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(FileIOTest, AtomicWriteCreatesAndReplaces) {
    const std::string path = Path("save.dat");
    std::string error;
    ASSERT_TRUE(WriteFileAtomic(path, AsBytes("first version, long"), error)) << error;
    EXPECT_EQ(Get(path), "first version, long");
    // The new text is shorter than the old one, 6 bytes after 19, so a leftover tail would show
    // up.
    ASSERT_TRUE(WriteFileAtomic(path, AsBytes("second"), error)) << error;
    EXPECT_EQ(Get(path), "second");
    // An empty span must still produce a file. The listing below proves it, as Get alone could not
    // tell an empty file from a missing one.
    ASSERT_TRUE(WriteFileAtomic(path, {}, error)) << error;
    EXPECT_EQ(Get(path), "");
    EXPECT_EQ(Listing(), std::set<std::string>{"save.dat"}) << "no temp file left behind";
}

TEST_F(FileIOTest, FailedAtomicWriteLeavesNoTrace) {
    std::string error;
    // The target is a folder: the rename fails after the temp file was written.
    ASSERT_TRUE(fs::create_directory(Path("taken")));
    // Gives the folder some content, so the test can show that the failed write did not disturb
    // it.
    Put(Path("taken/inside"), "keep");
    EXPECT_FALSE(WriteFileAtomic(Path("taken"), AsBytes("new"), error));
    EXPECT_NE(error.find("rename over " + Path("taken")), std::string::npos) << error;
    EXPECT_EQ(Get(Path("taken/inside")), "keep");
    EXPECT_EQ(Listing(), std::set<std::string>{"taken"});

    // The folder does not exist.
    EXPECT_FALSE(WriteFileAtomic(Path("nowhere/save.dat"), AsBytes("new"), error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    EXPECT_EQ(Listing(), std::set<std::string>{"taken"});
}

TEST_F(FileIOTest, MoveAsideKeepsBytesUnderAFreshName) {
    const std::string path = Path("save.dat");
    Put(path, "damaged");
    std::string error;
    const std::string moved = MoveAside(path, error);
    ASSERT_FALSE(moved.empty()) << error;
    // The stamp is eight date digits, a dash and six time digits. The pattern leaves no room for a
    // counter, since no earlier copy exists here.
    EXPECT_TRUE(std::regex_match(moved, std::regex(".*/save\\.dat\\.bad-20[0-9]{6}-[0-9]{6}"))) << moved;
    EXPECT_FALSE(FileExists(path));
    EXPECT_EQ(Get(moved), "damaged");
}

TEST_F(FileIOTest, MoveAsideNeverReplacesEarlierCopies) {
    const std::string path = Path("save.dat");
    // Occupy the plain and "-2" names for this second and the next two, so the call below
    // must take "-3" whenever it runs.
    std::set<std::string> occupied;
    const std::time_t now = std::time(nullptr);
    for (std::time_t t = now; t <= now + 2; ++t) {
        std::tm utc{};
        char stamp[32];
        ASSERT_NE(::gmtime_r(&t, &utc), nullptr);
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
        for (const char* suffix : {"", "-2"}) {
            // Each occupied file contains its own name, so the loop at the end detects if one was
            // overwritten or swapped.
            const std::string name = path + ".bad-" + stamp + suffix;
            Put(name, name);
            occupied.insert(name);
        }
    }
    Put(path, "damaged again");
    std::string error;
    const std::string moved = MoveAside(path, error);
    ASSERT_FALSE(moved.empty()) << error;
    // With the plain and "-2" names taken for the stamp in use, the next free counter is 3.
    EXPECT_EQ(moved.substr(moved.size() - 2), "-3") << moved;
    EXPECT_EQ(occupied.count(moved), 0u);
    EXPECT_EQ(Get(moved), "damaged again");
    for (const std::string& name : occupied) EXPECT_EQ(Get(name), name);
}

TEST_F(FileIOTest, MoveAsideOfNothingFails) {
    std::string error;
    // An empty result is the failure signal, so callers must test it before using the name.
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
    // rfind with position 0 can match only at the start, so this is a prefix test that leaves the
    // system's reason open.
    EXPECT_EQ(error.rfind("remove " + Path("d") + ": ", 0), 0u) << error;
    // FileExists is true for folders too, not just for regular files.
    EXPECT_TRUE(FileExists(Path("d")));
}

TEST_F(FileIOTest, EnsureFolder) {
    std::string error;
    // Missing parents are created on the way, and doubled or trailing slashes are tolerated.
    EXPECT_TRUE(EnsureFolder(Path("a/b//c/"), error)) << error;
    EXPECT_TRUE(fs::is_directory(Path("a/b/c")));
    EXPECT_TRUE(EnsureFolder(Path("a/b"), error)) << "existing folder";
    EXPECT_TRUE(EnsureFolder("/", error));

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
        // The old value is copied before setenv runs, because the pointer from getenv may not stay
        // valid after the environment changes.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~EnvVar() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    // Borrowed, not copied, so the name must outlive the guard; the callers pass literals.
    const char* name_;
    // Empty optional means the variable was unset, which is restored differently from a variable
    // set to "".
    std::optional<std::string> old_;
};

TEST(ResolveDataFolderTest, Sources) {
    struct Case {
        const char* flag;
        const char* xdg;   // null = unset
        const char* home;  // null = unset
        const char* expected;
    };
    // The order is flag, then an absolute XDG_DATA_HOME, then HOME. The flag is used as it stands,
    // while the other two get a subfolder appended without doubling a trailing slash: "/xdg/"
    // gives "/xdg/kinhold".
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
    // The expected ending is 21 characters long. A shorter result would make the position wrap
    // around and substr throw.
    EXPECT_EQ(folder.substr(folder.size() - 21), "/.local/share/kinhold");
}

}  // namespace
}  // namespace kh
