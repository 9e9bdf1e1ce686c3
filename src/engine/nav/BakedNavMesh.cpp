// Reading, writing, baking and checking baked navigation meshes.
#include "engine/nav/BakedNavMesh.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <span>

#include "engine/base/FileIO.h"
#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshSettings.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"

namespace kh {

namespace {

namespace fs = std::filesystem;
// 64u << 20 is 67,108,864 bytes. Base64 adds a third, so the mesh bytes inside the largest
// readable file come to a little under 48 MiB.
constexpr size_t kMaxFile = 64u << 20;
constexpr const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Packs three bytes at a time into 24 bits and cuts them into four 6-bit letters. Missing bytes at
// the end count as zero and their letters become '='. The single byte 0x4D gives n = 0x4D0000, so
// the letters 19 and 16, "TQ==".
std::string Base64(const std::vector<unsigned char>& in) {
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    for (size_t i = 0; i < in.size(); i += 3) {
        const uint32_t n = (uint32_t(in[i]) << 16) | (i + 1 < in.size() ? uint32_t(in[i + 1]) << 8 : 0) |
                           (i + 2 < in.size() ? uint32_t(in[i + 2]) : 0);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += i + 1 < in.size() ? kAlphabet[(n >> 6) & 63] : '=';
        out += i + 2 < in.size() ? kAlphabet[n & 63] : '=';
    }
    return out;
}

// Strict inverse of Base64: line breaks, spaces or a length that is not a multiple of four are
// refused. An empty string succeeds with no bytes. On failure `out` may hold the bytes decoded so
// far.
bool FromBase64(const std::string& in, std::vector<unsigned char>& out) {
    out.clear();
    if (in.size() % 4) return false;
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    for (size_t i = 0; i < in.size(); i += 4) {
        int v[4];
        for (int k = 0; k < 4; ++k) {
            const char c = in[i + k];
            // '=' counts as padding just in the last two places of the last group; elsewhere it
            // falls through to value(), which gives -1 and ends the decoding.
            const bool pad = c == '=' && i + 4 == in.size() && k >= 2;
            v[k] = pad ? 0 : value(c);
            if (v[k] < 0) return false;
        }
        const uint32_t n = (uint32_t(v[0]) << 18) | (uint32_t(v[1]) << 12) | (uint32_t(v[2]) << 6) | uint32_t(v[3]);
        out.push_back(static_cast<unsigned char>(n >> 16));
        // Padding drops the bytes it stood for: "TQ==" makes n = 0x4D0000 again, and only the top
        // byte 0x4D is kept.
        if (in[i + 2] != '=') out.push_back(static_cast<unsigned char>(n >> 8));
        if (in[i + 3] != '=') out.push_back(static_cast<unsigned char>(n));
    }
    return true;
}

// Sixteen digits with leading zeros, plus the closing null, fill the 17 characters exactly. Read
// turns the text back with stoull in base 16.
std::string Hex(uint64_t v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

// Baking and checking both take their settings through here, so their source keys can be compared.
// A new setting that shapes the mesh has to be copied here and mixed into NavMesh::SourceKey, or a
// change to it would go unnoticed.
NavBuildSettings SettingsOf(const NavMeshSettings& s) {
    NavBuildSettings b;
    b.agentRadius = s.agentRadius;
    b.agentHeight = s.agentHeight;
    b.agentClimb = s.agentClimb;
    b.agentSlope = s.agentSlope;
    b.cellSize = s.cellSize;
    b.cellHeight = s.cellHeight;
    return b;
}

// An engine on the content with a data folder of its own, removed with it.
struct PlaceEngine {
    // Stays empty when no folder could be made, and the destructor then removes nothing.
    std::string folder;
    std::unique_ptr<Engine> engine;
    explicit PlaceEngine(const std::string& contentRoot) {
        std::string pattern = (fs::temp_directory_path() / "kinhold-nav-XXXXXX").string();
        // mkdtemp overwrites the X's in the string it is given, so it needs a writable copy, and
        // afterwards `pattern` is the real path.
        if (mkdtemp(pattern.data())) folder = pattern;
        Engine::Options o;
        o.dataFolder = folder;
        o.contentRoot = contentRoot;
        engine = std::make_unique<Engine>(o);
    }
    ~PlaceEngine() {
        // The engine goes first, while its data folder still exists; removing the folder before it
        // would pull files from under a running engine. The error_code form of remove_all reports
        // a failed removal there instead of throwing out of a destructor.
        engine.reset();
        std::error_code ec;
        if (!folder.empty()) fs::remove_all(folder, ec);
    }
};

// Joined with single spaces, so the result can stand as the arguments of the bake command:
// {"Yard", "Barn"} gives "Yard Barn".
std::string SceneList(const std::vector<std::string>& scenes) {
    std::string out;
    for (const auto& s : scenes) out += (out.empty() ? "" : " ") + s;
    return out;
}

}  // namespace

bool BakedNavMesh::Read(const std::string& path, std::string& error) {
    auto bytes = ReadFileBytes(path, kMaxFile, error);
    if (!bytes) return false;
    // A syntax error, a missing key, a wrong type and a source that is not a number all throw, so
    // one catch turns them into a message with the path. Fields read before the throw keep their
    // new values, so a mesh whose Read failed should not be used.
    try {
        const auto j = nlohmann::json::parse(bytes->begin(), bytes->end());
        scenes = j.at("scenes").get<std::vector<std::string>>();
        source = std::stoull(j.at("source").get<std::string>(), nullptr, 16);
        if (!FromBase64(j.at("data").get<std::string>(), data)) {
            error = path + ": \"data\" is not base64";
            return false;
        }
    } catch (const std::exception& e) {
        error = path + ": not a baked navigation mesh (" + e.what() + ")";
        return false;
    }
    // Without a scene there is nothing to load and compare the mesh with, so an empty list is
    // refused here.
    if (scenes.empty()) {
        error = path + ": \"scenes\" names no scene";
        return false;
    }
    return true;
}

bool BakedNavMesh::Write(const std::string& path, std::string& error) const {
    nlohmann::json j;
    j["comment"] = "Made by `kinhold nav bake " + SceneList(scenes) +
                   "`; `kinhold validate` says when it is out of date.";
    j["scenes"] = scenes;
    // Kept as text because many JSON readers hold numbers as doubles, which are exact only up to
    // 2^53, and the key uses all 64 bits.
    j["source"] = Hex(source);
    j["data"] = Base64(data);
    const std::string text = j.dump(2) + "\n";
    std::error_code ec;
    // The error code is not looked at, here or for the permissions below: the result of
    // WriteFileAtomic alone decides whether the write succeeded.
    fs::create_directories(fs::path(path).parent_path(), ec);
    if (!WriteFileAtomic(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), error))
        return false;
    // A content file like the others, not a private one.
    fs::permissions(
        path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read, ec);
    return true;
}

// The order matters, since the Single load comes first and the rest are added to it. It stops at
// the first scene that fails and leaves the earlier ones loaded; an empty list succeeds without
// loading anything.
bool LoadPlaceScenes(Engine& engine, const std::vector<std::string>& scenes, std::string& error) {
    for (size_t i = 0; i < scenes.size(); ++i)
        if (!engine.sceneManager().LoadSceneNow(scenes[i], i == 0 ? LoadMode::Single : LoadMode::Additive, &error))
            return false;
    return true;
}

bool BakePlace(const std::string& contentRoot, const std::vector<std::string>& scenes, std::string& written,
               std::string& error) {
    PlaceEngine place(contentRoot);
    Engine& engine = *place.engine;
    if (!LoadPlaceScenes(engine, scenes, error)) return false;
    NavMeshSettings* settings = engine.FindObjectOfType<NavMeshSettings>();
    if (!settings || settings->bakedMesh.empty()) {
        error = "no NavMeshSettings with a bakedMesh name in " + SceneList(scenes);
        return false;
    }
    const NavBuildSettings s = SettingsOf(*settings);
    // The same settings and triangles feed both the build and the source key below, so the key
    // describes exactly what the mesh was cut from.
    const NavGeometry geometry = NavGeometry::FromScene(engine, settings->walkableLayers);
    NavMesh& nav = engine.Service<NavMesh>();
    BakedNavMesh baked;
    if (!nav.Build(s, geometry) || !nav.ExportData(baked.data)) {
        error = "the mesh did not build (see the log above)";
        return false;
    }
    baked.scenes = scenes;
    baked.source = NavMesh::SourceKey(s, geometry);
    // Set before the write, so the caller has the path even when Write fails.
    written = BakedNavMesh::PathFor(contentRoot, settings->bakedMesh);
    return baked.Write(written, error);
}

bool CheckBakedNavMesh(const std::string& contentRoot, const std::string& path, std::string& error) {
    BakedNavMesh baked;
    if (!baked.Read(path, error)) return false;
    PlaceEngine place(contentRoot);
    Engine& engine = *place.engine;
    engine.log().SetEcho(false);
    if (!LoadPlaceScenes(engine, baked.scenes, error)) {
        error = path + ": " + error;
        return false;
    }
    NavMeshSettings* settings = engine.FindObjectOfType<NavMeshSettings>();
    // The reverse of PathFor: content/navmesh/Yard.json gives "Yard", which the scene's settings
    // must carry as bakedMesh. A file that was renamed, or that the scene no longer names, stops
    // here.
    const std::string name = fs::path(path).stem().string();
    if (!settings || settings->bakedMesh != name) {
        error = path + ": no NavMeshSettings in " + SceneList(baked.scenes) + " names it (bakedMesh \"" + name + "\")";
        return false;
    }
    const NavBuildSettings s = SettingsOf(*settings);
    // Gathers the colliders again and compares keys, which finds a stale file without building a
    // mesh. The key follows the order of the colliders too, so FromScene must yield them in the
    // same order as when baking.
    if (NavMesh::SourceKey(s, NavGeometry::FromScene(engine, settings->walkableLayers)) != baked.source) {
        error = path + ": out of date with the colliders or settings of " + SceneList(baked.scenes) +
                "; run `kinhold nav bake " + SceneList(baked.scenes) + "`";
        return false;
    }
    std::string why;
    // A matching key says nothing about the mesh bytes themselves, so they are also loaded, to
    // learn whether Detour accepts them.
    if (!engine.Service<NavMesh>().Load(s, baked.data, why)) {
        error = path + ": " + why;
        return false;
    }
    return true;
}

}  // namespace kh
