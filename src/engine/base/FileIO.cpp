// POSIX implementation of the file helpers: every failure carries the call, the path and errno text.
#include "engine/base/FileIO.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <system_error>

namespace kh {

namespace {

// Reads, replaces and recovers whole files through raw POSIX calls. A replacement has two halves:
// WriteTempFile puts the bytes in a uniquely named temp beside the target, then CommitTempFile
// syncs it and renames it over the target, so a reader sees the old bytes or the new ones but no
// mixture. RecoverInterruptedWrites recognises leftover temps by that naming, adopts the newest
// complete one and first moves a broken target aside. The temp naming and its parser must
// therefore change together.
std::string Failure(const char* call, const std::string& path, int err) {
    return std::string(call) + " " + path + ": " + std::generic_category().message(err);
}

// Sole owner of one descriptor, with negative meaning none. Copying is deleted because two owners
// would close the same number twice.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now so that the result can be checked; close errors can mean lost writes.
    int Close() {
        const int result = ::close(fd_);
        // Cleared even when close failed, so the destructor does not close the number again after
        // another thread may have been given it.
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

// Gives a path that can be opened even without a slash: "a/b.sav" gives "a", "b.sav" gives "." and
// "/b.sav" gives "/".
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Makes a rename or link in `folder` durable. Some file systems cannot sync a folder (EINVAL);
// there is nothing more to do on those.
bool SyncFolder(const std::string& folder, std::string& error) {
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) {
        error = Failure("open folder", folder, errno);
        return false;
    }
    if (::fsync(dir.get()) != 0 && errno != EINVAL && errno != EROFS) {
        error = Failure("fsync folder", folder, errno);
        return false;
    }
    return true;
}

// write() may take only part of the bytes, so the loop resumes at the first unwritten one. On
// false, errno still holds the reason for the caller; an empty span succeeds without a call.
bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path, size_t maxBytes, std::string& error) {
    ReadProblem ignored;
    return ReadFileBytes(path, maxBytes, error, ignored);
}

std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path, size_t maxBytes, std::string& error,
                                                  ReadProblem& problem) {
    // Set first so that the error returns below need not name a problem; only a missing file, the
    // size limit and success change it.
    problem = ReadProblem::CannotRead;
    // O_NONBLOCK so that a FIFO at the path cannot hang us; it has no effect on regular files.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        if (errno == ENOENT) problem = ReadProblem::Missing;
        error = Failure("open", path, errno);
        return std::nullopt;
    }
    struct stat info {};
    // Checks the opened descriptor, not the path, so the answer holds for the very file read below
    // even if the path is replaced meanwhile.
    if (::fstat(fd.get(), &info) != 0) {
        error = Failure("stat", path, errno);
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        error = "read " + path + ": not a regular file";
        return std::nullopt;
    }
    auto tooLarge = [&] {
        problem = ReadProblem::TooLarge;
        error = "read " + path + ": larger than " + std::to_string(maxBytes) + " bytes";
        return std::nullopt;
    };
    if (static_cast<uintmax_t>(info.st_size) > maxBytes) return tooLarge();

    // The size is a hint only: the file may change while we read, so the limit is enforced on
    // what is actually read.
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(info.st_size));
    uint8_t chunk[16 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            error = Failure("read", path, errno);
            return std::nullopt;
        }
        if (got == 0) break;
        // The subtraction cannot wrap, because this test keeps bytes.size() at or below maxBytes.
        // With a limit of 100 and 90 bytes held, a read of 20 exceeds the remaining 10 and is
        // refused before it is stored.
        if (static_cast<size_t>(got) > maxBytes - bytes.size()) return tooLarge();
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    problem = ReadProblem::None;
    return bytes;
}

