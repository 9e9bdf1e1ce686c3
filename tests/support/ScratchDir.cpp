// The tests' scratch folder: made unique by mkdtemp, removed with everything in it.
#include "support/ScratchDir.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace kh::test {

namespace fs = std::filesystem;

// Makes a uniquely named folder on construction, keeps its path in path_ and deletes the whole
// tree on destruction. The methods in between join their argument onto path_ first. Failing to
// make or write something throws, while cleanup only prints to stderr and Read returns an empty
// string.
ScratchDir::ScratchDir(const std::string& stem) {
    std::error_code ec;
    const fs::path temp = fs::temp_directory_path(ec);
    if (ec) throw std::runtime_error("no temp folder: " + ec.message());
    std::string tmpl = (temp / ("kinhold-" + stem + "-XXXXXX")).string();
    // mkdtemp replaces the six X's in place, so it needs a writable buffer.
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a scratch folder like " + tmpl);
    path_ = tmpl;
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    // The error_code overload doesn't report failure by throwing; an exception leaving a
    // destructor would end the test process.
    fs::remove_all(path_, ec);
    if (ec) std::fprintf(stderr, "cannot remove the scratch folder %s: %s\n", path_.c_str(), ec.message().c_str());
}

std::string ScratchDir::MakeDir(const std::string& relative) const {
    const std::string full = path(relative);
    std::error_code ec;
    fs::create_directories(full, ec);
    if (ec) throw std::runtime_error("cannot make " + full + ": " + ec.message());
    return full;
}

std::string ScratchDir::Write(const std::string& relative, const std::string& text) const {
    const std::string full = path(relative);
    std::error_code ec;
    fs::create_directories(fs::path(full).parent_path(), ec);
    if (ec) throw std::runtime_error("cannot make the folder of " + full + ": " + ec.message());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes buffered bytes, so a late write failure still shows in the check below.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + full);
    return full;
}

std::string ScratchDir::Read(const std::string& relative) const {
    std::ifstream in(path(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace kh::test
