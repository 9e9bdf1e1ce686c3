// Bounded, non-blocking reads of content files.
#include "engine/base/ContentFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace kh {

namespace {

class OpenFile {
public:
    explicit OpenFile(int fd) : fd_(fd) {}
    ~OpenFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

bool ReadContentText(const std::string& path, size_t maxBytes, std::string& text, std::string& error) {
    // O_NONBLOCK: opening a FIFO with no writer must not wait for one.
    const OpenFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0) {
        error = std::string("cannot open: ") + std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        error = std::string("cannot stat: ") + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? "is a folder, not a file" : "not a regular file";
        return false;
    }
    const auto tooLarge = [&] {
        error = "larger than " + std::to_string(maxBytes >> 20) + " MiB";
        return false;
    };
    if (static_cast<uintmax_t>(info.st_size) > maxBytes) return tooLarge();
    // The size is a hint: the file may grow while it is read, so the limit holds on what is read.
    text.clear();
    text.resize(static_cast<size_t>(info.st_size) + 1);
    size_t used = 0;
    for (;;) {
        if (used == text.size()) {
            if (text.size() > maxBytes) return tooLarge();
            text.resize(std::min(maxBytes + 1, text.size() * 2 + 4096));
        }
        const ssize_t got = ::read(file.get(), text.data() + used, text.size() - used);
        if (got < 0) {
            if (errno == EINTR) continue;
            error = std::string("cannot read: ") + std::strerror(errno);
            return false;
        }
        if (got == 0) break;
        used += static_cast<size_t>(got);
    }
    if (used > maxBytes) return tooLarge();
    text.resize(used);
    return true;
}

}  // namespace kh
