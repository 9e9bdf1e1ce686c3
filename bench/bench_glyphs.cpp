// The UI font's glyph baking, on the shipped font: what the first frame at a new text size costs,
// how much of the fixed glyph image each size takes, and the steady state once a size is baked.
//
// bake/<px>: a fresh image, then the printable ASCII glyphs (94) at <px> pixels, the way a screen's
// first frame at that size bakes them. Counters: the image's bytes (fixed), the rows the shelves
// took, and the share of the image that is.
// lookup/<px>: the same glyphs looked up again, baked: what every later frame pays per glyph.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "CountingAllocator.h"
#include "engine/render/FontFile.h"
#include "engine/render/GlyphAtlas.h"

namespace {

const kh::FontFile& ShippedFont() {
    static kh::FontFile font = [] {
        kh::FontFile f;
        std::string error;
        if (!f.Load(std::string(KINHOLD_SOURCE_DIR) + "/content/" + kh::FontFile::kContentPath, error))
            std::fprintf(stderr, "bench_glyphs: %s\n", error.c_str());
        return f;
    }();
    return font;
}

constexpr uint32_t kFirst = 33, kEnd = 127;

void BM_Bake(benchmark::State& state) {
    const int px = static_cast<int>(state.range(0));
    int rows = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        kh::GlyphAtlas atlas;
        std::string error;
        if (!atlas.Load(ShippedFont(), error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.ResumeTiming();
        for (uint32_t cp = kFirst; cp < kEnd; ++cp) benchmark::DoNotOptimize(atlas.Find(cp, px));
        state.PauseTiming();
        rows = atlas.usedRows();
        bytes = atlas.pixels().size();
        state.ResumeTiming();
    }
    state.counters["glyphs"] = kEnd - kFirst;
    state.counters["image_bytes"] = static_cast<double>(bytes);
    state.counters["rows_used"] = rows;
    state.counters["share_used"] = static_cast<double>(rows) / kh::GlyphAtlas::kDefaultSize;
}
BENCHMARK(BM_Bake)->Arg(16)->Arg(26)->Arg(48)->Arg(96)->Arg(192)->Unit(benchmark::kMillisecond);

void BM_Lookup(benchmark::State& state) {
    const int px = static_cast<int>(state.range(0));
    kh::GlyphAtlas atlas;
    std::string error;
    if (!atlas.Load(ShippedFont(), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (uint32_t cp = kFirst; cp < kEnd; ++cp) atlas.Find(cp, px);
    const long allocationsBefore = bench::AllocationCount();
    for (auto _ : state)
        for (uint32_t cp = kFirst; cp < kEnd; ++cp) benchmark::DoNotOptimize(atlas.Find(cp, px));
    state.counters["allocs_per_glyph"] = static_cast<double>(bench::AllocationCount() - allocationsBefore) /
                                         static_cast<double>(state.iterations() * (kEnd - kFirst));
    state.SetItemsProcessed(state.iterations() * (kEnd - kFirst));
}
BENCHMARK(BM_Lookup)->Arg(26)->Arg(192);

}  // namespace
