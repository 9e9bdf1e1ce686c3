// Holds the game record for the whole run: loads or creates it, and saves every change.
#pragma once
#include <memory>

#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Text.h"
#include "game/core/GameData.h"

namespace kh {

class DataManager : public Script {
public:
    // The live record; replaced by a freshly read copy after every save, so callers always go
    // through Instance()->Data and never keep the record across a save.
    std::shared_ptr<GameData> Data;

    // Find-on-demand: the slot, or else the first DataManager in the loaded scenes.
    static DataManager* Instance(Engine& engine) { return FindOnDemand<DataManager>(engine); }

    void OnCreate() override { Initialized(); }
    void Initialized();

    // Adds `coins` (0 refreshes; the balance stays within 0..INT32_MAX), writes "$" and the balance to the label when
    // there is one, then saves and reloads.
    void SetCoins(int coins, Text* label);
    int GetCoins() const;
    void Save();
    void Load();
    void SaveAndLoad();

    static void Reflect(TypeBuilder<DataManager>& t) {
        t.op("Save", &DataManager::Save).op("Load", &DataManager::Load).op("SaveAndLoad", &DataManager::SaveAndLoad);
    }

private:
    // Replaces Data with the file's record; keeps the current one when the file cannot be read.
    void ReloadFromFile();
};

}  // namespace kh
