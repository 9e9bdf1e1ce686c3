// Player preferences: small named int and string values kept in a SQLite file.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kh {

class Log;

// Each key holds one int or one string; reading it as the other type gives the default, and
// setting it as the other type replaces it. Not thread-safe: use from the game thread.
// A write never waits for another process that holds the file's lock: it is queued, reads see it
// at once, and it is retried in order on later calls and at Close.
class PrefsStore {
public:
    // `log` receives errors if the store is used before Open.
    explicit PrefsStore(Log* log = nullptr);
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // False when the file cannot be opened or is not a usable store; the store then keeps
    // working in memory for this run, and the failure is logged once.
    bool Open(const std::string& dbPath, Log* log);
    void Close();
    // True while backed by a file rather than the in-memory fallback.
    bool IsPersistent() const { return persistent_; }

    int GetInt(std::string_view key, int defaultValue = 0);
    void SetInt(std::string_view key, int value);
    std::string GetString(std::string_view key, const std::string& defaultValue = "");
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key);
    void DeleteKey(std::string_view key);
    void DeleteAll();
    // Writes still waiting for the file's lock.
    size_t QueuedWrites() const { return queued_.size(); }

private:
    enum Statement { kGetInt, kGetString, kHas, kSetInt, kSetString, kDelete, kDeleteAll, kStatementCount };

    struct Write {
        Statement op;  // kSetInt, kSetString, kDelete or kDeleteAll
        std::string key;
        int value = 0;
        std::string text;
    };
    enum class Outcome { Done, Busy, Failed };

    bool OpenDatabase(const std::string& path, std::string& error);
    void EnsureUsable();
    sqlite3_stmt* Prepared(Statement which);
    // Runs a write now, or queues it behind the writes already waiting.
    void Submit(Statement op, std::string_view key, int value, std::string_view text);
    Outcome Apply(Statement op, std::string_view key, int value, std::string_view text);  // logs failure
    // Tries the queued writes in order, unless `now` is false and that was tried moments ago.
    void RetryQueued(bool now);
    // The newest queued write that decides `key` (one to it, or a DeleteAll), or null.
    const Write* QueuedFor(std::string_view key) const;
    void Report(std::string_view what);

    Log* log_ = nullptr;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* statements_[kStatementCount] = {};
    bool persistent_ = false;
    std::vector<Write> queued_;
    std::chrono::steady_clock::time_point lastRetry_{};
};

}  // namespace kh