bool WriteTempFile(const std::string& path, std::span<const uint8_t> bytes, TempFile& temp, std::string& error) {
    // Counts for the whole process and is atomic, so threads get different numbers. It starts
    // again with each run, which is why recovery uses it only to break ties in modification time.
    static std::atomic<uint64_t> sequence{0};
    char number[24];
    // Zero padding to ten digits is what TempSequence expects; the first write gets 0000000001.
    std::snprintf(number, sizeof number, "%010llu", static_cast<unsigned long long>(++sequence));
    // Staying in the target's folder keeps the later rename within one file system, where it can
    // replace the target in one step. mkstemp overwrites the six X characters in place.
    std::string tempPath = path + ".tmp-" + number + "-XXXXXX";
    const int raw = ::mkstemp(tempPath.data());
    if (raw < 0) {
        error = Failure("create temp for", path, errno);
        return false;
    }
    ::fcntl(raw, F_SETFD, FD_CLOEXEC);
    if (!WriteAll(raw, bytes)) {
        error = Failure("write", tempPath, errno);
        ::close(raw);
        ::unlink(tempPath.c_str());
        return false;
    }
    // From here the caller owns both the descriptor and the file on disk, and must hand them to
    // CommitTempFile or DiscardTempFile.
    temp.path = std::move(tempPath);
    temp.fd = raw;
    return true;
}

// Resets both fields, so a second call on the same object does nothing.
void DiscardTempFile(TempFile& temp) {
    if (temp.fd >= 0) ::close(temp.fd);
    temp.fd = -1;
    if (!temp.path.empty()) ::unlink(temp.path.c_str());
    temp.path.clear();
}

// Takes over the descriptor whatever the outcome. The data is synced before the rename, since
// otherwise a power cut could leave the new name pointing at incomplete contents. A failure up to
// the rename deletes the temp and leaves the target alone; a failure of the folder sync comes
// after the target was replaced.
bool CommitTempFile(TempFile& temp, const std::string& path, std::string& error) {
    Fd fd(temp.fd);
    temp.fd = -1;
    auto fail = [&](const char* call, const std::string& what, int err) {
        error = Failure(call, what, err);
        ::unlink(temp.path.c_str());
        return false;
    };
    // Raw write(2) has no user-space buffer to flush; fsync pushes the data to the device.
    if (::fsync(fd.get()) != 0) return fail("fsync", temp.path, errno);
    if (fd.Close() != 0) return fail("close", temp.path, errno);
    if (::rename(temp.path.c_str(), path.c_str()) != 0) return fail("rename over", path, errno);
    return SyncFolder(FolderOf(path), error);
}

bool WriteFileAtomic(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
    TempFile temp;
    return WriteTempFile(path, bytes, temp, error) && CommitTempFile(temp, path, error);
}

namespace {

// The sequence of a temp file of `base` (the target's file name), or nullopt when `name` is not
// one. Both "<base>.tmp-XXXXXX" (older builds, sequence 0) and "<base>.tmp-<10 digits>-XXXXXX".
std::optional<uint64_t> TempSequence(const std::string& name, const std::string& base) {
    const std::string prefix = base + ".tmp-";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    const std::string rest = name.substr(prefix.size());
    auto isUnique = [](const std::string& s) {
        // The unsigned char parameter matters: isalnum is undefined for negative values, which a
        // plain char can hold for non-ASCII names.
        return s.size() == 6 && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalnum(c); });
    };
    if (isUnique(rest)) return 0;
    // 17 is ten digits, a dash and six unique characters. For "0000000042-Ab3dE9" the dash is at
    // index 10, the unique part starts at 11, and the loop below yields 42.
    if (rest.size() != 17 || rest[10] != '-' || !isUnique(rest.substr(11))) return std::nullopt;
    uint64_t value = 0;
    for (int i = 0; i < 10; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(rest[i]))) return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(rest[i] - '0');
    }
    return value;
}

bool Older(const timespec& a, const timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}

}  // namespace

