// File access for saves and settings: bounded reads, crash-safe replace-writes, data folder.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kh {

// Whole file, or nullopt with a reason (including errno text) when it is missing, not a regular
// file, unreadable, or larger than maxBytes.
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path, size_t maxBytes, std::string& error);

// Replaces `path` so that after a crash or power cut it holds either the old or the new bytes:
// writes a temp file in the same folder, syncs it, renames it over `path`, then syncs the folder.
// On a failure before the rename the old file is untouched and the temp file removed. A failure
// to sync the folder after the rename is still reported, as the new file may not be durable.
bool WriteFileAtomic(const std::string& path, std::span<const uint8_t> bytes, std::string& error);

// Renames `path` to `path + ".bad-<UTC yyyymmdd-HHMMSS>"`, adding "-2", "-3", ... when that name
// is taken; never replaces or deletes anything. Returns the new path, or "" with a reason.
std::string MoveAside(const std::string& path, std::string& error);

bool FileExists(const std::string& path);

// True also when there was nothing to remove.
bool RemoveFile(const std::string& path, std::string& error);

// `flag` when non-empty; else $XDG_DATA_HOME/kinhold when that is set and absolute; else
// $HOME/.local/share/kinhold (home from the user database when HOME is unset). "" only when
// no home folder can be found.
std::string ResolveDataFolder(const std::string& flag);

// mkdir -p. True when the folder exists afterwards.
bool EnsureFolder(const std::string& path, std::string& error);

}  // namespace kh
