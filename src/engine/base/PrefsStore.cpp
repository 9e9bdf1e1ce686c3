// SQLite-backed preferences with an in-memory fallback; no failure here ever stops the game.
#include "engine/base/PrefsStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>

#include "engine/base/Log.h"
#include "engine/base/WebStorage.h"

namespace kh {

namespace {

// kind: 0 = int, 1 = string. `value` has no declared type, so SQLite keeps each value exactly as
// bound (INTEGER or TEXT).
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind INTEGER NOT NULL CHECK (kind IN (0, 1)),"
    " value NOT NULL)";

// WAL with synchronous=NORMAL: every Set is its own autocommit transaction, written to the log
// without waiting for the disk, so a write costs the frame no flush. This cannot corrupt the
// file; a killed process loses nothing (the log is in the OS already), and a power cut can lose
// only the last commits before a checkpoint. That is acceptable for what is kept here (the menu's
// mode, the ads choice: both asked again at worst); anything that must survive a power cut
// belongs in the save file. Closing the last connection folds the log back in, so at rest the
// store is still a single file.
constexpr const char* kSetup = "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;";

constexpr const char* kSql[] = {
    "SELECT value FROM prefs WHERE key = ?1 AND kind = 0",
    "SELECT value FROM prefs WHERE key = ?1 AND kind = 1",
    "SELECT 1 FROM prefs WHERE key = ?1",
    "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, 0, ?2)",
    "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, 1, ?2)",
    "DELETE FROM prefs WHERE key = ?1",
    "DELETE FROM prefs",
};

// sqlite3_bind_text binds SQL NULL for a null pointer, which an empty string_view may carry.
void BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    sqlite3_bind_text64(stmt, index, text.data() ? text.data() : "", text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

// Resets a cached statement when the call using it ends, so no read stays open on the file.
class Using {
public:
    explicit Using(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~Using() {
        if (stmt_) {
            sqlite3_reset(stmt_);
            sqlite3_clear_bindings(stmt_);
        }
    }
    Using(const Using&) = delete;
    Using& operator=(const Using&) = delete;

private:
    sqlite3_stmt* stmt_;
};

// Another process holding the lock makes a write wait no longer than this: it is queued instead.
constexpr int kBusyWaitMs = 0;
// At Close, the last chance for queued writes, a short wait is worth it.
constexpr int kCloseWaitMs = 500;
constexpr auto kRetryInterval = std::chrono::milliseconds(250);

}  // namespace

PrefsStore::PrefsStore(Log* log) : log_(log) {}

PrefsStore::~PrefsStore() { Close(); }

void PrefsStore::Close() {
    if (db_ && !queued_.empty()) {
        sqlite3_busy_timeout(db_, kCloseWaitMs);
        RetryQueued(true);
        if (!queued_.empty())
            Report("the store is still locked by another process; " + std::to_string(queued_.size()) +
                   " setting change(s) of this run are not kept");
    }
    queued_.clear();
    for (sqlite3_stmt*& statement : statements_) {
        sqlite3_finalize(statement);
        statement = nullptr;
    }
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    persistent_ = false;
}

bool PrefsStore::OpenDatabase(const std::string& path, std::string& error) {
    Close();
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        error = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close_v2(db);
        return false;
    }
    db_ = db;
    sqlite3_busy_timeout(db_, kBusyWaitMs);
    // Opening is lazy: a file that is not a database only fails here, on first use.
    char* message = nullptr;
    if (sqlite3_exec(db_, kSetup, nullptr, nullptr, &message) != SQLITE_OK ||
        sqlite3_exec(db_, kSchema, nullptr, nullptr, &message) != SQLITE_OK) {
        error = message ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        Close();
        return false;
    }
    // Preparing everything up front also catches a prefs table of some other shape.
    for (int i = 0; i < kStatementCount; ++i) {
        if (sqlite3_prepare_v3(db_, kSql[i], -1, SQLITE_PREPARE_PERSISTENT, &statements_[i], nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(db_);
            Close();
            return false;
        }
    }
    return true;
}

bool PrefsStore::Open(const std::string& dbPath, Log* log) {
    if (log) log_ = log;
    std::string error = "no path given";
    if (!dbPath.empty() && OpenDatabase(dbPath, error)) {
        persistent_ = true;
        return true;
    }
    if (log_) log_->Error("prefs: cannot use " + dbPath + " (" + error + "); settings will not be kept after this run");
    std::string memoryError;
    if (!OpenDatabase(":memory:", memoryError)) Report("open in-memory store: " + memoryError);
    return false;
}

void PrefsStore::EnsureUsable() {
    if (db_) return;
    if (log_) log_->Error("prefs: used before Open; settings will not be kept after this run");
    std::string error;
    if (!OpenDatabase(":memory:", error)) Report("open in-memory store: " + error);
}

void PrefsStore::Report(std::string_view what) {
    if (log_) log_->Error("prefs: " + std::string(what));
}

sqlite3_stmt* PrefsStore::Prepared(Statement which) {
    EnsureUsable();
    return db_ ? statements_[which] : nullptr;
}

PrefsStore::Outcome PrefsStore::Apply(Statement op, std::string_view key, int value, std::string_view text) {
    sqlite3_stmt* stmt = statements_[op];
    Using use(stmt);
    if (op != kDeleteAll) BindText(stmt, 1, key);
    if (op == kSetInt) sqlite3_bind_int64(stmt, 2, value);
    if (op == kSetString) BindText(stmt, 2, text);
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) {
        PersistDataFolder();
        return Outcome::Done;
    }
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) return Outcome::Busy;
    const std::string what = op == kDeleteAll ? std::string("delete all")
                             : op == kDelete  ? "delete " + std::string(key)
                                              : "write " + std::string(key);
    Report(what + " failed: " + sqlite3_errmsg(db_));
    return Outcome::Failed;
}

void PrefsStore::Submit(Statement op, std::string_view key, int value, std::string_view text) {
    if (!Prepared(op)) return;
    if (queued_.empty()) {
        if (Apply(op, key, value, text) != Outcome::Busy) return;
        Report("the store is locked by another process; changes are kept and written once it is free");
        lastRetry_ = std::chrono::steady_clock::now();
    } else if (op == kDeleteAll) {
        queued_.clear();  // nothing queued before it can matter any more
    } else {
        // Only the newest write to a key matters; keeping one per key bounds the queue.
        std::erase_if(queued_, [&](const Write& w) { return w.op != kDeleteAll && w.key == key; });
    }
    queued_.push_back({op, std::string(key), value, std::string(text)});
    RetryQueued(false);
}

void PrefsStore::RetryQueued(bool now) {
    if (queued_.empty() || !db_) return;
    const auto time = std::chrono::steady_clock::now();
    if (!now && time - lastRetry_ < kRetryInterval) return;
    lastRetry_ = time;
    size_t done = 0;
    while (done < queued_.size()) {
        const Write& w = queued_[done];
        if (Apply(w.op, w.key, w.value, w.text) == Outcome::Busy) break;
        ++done;
    }
    queued_.erase(queued_.begin(), queued_.begin() + static_cast<std::ptrdiff_t>(done));
    if (done > 0 && queued_.empty() && log_)
        log_->Info("prefs: the store is free again; the queued changes are written");
}

const PrefsStore::Write* PrefsStore::QueuedFor(std::string_view key) const {
    for (auto it = queued_.rbegin(); it != queued_.rend(); ++it)
        if (it->op == kDeleteAll || it->key == key) return &*it;
    return nullptr;
}

int PrefsStore::GetInt(std::string_view key, int defaultValue) {
    RetryQueued(false);
    if (const Write* queued = QueuedFor(key)) return queued->op == kSetInt ? queued->value : defaultValue;
    sqlite3_stmt* stmt = Prepared(kGetInt);
    if (!stmt) return defaultValue;
    Using use(stmt);
    BindText(stmt, 1, key);
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) return defaultValue;
    if (rc != SQLITE_ROW) {
        Report("read " + std::string(key) + " failed: " + sqlite3_errmsg(db_));
        return defaultValue;
    }
    // Only a file edited by hand can hold something else here.
    if (sqlite3_column_type(stmt, 0) != SQLITE_INTEGER) return defaultValue;
    const sqlite3_int64 stored = sqlite3_column_int64(stmt, 0);
    if (stored < INT_MIN || stored > INT_MAX) return defaultValue;
    return static_cast<int>(stored);
}

