// Tests of the writer that commits saves off the caller's thread.
#include "engine/base/DeferredFileWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "support/ScratchDir.h"

namespace kh {
namespace {

namespace fs = std::filesystem;

// The span borrows the string's storage, so the string must outlive its use; a temporary passed
// straight into a Write call lasts until that call returns.
std::span<const uint8_t> AsBytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// A missing value becomes "(none)", which keeps it apart from an empty file, whose text is "".
std::string Text(const std::optional<std::vector<uint8_t>>& bytes) {
    return bytes ? std::string(bytes->begin(), bytes->end()) : "(none)";
}

// A set makes the comparison independent of the order in which the directory is walked, and any
// leftover temp file shows up as an extra name.
std::set<std::string> Listing(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

class DeferredFileWriterTest : public ::testing::Test {
protected:
    // A failed read yields its error text in place of the contents, so a mismatch in a test prints
    // the reason.
    std::string Read(DeferredFileWriter& writer) {
        std::string error;
        ReadProblem problem;
        auto bytes = writer.Read(path_, 1024, error, problem);
        return bytes ? Text(bytes) : error;
    }

    // Declared before path_, whose initializer calls it; members are initialized in declaration
    // order.
    test::ScratchDir scratch_{"deferred"};
    const std::string path_ = scratch_.path("save.dat");
};

TEST_F(DeferredFileWriterTest, AReadRightAfterAWriteSeesIt) {
    DeferredFileWriter writer;
    std::string error;
    // The empty text follows the longest one, so bytes left over from an earlier write would show.
    for (const std::string text : {"one", "two", "three, the longest", ""}) {
        ASSERT_TRUE(writer.Write(path_, AsBytes(text), error)) << error;
        // The commit may finish at any moment, so pending is asked first: once it is false, the
        // file must already hold the text. Asked the other way round, a commit landing between the
        // two checks could fail both.
        EXPECT_TRUE(writer.HasPending(path_) || scratch_.Read("save.dat") == text);
        EXPECT_EQ(Read(writer), text);
    }
    writer.Flush();
    EXPECT_FALSE(writer.HasPending(path_));
    EXPECT_EQ(scratch_.Read("save.dat"), "");
    EXPECT_EQ(Listing(scratch_.path()), std::set<std::string>{"save.dat"});
    EXPECT_TRUE(writer.TakeFailures().empty());
}

TEST_F(DeferredFileWriterTest, ManyWritesInARowLeaveTheLastAndNoTempFiles) {
    // Lives outside the block so that it can still be compared after the writer is destroyed.
    std::string last;
    {
        DeferredFileWriter writer;
        std::string error;
        for (int i = 0; i < 200; ++i) {
            last = "record " + std::to_string(i);
            ASSERT_TRUE(writer.Write(path_, AsBytes(last), error)) << error;
        }
        EXPECT_EQ(Read(writer), last);
    }  // leaving waits for the commits
    EXPECT_EQ(scratch_.Read("save.dat"), last);
    EXPECT_EQ(Listing(scratch_.path()), std::set<std::string>{"save.dat"});
}

TEST_F(DeferredFileWriterTest, WritesToSeveralFilesAreEachCommitted) {
    const std::string other = scratch_.path("other.dat");
    DeferredFileWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Write(path_, AsBytes("a1"), error));
    ASSERT_TRUE(writer.Write(other, AsBytes("b1"), error));
    // The second write to path_ comes after the one to other, so a newer record must replace only
    // its own file's older one.
    ASSERT_TRUE(writer.Write(path_, AsBytes("a2"), error));
    writer.Flush();
    EXPECT_EQ(scratch_.Read("save.dat"), "a2");
    EXPECT_EQ(scratch_.Read("other.dat"), "b1");
    EXPECT_EQ(Listing(scratch_.path()), (std::set<std::string>{"other.dat", "save.dat"}));
}

TEST_F(DeferredFileWriterTest, FailuresAreReportedAndLeaveNoTrace) {
    DeferredFileWriter writer;
    std::string error;
    // No folder: the temp file cannot even be made, and the caller hears it at once.
    EXPECT_FALSE(writer.Write(scratch_.path("nowhere/save.dat"), AsBytes("x"), error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;

    // A folder at the target: the rename fails on the writer thread.
    const std::string taken = scratch_.MakeDir("taken");
    // Write succeeds here because only the later rename fails; Flush has to come before
    // TakeFailures, or the failure might not be recorded yet.
    ASSERT_TRUE(writer.Write(taken, AsBytes("x"), error)) << error;
    writer.Flush();
    const auto failures = writer.TakeFailures();
    // An assert, since the next line indexes the first element.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("rename over " + taken), std::string::npos) << failures[0];
    EXPECT_TRUE(writer.TakeFailures().empty()) << "each failure is reported once";
    // Only the folder is left, so the temp file of the failed rename has been removed too.
    EXPECT_EQ(Listing(scratch_.path()), std::set<std::string>{"taken"});
}

}  // namespace
}  // namespace kh
