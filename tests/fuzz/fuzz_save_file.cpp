// Fuzz target for save loading: decoding arbitrary bytes must fail cleanly or round-trip.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "engine/base/ObjectGraph.h"
#include "game/core/GameData.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    std::string error;

    kh::ObjectGraph graph;
    const bool graphOk = kh::DecodeGraph(bytes, graph, error);
    Check(graphOk || !error.empty());
    if (graphOk) {
        // The encoding has no slack: whatever decodes re-encodes to the same bytes.
        Check(graph.Validate(error));
        const std::vector<uint8_t> again = kh::EncodeGraph(graph);
        Check(again.size() == size && std::equal(again.begin(), again.end(), data));
    }

    error.clear();
    const auto save = kh::DecodeGameData(bytes, error);
    Check(save != nullptr || !error.empty());
    if (save) {
        Check(graphOk);
        Check(save->m_PlayerData != nullptr && save->m_LevelsData.size() == kh::kLevelCount);
        const std::vector<uint8_t> encoded = kh::EncodeGameData(*save);
        const auto reloaded = kh::DecodeGameData(encoded, error);
        Check(reloaded != nullptr);
        Check(kh::GameDataToJson(*reloaded) == kh::GameDataToJson(*save));
        Check(kh::EncodeGameData(*reloaded) == encoded);
        (void)kh::GameDataToJson(*save).dump();  // scene names must be valid UTF-8 for this
    }
    return 0;
}
