// Reading content files (scenes, prefabs, levels) as text, refusing anything that is not a
// regular file of a bounded size before reading a byte.
#pragma once
#include <cstddef>
#include <string>

namespace kh {

// The whole file into `text`; false with `error` (a reason, without the path) when it cannot be
// opened, is not a regular file (a device, a FIFO, a folder), or is larger than `maxBytes`.
// Never blocks on a FIFO.
bool ReadContentText(const std::string& path, size_t maxBytes, std::string& text, std::string& error);

}  // namespace kh
