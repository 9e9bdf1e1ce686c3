// The tests' scratch folder: unique per object, files written under it with their folders, and the
// whole tree gone with the object.
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace kh {
namespace {

namespace fs = std::filesystem;

TEST(ScratchDir, EachIsAFreshFolderOfItsOwnRemovedWithEverythingInIt) {
    // The paths are copied out of the inner scope so they can still be checked once both folders'
    // objects are gone.
    std::string first, second;
    {
        const test::ScratchDir a("scratch"), b("scratch");
        first = a.path();
        second = b.path();
        EXPECT_NE(first, second);
        for (const test::ScratchDir* d : {&a, &b}) {
            EXPECT_TRUE(fs::is_directory(d->path())) << d->path();
            EXPECT_TRUE(fs::is_empty(d->path())) << d->path();
            // rfind with start position 0 can match only at the beginning, so this is a
            // starts-with test.
            EXPECT_EQ(fs::path(d->path()).filename().string().rfind("kinhold-scratch-", 0), 0u) << d->path();
        }
        a.Write("deep/er/file.txt", "x");
        a.MakeDir("empty/folder");
    }
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(second));
}

TEST(ScratchDir, WritesMakeTheirFoldersAndReadBackTheSameBytes) {
    const test::ScratchDir dir("scratch");
    struct Case {
        const char* relative;
        std::string text;
    };
    // The explicit length keeps the embedded NUL, where a plain C string would stop: 3 + 1 + 6 + 2
    // + 1 = 13 characters plus the literal's own terminator make 14, so the file ends in a zero
    // byte too.
    for (const Case& c : {Case{"top.txt", "plain"}, Case{"a/b/c/nested.json", "{\"k\":1}\n"},
                          Case{"bytes.bin", std::string("nul\0inside\r\n\xff", 14)}, Case{"empty.txt", ""}}) {
        const std::string full = dir.Write(c.relative, c.text);
        EXPECT_EQ(full, dir.path() + "/" + c.relative);
        EXPECT_TRUE(fs::is_regular_file(full)) << c.relative;
        EXPECT_EQ(dir.Read(c.relative), c.text) << c.relative;
    }
    dir.Write("top.txt", "shorter");
    EXPECT_EQ(dir.Read("top.txt"), "shorter") << "a rewrite replaces the whole file";
    // A missing file reads as an empty string, the same answer as for empty.txt above, so Read
    // alone cannot tell the two apart.
    EXPECT_EQ(dir.Read("missing.txt"), "");
}

TEST(ScratchDir, AWriteThatCannotHappenThrowsNamingThePath) {
    const test::ScratchDir dir("scratch");
    dir.Write("plain", "a file, not a folder");
    dir.MakeDir("folder");
    // Under a file, and onto a folder.
    for (const std::string target : {"plain/inside.txt", "folder"}) {
        try {
            dir.Write(target, "text");
            // Reached when Write returns normally; without it a write that fails to throw would
            // pass unnoticed.
            ADD_FAILURE() << target << " was written";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(dir.path(target)), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(dir.MakeDir("plain/sub"), std::runtime_error);
    // The refused write and folder under "plain" must leave its content as it was.
    EXPECT_EQ(dir.Read("plain"), "a file, not a folder");
}

}  // namespace
}  // namespace kh
