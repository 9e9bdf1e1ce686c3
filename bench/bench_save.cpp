// A save-plus-load round trip of the game record beside a raw write and read of the same bytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <sqlite3.h>
#include "ScratchFolder.h"

#include "engine/base/FileIO.h"
#include "engine/base/PrefsStore.h"
#include "engine/scene/Engine.h"
#include "game/core/GameData.h"
#include "game/core/SaveLoadData.h"

namespace {

// One folder for the whole run, made on first use; it outlives the engine made after it.
const std::string& TempFolder() {
    static const bench::ScratchFolder folder("save");
    return folder.path();
}

kh::Engine& TheEngine() {
    static kh::Engine engine([] {
        kh::Engine::Options o;
        o.dataFolder = TempFolder();
        return o;
    }());
    return engine;
}

void BM_SaveAndLoadRecord(benchmark::State& state) {
    kh::Engine& e = TheEngine();
    kh::GameData data;
    data.m_PlayerData->PlayerCoins = 1234;
    for (auto _ : state) {
        kh::SaveLoadData::SaveData(e, data);
        auto back = kh::SaveLoadData::LoadData(e);
        benchmark::DoNotOptimize(back);
    }
    state.SetLabel(std::to_string(kh::EncodeGameData(data).size()) + " bytes");
}

void RawRoundTrip(benchmark::State& state, bool sync) {
    kh::GameData data;
    const std::vector<uint8_t> bytes = kh::EncodeGameData(data);
    const std::string path = TempFolder() + "/raw.bin";
    std::vector<uint8_t> in(bytes.size());
    for (auto _ : state) {
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (::write(fd, bytes.data(), bytes.size()) < 0) state.SkipWithError("write failed");
        if (sync) ::fsync(fd);
        ::close(fd);
        fd = ::open(path.c_str(), O_RDONLY);
        if (::read(fd, in.data(), in.size()) < 0) state.SkipWithError("read failed");
        ::close(fd);
        benchmark::DoNotOptimize(in.data());
    }
    state.SetLabel(std::to_string(bytes.size()) + " bytes");
}

void BM_RawWriteRead(benchmark::State& state) { RawRoundTrip(state, false); }
void BM_RawWriteFsyncRead(benchmark::State& state) { RawRoundTrip(state, true); }

// What the caller's frame pays for one save: the write alone, without reading it back.
void BM_SaveRecord(benchmark::State& state) {
    kh::Engine& e = TheEngine();
    kh::GameData data;
    for (auto _ : state) benchmark::DoNotOptimize(kh::SaveLoadData::SaveData(e, data));
}

// What the frames that save pay, one save a frame: each save is timed on its own, and between
// them the game's frame gap lets pending work finish (untimed). Reports the median, the 99th
// percentile and the slowest.
void BM_SaveRecordPerFrame(benchmark::State& state) {
    kh::Engine& e = TheEngine();
    kh::GameData data;
    std::vector<double> us;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(kh::SaveLoadData::SaveData(e, data));
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        kh::SaveLoadData::Flush(e);
        state.ResumeTiming();
    }
    std::sort(us.begin(), us.end());
    if (us.empty()) return;
    state.counters["p50_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[us.size() * 99 / 100];
    state.counters["max_us"] = us.back();
}

// One preference write on a store backed by a file, as the menu does when a choice is made.
void BM_PrefsSetInt(benchmark::State& state) {
    kh::PrefsStore prefs;
    prefs.Open(TempFolder() + "/prefs.sqlite", nullptr);
    int value = 0;
    for (auto _ : state) prefs.SetInt("Mode", ++value & 3);
}

// The same write while another process holds the store's write lock: what a frame pays then.
void BM_PrefsSetIntWhileLocked(benchmark::State& state) {
    const std::string path = TempFolder() + "/locked.sqlite";
    kh::PrefsStore prefs;
    prefs.Open(path, nullptr);
    prefs.SetInt("Mode", 0);
    sqlite3* locker = nullptr;
    sqlite3_open(path.c_str(), &locker);
    sqlite3_exec(locker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    int value = 0;
    for (auto _ : state) prefs.SetInt("Mode", ++value & 3);
    sqlite3_exec(locker, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(locker);
}

// A complete crash-safe replace on the caller's thread: temp file, fsync, rename, folder fsync.
void BM_AtomicWriteInline(benchmark::State& state) {
    const std::vector<uint8_t> bytes = kh::EncodeGameData(kh::GameData());
    const std::string path = TempFolder() + "/inline.bin";
    std::string error;
    for (auto _ : state) benchmark::DoNotOptimize(kh::WriteFileAtomic(path, bytes, error));
}

// The encoding alone, without the file system.
void BM_EncodeDecodeOnly(benchmark::State& state) {
    kh::GameData data;
    for (auto _ : state) {
        auto bytes = kh::EncodeGameData(data);
        std::string error;
        auto back = kh::DecodeGameData(bytes, error);
        benchmark::DoNotOptimize(back);
    }
}

}  // namespace

BENCHMARK(BM_RawWriteRead);
BENCHMARK(BM_RawWriteFsyncRead);
BENCHMARK(BM_SaveAndLoadRecord);
BENCHMARK(BM_SaveRecord);
BENCHMARK(BM_SaveRecordPerFrame)->Iterations(500);
BENCHMARK(BM_PrefsSetInt);
BENCHMARK(BM_PrefsSetIntWhileLocked)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AtomicWriteInline);
BENCHMARK(BM_EncodeDecodeOnly);
