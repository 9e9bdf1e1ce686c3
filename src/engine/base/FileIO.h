// File access for saves and settings: bounded reads, crash-safe replace-writes, data folder.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kh {

// Whole file, or nullopt with a reason (including errno text) when it is missing, not a regular
// file, unreadable, or larger than maxBytes.
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path, size_t maxBytes, std::string& error);

// Why a read failed. Only TooLarge says something about the bytes; the others are about the
// path (missing, a folder, permission, I/O error) and leave the file's content unknown.
enum class ReadProblem { None, Missing, CannotRead, TooLarge };
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path, size_t maxBytes, std::string& error,
                                                  ReadProblem& problem);

// A temp file beside its target, completely written but not yet synced or renamed.
struct TempFile {
    std::string path;
    int fd = -1;
};

// Creates "<path>.tmp-<sequence>-XXXXXX" and writes all of `bytes` to it. The sequence grows
// with every call in this process, so temps of one run sort in the order they were written.
// On failure nothing is left behind.
bool WriteTempFile(const std::string& path, std::span<const uint8_t> bytes, TempFile& temp, std::string& error);

// Syncs and closes `temp`, renames it over `path` and syncs the folder. A failure before the
// rename removes the temp and leaves `path` untouched.
bool CommitTempFile(TempFile& temp, const std::string& path, std::string& error);

// Closes and removes a temp file that is no longer wanted.
void DiscardTempFile(TempFile& temp);

// Replaces `path` so that after a crash or power cut it holds either the old or the new bytes:
// writes a temp file in the same folder, syncs it, renames it over `path`, then syncs the folder.
// On a failure before the rename the old file is untouched and the temp file removed. A failure
// to sync the folder after the rename is still reported, as the new file may not be durable.
bool WriteFileAtomic(const std::string& path, std::span<const uint8_t> bytes, std::string& error);

// Renames `path` to `path + ".bad-<UTC yyyymmdd-HHMMSS>"`, adding "-2", "-3", ... when that name
// is taken; never replaces or deletes anything. Returns the new path, or "" with a reason.
// What start-up recovery did with the temp files that killed writes left beside a file.
struct RecoveredWrites {
    std::string adopted;     // the temp that became the file, "" when none did
    std::string movedAside;  // where a broken file that a temp replaced was kept
    size_t removed = 0;      // temps removed
    std::vector<std::string> errors;
};

// Run before `path` is first read in a run, and never while writes to it are pending. Looks
// at the temp files WriteTempFile makes for `path` (exact name pattern, regular files only).
// The newest one that `complete` accepts and that is not older than `path` itself (by
// modification time, then by sequence) replaces `path`, as the write that a kill interrupted
// would have; a broken `path` is moved aside first. Every other temp is removed, before that
// rename. Nothing is touched when `path` exists but cannot be read, and a temp that cannot be
// renamed stays for the next start.
RecoveredWrites RecoverInterruptedWrites(const std::string& path, size_t maxBytes,
                                         const std::function<bool(std::span<const uint8_t>)>& complete);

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
