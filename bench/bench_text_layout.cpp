// Breaking a label's text into lines, as the window does for every label it draws each frame.
//
// break/<chars>: an alert-like text of <chars> code points (words of four to nine letters) broken
// into lines 480 pixels wide at 30 pixels, with the shipped font's advances already baked, into a
// line list kept between calls as the window keeps its own. Counters: the lines it makes, and heap
// allocations per call once the list has grown (the steady state a frame sees).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "CountingAllocator.h"
#include "engine/render/FontFile.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/TextLayout.h"

namespace {

std::vector<uint32_t> Words(int chars) {
    static const char* const kWords[] = {"family", "morning", "school", "bakery",
                                         "letter", "swing",   "puzzle", "garden"};
    std::vector<uint32_t> out;
    for (int i = 0; static_cast<int>(out.size()) < chars; ++i) {
        if (!out.empty()) out.push_back(' ');
        for (const char* c = kWords[i % 8]; *c; ++c) out.push_back(static_cast<uint32_t>(*c));
    }
    out.resize(static_cast<size_t>(chars));
    return out;
}

void BM_Break(benchmark::State& state) {
    kh::FontFile font;
    kh::GlyphAtlas atlas;
    std::string error;
    if (!font.Load(std::string(KINHOLD_SOURCE_DIR) + "/content/" + kh::FontFile::kContentPath, error) ||
        !atlas.Load(font, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::vector<uint32_t> text = Words(static_cast<int>(state.range(0)));
    const int bucket = kh::GlyphAtlas::BucketPx(30);
    for (uint32_t cp : text) atlas.Find(cp, bucket);
    auto advance = [&](uint32_t cp) {
        const kh::GlyphAtlas::Glyph* g = atlas.Peek(cp, bucket);
        return g ? g->advance : 0.0f;
    };
    std::vector<std::pair<size_t, size_t>> lines;
    kh::BreakLines(text, 480, advance, lines);  // the list grows once, as on a label's first frame
    const long before = bench::AllocationCount();
    for (auto _ : state) {
        kh::BreakLines(text, 480, advance, lines);
        benchmark::DoNotOptimize(lines.data());
    }
    state.counters["lines"] = static_cast<double>(lines.size());
    state.counters["allocs_per_call"] = static_cast<double>(bench::AllocationCount() - before) /
                                        static_cast<double>(state.iterations());
}
BENCHMARK(BM_Break)->Arg(20)->Arg(70)->Arg(150)->Unit(benchmark::kNanosecond);

}  // namespace
