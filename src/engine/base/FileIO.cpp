// POSIX implementation of the file helpers: every failure carries the call, the path and errno text.
#include "engine/base/FileIO.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <system_error>

namespace kh {

namespace {

std::string Failure(const char* call, const std::string& path, int err) {
    return std::string(call) + " " + path + ": " + std::generic_category().message(err);
}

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
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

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
    // O_NONBLOCK so that a FIFO at the path cannot hang us; it has no effect on regular files.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        error = Failure("open", path, errno);
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        error = Failure("stat", path, errno);
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        error = "read " + path + ": not a regular file";
        return std::nullopt;
    }
    auto tooLarge = [&] {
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
        if (static_cast<size_t>(got) > maxBytes - bytes.size()) return tooLarge();
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return bytes;
}

bool WriteFileAtomic(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
    std::string tempPath = path + ".tmp-XXXXXX";
    const int raw = ::mkstemp(tempPath.data());
    if (raw < 0) {
        error = Failure("create temp for", path, errno);
        return false;
    }
    ::fcntl(raw, F_SETFD, FD_CLOEXEC);
    Fd fd(raw);
    auto fail = [&](const char* call, const std::string& what, int err) {
        error = Failure(call, what, err);
        ::unlink(tempPath.c_str());
        return false;
    };
    if (!WriteAll(fd.get(), bytes)) return fail("write", tempPath, errno);
    // Raw write(2) has no user-space buffer to flush; fsync pushes the data to the device.
    if (::fsync(fd.get()) != 0) return fail("fsync", tempPath, errno);
    if (fd.Close() != 0) return fail("close", tempPath, errno);
    if (::rename(tempPath.c_str(), path.c_str()) != 0) return fail("rename over", path, errno);
    return SyncFolder(FolderOf(path), error);
}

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

bool FileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

bool RemoveFile(const std::string& path, std::string& error) {
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    error = Failure("remove", path, errno);
    return false;
}

std::string ResolveDataFolder(const std::string& flag) {
    if (!flag.empty()) return flag;
    auto under = [](std::string folder, const char* rest) {
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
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
        if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
            home = found->pw_dir;
    }
    if (home.empty()) return "";
    return under(home, "/.local/share/kinhold");
}

bool EnsureFolder(const std::string& path, std::string& error) {
    if (path.empty()) {
        error = "create folder: empty path";
        return false;
    }
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        if (path[i - 1] == '/') continue;  // doubled or trailing slash
        const std::string prefix = path.substr(0, i);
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