// Collects the temps, sorts them newest first, judges the target, then picks the first temp that
// `complete` accepts. Nothing on disk changes until that choice is made, and a target that cannot
// be read ends the work with every temp kept.
RecoveredWrites RecoverInterruptedWrites(const std::string& path, size_t maxBytes,
                                         const std::function<bool(std::span<const uint8_t>)>& complete) {
    RecoveredWrites result;
    const std::string folder = FolderOf(path);
    const size_t slash = path.find_last_of('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);

    struct Candidate {
        std::string path;
        timespec modified;
        uint64_t sequence;
    };
    std::vector<Candidate> temps;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        // A folder that does not exist holds no interrupted writes, so it is not an error.
        if (errno != ENOENT) result.errors.push_back(Failure("list folder", folder, errno));
        return result;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const auto sequence = TempSequence(entry->d_name, base);
        if (!sequence) continue;
        const std::string tempPath = folder + "/" + entry->d_name;
        struct stat info {};
        // lstat does not follow symbolic links, so a link with a matching name is skipped, as is
        // an entry that has vanished since the listing.
        if (::lstat(tempPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        temps.push_back({tempPath, info.st_mtim, *sequence});
    }
    ::closedir(dir);
    if (temps.empty()) return result;
    std::sort(temps.begin(), temps.end(), [](const Candidate& a, const Candidate& b) {
        // Modification time decides first and the sequence only between equal times: of two temps
        // with the same time and sequences 7 and 8, 8 sorts first.
        if (Older(a.modified, b.modified)) return false;
        if (Older(b.modified, a.modified)) return true;
        return a.sequence > b.sequence;  // newest first
    });

    std::string error;
    ReadProblem problem;
    struct stat current {};
    const bool exists = ::stat(path.c_str(), &current) == 0;
    bool broken = false;
    if (exists) {
        const auto bytes = ReadFileBytes(path, maxBytes, error, problem);
        // An oversized target counts as broken and may be replaced. Other read errors say nothing
        // about its contents, so nothing is touched.
        if (!bytes && problem != ReadProblem::TooLarge) {
            result.errors.push_back("temp files left as they are, as the file cannot be read: " + error);
            return result;
        }
        broken = !bytes || !complete(*bytes);
    }

    // temps.size() stands for no usable temp, and the later steps test for it.
    size_t newest = temps.size();
    for (size_t i = 0; i < temps.size(); ++i) {
        // A temp older than the file is a write that was overtaken by a later, completed one.
        if (exists && !broken && Older(temps[i].modified, current.st_mtim)) break;
        const auto bytes = ReadFileBytes(temps[i].path, maxBytes, error);
        if (bytes && complete(*bytes)) {
            newest = i;
            break;
        }
    }
    if (newest < temps.size() && exists && broken) {
        // Renaming over the broken target would destroy its bytes, so they get another name first.
        // If that fails, the temps stay for a later attempt.
        result.movedAside = MoveAside(path, error);
        if (result.movedAside.empty()) {
            result.errors.push_back("temp files left as they are: " + error);
            return result;
        }
    }
    // The others go first: were we killed before the rename, the next start finds only the newest.
    for (size_t i = 0; i < temps.size(); ++i) {
        // When no temp was chosen this skips nothing, and all of them are removed.
        if (i == newest) continue;
        if (::unlink(temps[i].path.c_str()) == 0) ++result.removed;
        else if (errno != ENOENT) result.errors.push_back(Failure("remove", temps[i].path, errno));
    }
    if (newest < temps.size()) {
        if (::rename(temps[newest].path.c_str(), path.c_str()) != 0) {
            result.errors.push_back("the newest temp file is left as it is: " +
                                    Failure("rename", temps[newest].path, errno));
            return result;
        }
        // Set before the folder sync, so a sync error is reported alongside the adoption and does
        // not hide it.
        result.adopted = temps[newest].path;
        if (!SyncFolder(folder, error)) result.errors.push_back(error);
    }
    return result;
}

// Returns the new name, or an empty string with `error` set. Names are tried in turn: the stamped
// base, then base-2, base-3 and so on up to base-1000.
std::string MoveAside(const std::string& path, std::string& error) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        error = Failure("move aside", path, errno);
        return "";
    }
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    char stamp[32] = "00000000-000000";
    if (::gmtime_r(&now, &utc)) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    const std::string base = path + ".bad-" + stamp;

    constexpr int kMaxTries = 1000;
    for (int attempt = 1; attempt <= kMaxTries; ++attempt) {
        const std::string candidate = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        // link() fails rather than replace an existing name, so two movers cannot collide;
        // where hard links are not supported, fall back to check-then-rename.
        if (::link(path.c_str(), candidate.c_str()) == 0) {
            if (::unlink(path.c_str()) != 0) {
                // Saved because the unlink that undoes the link can overwrite errno.
                const int err = errno;
                ::unlink(candidate.c_str());
                error = Failure("remove", path, err);
                return "";
            }
        } else if (errno == EEXIST) {
            continue;
        } else if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOTSUP || errno == EMLINK || errno == ENOSYS) {
            struct stat taken {};
            if (::lstat(candidate.c_str(), &taken) == 0) continue;
            if (::rename(path.c_str(), candidate.c_str()) != 0) {
                error = Failure("rename", path, errno);
                return "";
            }
        } else {
            error = Failure("link", candidate, errno);
            return "";
        }
        std::string ignored;
        SyncFolder(FolderOf(path), ignored);  // best effort: the bytes are kept either way
        return candidate;
    }
    error = "move aside " + path + ": no free name after " + std::to_string(kMaxTries) + " tries";
    return "";
}

