// Story-engine test worlds: a temp copy of the game's content with small scenes written in code, and an engine on it.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "game/core/DataManager.h"
#include "game/core/GameTypes.h"
#include "support/ScratchDir.h"

namespace kh::story {

namespace fs = std::filesystem;

inline constexpr float kDt = 1.0f / 60;

// Who and where every story scene has: the record, the hub, the HUD, the father (tag Player, a
// kinematic body so trigger zones see him) in three outfits, the car and its three passengers, a
// stray prop, and four spots to be placed at. Items of a JSON array, without the brackets.
inline std::string BaseObjects() {
    return R"(
      {"id":"data","name":"DataManager","components":[{"type":"DataManager"}]},
      {"id":"hub","name":"GameManager","components":[{"type":"GameManager","fields":{
        "Player":"#father:Animator","PlayerAvatar":"#father:Animator","Car":"#car",
        "PlayerClothes":["#casual","#night","#suited"],"CarNPCs":["#boy","#girl","#mom"]}}]},
      {"prefab":"HUD","id":"hud"},
      {"id":"father","name":"Father","tag":"Player","components":[
        {"type":"Rigidbody","fields":{"isKinematic":true,"useGravity":false}},
        {"type":"BoxCollider","fields":{"size":[0.5,0.5,0.5]}},
        {"type":"Animator","fields":{"controller":"Body"}},
        {"type":"ControllerInputManager"}],
       "children":[{"id":"casual","name":"Casual"},{"id":"night","name":"Night","active":false},
                   {"id":"suited","name":"Suited","active":false}]},
      {"id":"car","name":"Car","active":false,"transform":{"position":[40,0,0]},"components":[
        {"type":"Rigidbody","fields":{"useGravity":false}},{"type":"BoxCollider","fields":{"size":[2,1,4]}}]},
      {"id":"boy","name":"Boy","active":false},
      {"id":"girl","name":"Girl","active":false},
      {"id":"mom","name":"Mom","active":false},
      {"id":"prop","name":"Prop","tag":"Prop","transform":{"position":[-30,0,0]},"components":[
        {"type":"Rigidbody","fields":{"isKinematic":true,"useGravity":false}},
        {"type":"BoxCollider","fields":{"size":[0.5,0.5,0.5]}}]},
      {"id":"spawn","name":"Spawn","transform":{"position":[1,0,2],"rotation":[0,90,0]}},
      {"id":"carSpot","name":"CarSpot","transform":{"position":[50,0,5],"rotation":[0,180,0]}},
      {"id":"finishSpot","name":"FinishSpot","transform":{"position":[-4,0,-3],"rotation":[0,-90,0]}},
      {"id":"carFinish","name":"CarFinish","transform":{"position":[60,0,-5],"rotation":[0,45,0]}})";
}

// The base objects, then `extra` (more objects, comma-separated, or empty).
inline std::string StoryScene(const std::string& extra) {
    return "{\"objects\":[" + BaseObjects() + (extra.empty() ? "" : "," + extra) + "]}";
}

// The whole file as bytes in a string; empty when it cannot be read.
inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Scenes the level table names, each with one object "<Name>Marker" so a test can tell it loaded.
inline const char* const kLevelScenes[] = {"Home", "City", "Office", "ShopingMall"};

// An engine on the shipped content itself, with a scratch data folder of its own and the game's
// types installed: for tests of the places and days as they ship.
class ShippedGame {
public:
    explicit ShippedGame(const std::string& stem) : data_(stem), engine_(Options(data_)) {}
    ShippedGame(const ShippedGame&) = delete;
    ShippedGame& operator=(const ShippedGame&) = delete;

    Engine& engine() { return engine_; }
    // Loads the scene alone; false with a gtest failure naming the reason when it does not load.
    bool Load(const std::string& scene) {
        std::string error;
        if (engine_.sceneManager().LoadSceneNow(scene, LoadMode::Single, &error)) return true;
        ADD_FAILURE() << scene << ": " << error;
        return false;
    }

private:
    static Engine::Options Options(const test::ScratchDir& data) {
        UseGameTypes();
        Engine::Options o;
        o.dataFolder = data.path();
        o.contentRoot = std::string(KINHOLD_SOURCE_DIR) + "/content";
        return o;
    }
    test::ScratchDir data_;
    Engine engine_;
};

class StoryWorld {
public:
    StoryWorld() {
        std::error_code ec;
        fs::copy(fs::path(KINHOLD_SOURCE_DIR) / "content", content(), fs::copy_options::recursive, ec);
        if (ec) throw std::runtime_error("cannot copy the content: " + ec.message());
        scratch_.MakeDir("data");
        // A body with a bool "Action" and two action states to cross-fade into.
        Write("animators/Body.json", R"({"parameters":[{"name":"Action","type":"bool","default":false}],
            "layers":[{"name":"Base","defaultState":"Idle","states":[
              {"name":"Idle","length":1,"loop":true},{"name":"Wave","length":1,"loop":true},
              {"name":"Sit","length":1,"loop":true}]}]})");
        for (const char* name : kLevelScenes)
            Write(std::string("scenes/") + name + ".json",
                  std::string(R"({"objects":[{"name":")") + name + R"(Marker"}]})");
    }
    StoryWorld(const StoryWorld&) = delete;
    StoryWorld& operator=(const StoryWorld&) = delete;

    std::string content() const { return scratch_.path("content"); }
    std::string data() const { return scratch_.path("data"); }
    // Writes content/<relative>, making its folders.
    void Write(const std::string& relative, const std::string& text) const {
        scratch_.Write("content/" + relative, text);
    }

    // Makes the engine, loads `sceneJson` as scene "Story" and runs two frames, so every start
    // hook (the hub's initialisation of the HUD among them) has run. False with a gtest failure
    // when the scene does not load.
    bool Start(const std::string& sceneJson) {
        UseGameTypes();
        Write("scenes/Story.json", sceneJson);
        Engine::Options o;
        o.dataFolder = data();
        o.contentRoot = content();
        engine_ = std::make_unique<Engine>(o);
        std::string error;
        if (!engine_->sceneManager().LoadSceneNow("Story", LoadMode::Single, &error)) {
            ADD_FAILURE() << error;
            return false;
        }
        Frames(2);
        return true;
    }

    Engine& engine() { return *engine_; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine_->Frame(kDt);
    }
    SceneObject* Obj(const std::string& path) const { return engine_->FindByPath(path); }
    template <class T>
    T* Get(const std::string& path) const {
        SceneObject* o = Obj(path);
        return o ? o->GetComponent<T>() : nullptr;
    }
    GameData& Data() { return *DataManager::Instance(*engine_)->Data; }
    std::string SaveFile() const { return data() + "/Kinhold.Data"; }
    // Position of the first log line equal to `text`, or -1.
    int Line(const std::string& text) const {
        const auto& lines = engine_->log().Lines();
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].text == text) return static_cast<int>(i);
        return -1;
    }

private:
    test::ScratchDir scratch_{"story"};  // declared first so the engine goes before its folders
    std::unique_ptr<Engine> engine_;
};

}  // namespace kh::story
