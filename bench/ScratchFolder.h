// A benchmark's own folder under the system temp folder, removed with the object.
#pragma once
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace bench {

// "<temp>/kinhold-bench-<stem>-XXXXXX", made by mkdtemp so runs side by side never share one.
// Throws when it cannot be made: a benchmark must not write its files into a shared folder.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& stem) {
        std::error_code ec;
        const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
        if (ec) throw std::runtime_error("no temp folder: " + ec.message());
        std::string tmpl = (temp / ("kinhold-bench-" + stem + "-XXXXXX")).string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a scratch folder like " + tmpl);
        path_ = tmpl;
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
        if (ec) std::fprintf(stderr, "cannot remove %s: %s\n", path_.c_str(), ec.message().c_str());
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace bench
