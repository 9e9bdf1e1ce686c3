// A fresh folder of the test's own under the system temp folder, removed with the object.
#pragma once
#include <string>

namespace kh::test {

// The folder is "<temp>/kinhold-<stem>-XXXXXX", made by mkdtemp, so tests running in parallel never
// share one. Making it, or writing a file in it, throws std::runtime_error naming the path.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& stem);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    // `relative` under the folder, whether or not it exists.
    std::string path(const std::string& relative) const { return path_ + "/" + relative; }

    // Makes the folder `relative` and its parents; returns its path.
    std::string MakeDir(const std::string& relative) const;
    // Writes `text` to the file `relative`, making its parents, and returns its path.
    std::string Write(const std::string& relative, const std::string& text) const;
    // The file's bytes; empty when it cannot be read.
    std::string Read(const std::string& relative) const;

private:
    std::string path_;
};

}  // namespace kh::test
