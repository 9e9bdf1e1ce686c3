// Crash-safe file replacement that keeps the disk flushes off the caller's thread.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/FileIO.h"

namespace kh {

// Write() puts the complete new bytes in a temp file beside the target before it returns; a
// thread of its own then syncs that file, renames it over the target and syncs the folder, one
// write at a time in the order they were made. Until then Read() returns the pending bytes, and
// after a kill RecoverInterruptedWrites() finds them, so a write that returned is never lost to
// a killed process. Of several writes waiting for the same target only the newest is committed.
// Use from one thread; the commits run on the writer's own.
class DeferredFileWriter {
public:
    DeferredFileWriter() = default;
    // Waits for every pending write.
    ~DeferredFileWriter();
    DeferredFileWriter(const DeferredFileWriter&) = delete;
    DeferredFileWriter& operator=(const DeferredFileWriter&) = delete;

    // False with a reason when the temp file could not be written; the target is then untouched.
    bool Write(const std::string& path, std::span<const uint8_t> bytes, std::string& error);
    // The newest bytes for `path`: those of its newest pending write, else the file's own.
    std::optional<std::vector<uint8_t>> Read(const std::string& path, size_t maxBytes, std::string& error,
                                             ReadProblem& problem);
    bool HasPending(const std::string& path);
    // Blocks until every write made so far is committed or has failed.
    void Flush();
    // Reasons of the commits that failed since the last call, oldest first.
    std::vector<std::string> TakeFailures();

private:
    struct Job {
        std::string target;
        TempFile temp;
    };
    void Run();

    // More waiting writes than this make Write() wait: each holds an open file.
    static constexpr size_t kMaxWaiting = 32;

    std::mutex mutex_;
    std::condition_variable work_;      // to the writer: a job or stop
    std::condition_variable progress_;  // to callers: a job finished
    std::deque<Job> jobs_;              // the writer commits the front one, then pops it
    bool stop_ = false;
    std::vector<std::string> failures_;
    std::thread thread_;
};

}  // namespace kh