std::string PrefsStore::GetString(std::string_view key, const std::string& defaultValue) {
    RetryQueued(false);
    if (const Write* queued = QueuedFor(key)) return queued->op == kSetString ? queued->text : defaultValue;
    sqlite3_stmt* stmt = Prepared(kGetString);
    if (!stmt) return defaultValue;
    Using use(stmt);
    BindText(stmt, 1, key);
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) return defaultValue;
    if (rc != SQLITE_ROW) {
        Report("read " + std::string(key) + " failed: " + sqlite3_errmsg(db_));
        return defaultValue;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    const int size = sqlite3_column_bytes(stmt, 0);
    if (!text) return sqlite3_errcode(db_) == SQLITE_NOMEM ? defaultValue : std::string();
    return std::string(text, static_cast<size_t>(size));
}

bool PrefsStore::HasKey(std::string_view key) {
    RetryQueued(false);
    if (const Write* queued = QueuedFor(key)) return queued->op == kSetInt || queued->op == kSetString;
    sqlite3_stmt* stmt = Prepared(kHas);
    if (!stmt) return false;
    Using use(stmt);
    BindText(stmt, 1, key);
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        Report("look up " + std::string(key) + " failed: " + sqlite3_errmsg(db_));
    return rc == SQLITE_ROW;
}

void PrefsStore::SetInt(std::string_view key, int value) { Submit(kSetInt, key, value, {}); }

void PrefsStore::SetString(std::string_view key, std::string_view value) { Submit(kSetString, key, 0, value); }

void PrefsStore::DeleteKey(std::string_view key) { Submit(kDelete, key, 0, {}); }

void PrefsStore::DeleteAll() { Submit(kDeleteAll, {}, 0, {}); }

}  // namespace kh
