// The writer thread: sync, rename, sync folder, for one queued temp file at a time.
#include "engine/base/DeferredFileWriter.h"

#include <utility>

#include "engine/base/WebStorage.h"

namespace kh {

DeferredFileWriter::~DeferredFileWriter() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    work_.notify_one();
    if (thread_.joinable()) thread_.join();
}

bool DeferredFileWriter::Write(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
    TempFile temp;
    if (!WriteTempFile(path, bytes, temp, error)) return false;
#ifdef __EMSCRIPTEN__
    // A page has no threads to commit on, and its file system is memory: commit now, then keep it.
    if (!CommitTempFile(temp, path, error)) return false;
    PersistDataFolder();
    return true;
#endif
    {
        std::unique_lock lock(mutex_);
        progress_.wait(lock, [&] { return jobs_.size() < kMaxWaiting; });
        jobs_.push_back({path, std::move(temp)});
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    work_.notify_one();
    return true;
}

std::optional<std::vector<uint8_t>> DeferredFileWriter::Read(const std::string& path, size_t maxBytes,
                                                             std::string& error, ReadProblem& problem) {
    std::string pending;
    {
        std::lock_guard lock(mutex_);
        for (auto it = jobs_.rbegin(); it != jobs_.rend(); ++it)
            if (it->target == path) {
                pending = it->temp.path;
                break;
            }
    }
    if (!pending.empty()) {
        auto bytes = ReadFileBytes(pending, maxBytes, error, problem);
        // Missing: committed (or failed) meanwhile, so the file itself is at least as new.
        if (bytes || problem != ReadProblem::Missing) return bytes;
    }
    return ReadFileBytes(path, maxBytes, error, problem);
}

bool DeferredFileWriter::HasPending(const std::string& path) {
    std::lock_guard lock(mutex_);
    for (const Job& job : jobs_)
        if (job.target == path) return true;
    return false;
}

void DeferredFileWriter::Flush() {
    std::unique_lock lock(mutex_);
    progress_.wait(lock, [&] { return jobs_.empty(); });
}

std::vector<std::string> DeferredFileWriter::TakeFailures() {
    std::lock_guard lock(mutex_);
    return std::exchange(failures_, {});
}

void DeferredFileWriter::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        work_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // stopping, and nothing left to commit
        // A newer complete write for the same target is already on disk: this one is overtaken.
        if (jobs_.size() > 1 && jobs_[1].target == jobs_[0].target) {
            Job overtaken = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            DiscardTempFile(overtaken.temp);
            lock.lock();
            progress_.notify_all();
            continue;
        }
        TempFile temp = jobs_.front().temp;
        const std::string target = jobs_.front().target;
        lock.unlock();
        std::string error;
        const bool ok = CommitTempFile(temp, target, error);
        lock.lock();
        if (!ok) failures_.push_back(error);
        jobs_.pop_front();
        progress_.notify_all();
    }
}

}  // namespace kh