// Follows symbolic links and accepts folders too; any failure of stat, not only a missing file,
// gives false.
bool FileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

bool RemoveFile(const std::string& path, std::string& error) {
    // A file that is already gone counts as removed, so repeating the call is harmless.
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    error = Failure("remove", path, errno);
    return false;
}

// The first source that answers wins: the flag unchanged, XDG_DATA_HOME, HOME, then the user's
// password entry. Empty means none did, and callers must check for it.
std::string ResolveDataFolder(const std::string& flag) {
    if (!flag.empty()) return flag;
    auto under = [](std::string folder, const char* rest) {
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        // Without this, a root folder would give a path starting with two slashes.
        if (folder == "/") folder.clear();
        return folder + rest;
    };
    // A relative XDG_DATA_HOME is invalid and ignored, as the XDG rules say.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return under(xdg, "/kinhold");
    std::string home;
    if (const char* homeVariable = std::getenv("HOME"); homeVariable && homeVariable[0] != '\0') {
        home = homeVariable;
    } else {
        passwd entry{};
        passwd* found = nullptr;
        char buffer[4096];
        // getpwuid_r can return 0 with `found` null when the user has no entry. The strings live
        // in `buffer`, so the folder is copied into `home` before that goes out of scope.
        if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
            home = found->pw_dir;
    }
    if (home.empty()) return "";
    return under(home, "/.local/share/kinhold");
}

// Creates each missing parent in turn. For "/a//b/" it makes "/a" and then "/a//b", skipping the
// doubled and trailing slashes; starting at 1 avoids an empty prefix for the leading slash.
bool EnsureFolder(const std::string& path, std::string& error) {
    if (path.empty()) {
        error = "create folder: empty path";
        return false;
    }
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        if (path[i - 1] == '/') continue;  // doubled or trailing slash
        const std::string prefix = path.substr(0, i);
        // EEXIST also comes back when a plain file has the name, which is why the finished path is
        // checked for being a folder after the loop.
        if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) {
            error = Failure("create folder", prefix, errno);
            return false;
        }
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        error = Failure("create folder", path, errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        error = "create folder " + path + ": exists and is not a folder";
        return false;
    }
    return true;
}

}  // namespace kh
