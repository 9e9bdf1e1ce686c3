// Shared by the fuzz targets: a failed check aborts, which libFuzzer reports with the input.
#pragma once
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace fuzz {

inline void Check(bool ok) {
    if (!ok) std::abort();
}

// A content folder of this process's own under $TMPDIR, holding links to the shipped content's
// folders except `replaced`, which is an empty folder the target writes its input into.
inline std::string ScratchContent(std::string_view replaced) {
    namespace fs = std::filesystem;
    const char* tmp = std::getenv("TMPDIR");
    const fs::path root = fs::path(tmp && *tmp ? tmp : "/tmp") / ("kinhold-fuzz-content-" + std::to_string(getpid()));
    std::error_code ec;
    fs::remove_all(root, ec);
    fs::create_directories(root / std::string(replaced));
    for (const auto& entry : fs::directory_iterator(fs::path(KINHOLD_SOURCE_DIR) / "content"))
        if (entry.path().filename() != replaced)
            fs::create_directory_symlink(entry.path(), root / entry.path().filename());
    return root.string();
}

inline void WriteBytes(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    Check(static_cast<bool>(out));
}

}  // namespace fuzz
