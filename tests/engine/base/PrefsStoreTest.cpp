// Tests of the preferences store: typed values, persistence, and every way it can fail to open.
#include "engine/base/PrefsStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/base/Log.h"
#include "support/ScratchDir.h"

namespace kh {
namespace {

namespace fs = std::filesystem;

// Checks a store of typed settings kept in an SQLite file, and what it does when that file is
// missing, damaged, locked or never opened. Each test has its own folder, database path and log.
// Other processes are played by a second store, a raw SQL connection, a forked child or a Locker
// that holds the write lock. The store has to stay usable in all these cases, so the tests check
// the values it reads back together with the exact log lines, and then reopen the file to see what
// was really kept.
class PrefsStoreTest : public ::testing::Test {
protected:
    // Runs SQL on the file through a separate connection, as another process would see it.
    void Sql(const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
        // SQLite allocates the message, so it is released with SQLite's own function, which
        // accepts null when there was no error.
        sqlite3_free(message);
        sqlite3_close(db);
    }

    test::ScratchDir scratch_{"prefs"};
    const std::string dir_ = scratch_.path();
    const std::string path_ = scratch_.path("prefs.db");
    // Lives in the fixture and so outlives the stores made in a test body, which may still log
    // while they close.
    Log log_;
};

TEST_F(PrefsStoreTest, StoresIntsAndStrings) {
    PrefsStore prefs;
    ASSERT_TRUE(prefs.Open(path_, &log_));
    EXPECT_TRUE(prefs.IsPersistent());

    struct IntCase {
        const char* key;
        int value;
    };
    // Naming IntCase on the first element gives the braced list its type. The default 1234 is none
    // of the stored values, so a read that fails cannot pass by accident. The empty key is an
    // ordinary key.
    for (const IntCase& c : {IntCase{"zero", 0}, {"min", INT_MIN}, {"max", INT_MAX}, {"neg", -42}, {"", 9}}) {
        prefs.SetInt(c.key, c.value);
        EXPECT_EQ(prefs.GetInt(c.key, 1234), c.value) << c.key;
    }
    // The string with a zero byte needs its explicit length of 10, as a plain literal would end at
    // the zero. It proves that strings are stored by length.
    const std::string strings[] = {"",
                                   "plain",
                                   "caf\xC3\xA9",
                                   std::string("nul\0inside", 10),
                                   std::string(100000, 'x'),
                                   "'); DROP TABLE prefs; --"};
    for (size_t i = 0; i < std::size(strings); ++i) {
        std::string key = "s";
        key += std::to_string(i);
        prefs.SetString(key, strings[i]);
        EXPECT_EQ(prefs.GetString(key, "default"), strings[i]) << key;
    }
    // A key that looks like SQL must act as a name only; reading "max" back shows that the table
    // was not emptied.
    prefs.SetString("'; DELETE FROM prefs; --", "odd key");
    EXPECT_EQ(prefs.GetString("'; DELETE FROM prefs; --"), "odd key");
    EXPECT_EQ(prefs.GetInt("max"), INT_MAX) << "keys are bound, never spliced into SQL";
    EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(PrefsStoreTest, TypesAreSeparate) {
    PrefsStore prefs;
    ASSERT_TRUE(prefs.Open(path_, &log_));
    EXPECT_EQ(prefs.GetInt("missing", 7), 7);
    EXPECT_EQ(prefs.GetString("missing", "d"), "d");
    EXPECT_EQ(prefs.GetInt("missing"), 0);
    EXPECT_EQ(prefs.GetString("missing"), "");

    prefs.SetInt("k", 5);
    // A key holds one value of one type. Asking for the other type gives the default, not a
    // conversion, even for the string "5" below.
    EXPECT_EQ(prefs.GetString("k", "d"), "d");
    prefs.SetString("k", "5");
    EXPECT_EQ(prefs.GetInt("k", 7), 7) << "a string is not read back as an int";
    EXPECT_EQ(prefs.GetString("k"), "5");
    prefs.SetInt("k", 6);
    EXPECT_EQ(prefs.GetInt("k"), 6) << "setting the other type replaces the value";
    EXPECT_EQ(prefs.GetString("k", "d"), "d");
}

TEST_F(PrefsStoreTest, HasAndDelete) {
    PrefsStore prefs;
    ASSERT_TRUE(prefs.Open(path_, &log_));
    prefs.SetInt("a", 1);
    prefs.SetString("b", "");
    EXPECT_TRUE(prefs.HasKey("a"));
    EXPECT_TRUE(prefs.HasKey("b")) << "an empty string is still a value";
    EXPECT_FALSE(prefs.HasKey("c"));

    prefs.DeleteKey("a");
    // Deleting a key that was never set is no error, and the check at the end shows that it logs
    // nothing either.
    prefs.DeleteKey("never there");
    EXPECT_FALSE(prefs.HasKey("a"));
    EXPECT_EQ(prefs.GetInt("a", -1), -1);
    EXPECT_TRUE(prefs.HasKey("b"));

    prefs.SetInt("c", 3);
    prefs.DeleteAll();
    EXPECT_FALSE(prefs.HasKey("b"));
    EXPECT_FALSE(prefs.HasKey("c"));
    prefs.SetInt("c", 4);
    EXPECT_EQ(prefs.GetInt("c"), 4) << "still usable after DeleteAll";
    EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(PrefsStoreTest, WritesAreOnDiskAtOnceAndSurviveReopen) {
    {
        PrefsStore prefs;
        ASSERT_TRUE(prefs.Open(path_, &log_));
        prefs.SetInt("volume", 80);
        prefs.SetString("name", "Ada");
        prefs.SetInt("gone", 1);
        prefs.DeleteKey("gone");

        // Another connection sees the values while this store is still open.
        PrefsStore other;
        ASSERT_TRUE(other.Open(path_, &log_));
        EXPECT_EQ(other.GetInt("volume"), 80);
        // In SQLite's rollback mode a journal file lies beside the database while a write
        // transaction is open, so a lingering one would mean that an earlier write was not
        // committed.
        EXPECT_FALSE(fs::exists(path_ + "-journal")) << "no transaction left open";
    }
    // Checked after the scope has closed both stores: in write-ahead mode SQLite removes the -wal
    // file only when the last connection closes.
    EXPECT_FALSE(fs::exists(path_ + "-wal")) << "a single file at rest";
    PrefsStore reopened;
    ASSERT_TRUE(reopened.Open(path_, &log_));
    EXPECT_EQ(reopened.GetInt("volume"), 80);
    EXPECT_EQ(reopened.GetString("name"), "Ada");
    EXPECT_FALSE(reopened.HasKey("gone"));
    EXPECT_TRUE(log_.Lines().empty());
}

// A process killed outright, with the store still open and never closed, keeps every write that
// returned, including one that replaced an earlier value; the file stays a sound database.
TEST_F(PrefsStoreTest, WritesSurviveAKilledProcess) {
    // The child opens its own store after the fork, because an SQLite connection must not be
    // carried across one.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PrefsStore prefs;
        // _exit skips the exit handlers and buffers inherited from the parent. Code 2 means that
        // Open failed, code 3 that the kill signal did not end the process; both fail the status
        // check in the parent.
        if (!prefs.Open(path_, nullptr)) ::_exit(2);
        prefs.SetInt("Mode", 1);
        prefs.SetInt("Mode", 2);
        prefs.SetString("name", "Ada");
        prefs.SetInt("gone", 1);
        prefs.DeleteKey("gone");
        ::raise(SIGKILL);
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Requires death by SIGKILL, so a child that left early cannot pass as a killed one.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;

    PrefsStore prefs;
    ASSERT_TRUE(prefs.Open(path_, &log_));
    EXPECT_EQ(prefs.GetInt("Mode"), 2);
    EXPECT_EQ(prefs.GetString("name"), "Ada");
    EXPECT_FALSE(prefs.HasKey("gone"));
    prefs.Close();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    // The text belongs to the statement, so it has to be compared before the statement is
    // finalized.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "ok");
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(PrefsStoreTest, UnusableFilesFallBackToMemory) {
    struct Case {
        const char* name;
        std::string path;
        void (*prepare)(const std::string& path);
    };
    // Each lambda sets up its own obstacle at the path. They capture nothing, which lets them
    // convert to the plain function pointer in Case.
    const Case cases[] = {
        {"folder missing", dir_ + "/no/such/folder/prefs.db", [](const std::string&) {}},
        {"not a database", path_, [](const std::string& p) { std::ofstream(p) << std::string(4096, 'z'); }},
        {"a folder", dir_ + "/folder.db", [](const std::string& p) { fs::create_directory(p); }},
        {"empty path", "", [](const std::string&) {}},
    };
    for (const Case& c : cases) {
        c.prepare(c.path);
        // A log per case keeps the count of one line exact.
        Log log;
        PrefsStore prefs;
        EXPECT_FALSE(prefs.Open(c.path, &log)) << c.name;
        EXPECT_FALSE(prefs.IsPersistent()) << c.name;
        ASSERT_EQ(log.Lines().size(), 1u) << c.name;
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
        // Checks the start of the line up to the bracket; the reason inside it differs from case
        // to case.
        EXPECT_EQ(log.Lines()[0].text.rfind("prefs: cannot use " + c.path + " (", 0), 0u) << log.Lines()[0].text;

        prefs.SetInt("volume", 3);
        prefs.SetString("name", "Bo");
        EXPECT_EQ(prefs.GetInt("volume"), 3) << c.name;
        EXPECT_EQ(prefs.GetString("name"), "Bo") << c.name;
        EXPECT_EQ(log.Lines().size(), 1u) << c.name << ": the fallback itself logs nothing more";
    }
    // Runs after the writes above, so it also shows that none of them reached the damaged file.
    std::ifstream in(path_);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string(4096, 'z'))
        << "a damaged file is left as it was";
}

TEST_F(PrefsStoreTest, TableOfAnotherShapeIsRefused) {
    // The table has the right name but other columns. Open must fail on it, and settings then work
    // from memory.
    Sql("CREATE TABLE prefs (name TEXT, data BLOB)");
    PrefsStore prefs;
    EXPECT_FALSE(prefs.Open(path_, &log_));
    EXPECT_TRUE(log_.ContainsSubstring("no such column")) << (log_.Lines().empty() ? "" : log_.Lines()[0].text);
    prefs.SetInt("a", 1);
    EXPECT_EQ(prefs.GetInt("a"), 1);
}

TEST_F(PrefsStoreTest, UsedBeforeOpenWorksInMemory) {
    PrefsStore prefs(&log_);
    EXPECT_FALSE(prefs.HasKey("a"));
    prefs.SetInt("a", 2);
    EXPECT_EQ(prefs.GetInt("a"), 2);
    // Three calls were made before any Open, but only the first use logs.
    EXPECT_EQ(log_.Lines().size(), 1u);
    EXPECT_TRUE(log_.Contains("prefs: used before Open; settings will not be kept after this run"));

    PrefsStore silent;  // no log at all: still no crash
    silent.SetString("x", "y");
    EXPECT_EQ(silent.GetString("x"), "y");
}

TEST_F(PrefsStoreTest, HandEditedValuesReadAsDefault) {
    {
        PrefsStore prefs;
        ASSERT_TRUE(prefs.Open(path_, &log_));
    }
    // 5000000000 does not fit an int, whose largest value is 2147483647. It must read as the
    // default, not as the 705032704 left after dropping the high bits.
    Sql("INSERT INTO prefs VALUES ('big', 0, 5000000000), ('text', 0, 'seven'), ('num', 1, 12)");
    PrefsStore prefs;
    ASSERT_TRUE(prefs.Open(path_, &log_));
    EXPECT_EQ(prefs.GetInt("big", -1), -1);
    EXPECT_EQ(prefs.GetInt("text", -1), -1);
    EXPECT_EQ(prefs.GetString("num", "d"), "12") << "SQLite renders a stored number as text";
}

// Another process holding the write lock, as a second connection that began a write.
class Locker {
public:
    // BEGIN EXCLUSIVE takes the lock at once, without waiting for a first write, and holds it
    // until COMMIT.
    explicit Locker(const std::string& path) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~Locker() { Release(); }
    // Clears db_ so that the destructor does nothing after an explicit release.
    void Release() {
        if (!db_) return;
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
};

// Adds each comparison as 0 or 1 and so counts the matching lines.
size_t LinesWith(const Log& log, const std::string& part) {
    size_t n = 0;
    for (const auto& line : log.Lines()) n += line.text.find(part) != std::string::npos;
    return n;
}

TEST_F(PrefsStoreTest, WritesToALockedFileAreQueuedReadBackAndWrittenLater) {
    PrefsStore prefs;
    ASSERT_TRUE(prefs.Open(path_, &log_));
    prefs.SetInt("volume", 1);
    prefs.SetString("name", "a");
    prefs.SetInt("gone", 5);

    // Taken after the first values are on disk, so the reads below must prefer the queued changes
    // to what the file still says.
    Locker locker(path_);
    prefs.SetInt("volume", 2);  // does not wait for the lock
    prefs.SetString("name", "b");
    prefs.DeleteKey("gone");
    prefs.SetInt("volume", 3);
    prefs.SetString("new", "n");
    // Five writes were made to volume, name, gone, volume and new. The second one to volume
    // replaces the first in the queue, leaving 4.
    EXPECT_EQ(prefs.QueuedWrites(), 4u) << "one per key: only the newest write to a key matters";
    EXPECT_EQ(prefs.GetInt("volume"), 3);
    EXPECT_EQ(prefs.GetString("volume", "d"), "d") << "still typed";
    EXPECT_EQ(prefs.GetString("name"), "b");
    // A queued delete has to hide the value that is still in the file.
    EXPECT_FALSE(prefs.HasKey("gone"));
    EXPECT_EQ(prefs.GetInt("gone", -1), -1);
    EXPECT_TRUE(prefs.HasKey("new"));
    for (int frame = 0; frame < 100; ++frame) prefs.SetInt("volume", frame);
    EXPECT_EQ(LinesWith(log_, "locked by another process"), 1u) << "one line, not one per write";

    locker.Release();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // past the pause between retries
    // This read comes before the count of queued writes because it is the call that triggers the
    // retry; nothing is written in the background. 99 is the last value of the loop.
    EXPECT_EQ(prefs.GetInt("volume"), 99);
    EXPECT_EQ(prefs.QueuedWrites(), 0u) << "a later call retried once the lock was free";
    EXPECT_EQ(LinesWith(log_, "free again"), 1u);

    PrefsStore other;
    ASSERT_TRUE(other.Open(path_, &log_));
    EXPECT_EQ(other.GetInt("volume"), 99);
    EXPECT_EQ(other.GetString("name"), "b");
    EXPECT_FALSE(other.HasKey("gone"));
    EXPECT_EQ(other.GetString("new"), "n");
}

TEST_F(PrefsStoreTest, AQueuedDeleteAllHidesEarlierValuesButNotLaterOnes) {
    PrefsStore prefs;
    ASSERT_TRUE(prefs.Open(path_, &log_));
    prefs.SetInt("a", 1);
    prefs.SetInt("b", 2);
    {
        Locker locker(path_);
        prefs.SetInt("c", 3);
        // Drops the queued "c" and hides "a" and "b" in the file, while the write to "b" after it
        // must still count. The order of the queue therefore matters.
        prefs.DeleteAll();
        prefs.SetInt("b", 20);
        EXPECT_FALSE(prefs.HasKey("a"));
        EXPECT_FALSE(prefs.HasKey("c"));
        EXPECT_EQ(prefs.GetInt("b"), 20);
    }
    prefs.Close();  // the lock is free: Close writes what is queued
    ASSERT_TRUE(prefs.Open(path_, &log_));
    EXPECT_FALSE(prefs.HasKey("a"));
    EXPECT_FALSE(prefs.HasKey("c"));
    EXPECT_EQ(prefs.GetInt("b"), 20);
}

TEST_F(PrefsStoreTest, ClosingWhileStillLockedSaysWhatIsNotKept) {
    PrefsStore prefs;
    ASSERT_TRUE(prefs.Open(path_, &log_));
    prefs.SetInt("volume", 1);
    Locker locker(path_);
    // Queued behind the lock and lost when Close cannot write it, so the reopened store reads the
    // earlier 1.
    prefs.SetInt("volume", 2);
    prefs.Close();
    EXPECT_EQ(LinesWith(log_, "still locked by another process; 1 setting change(s)"), 1u);
    // Releases by hand, since the store must open the file again while the locker is still in
    // scope.
    locker.Release();
    ASSERT_TRUE(prefs.Open(path_, &log_));
    EXPECT_EQ(prefs.GetInt("volume"), 1);
}

}  // namespace
}  // namespace kh
