// The data manager: the first one wins and survives every scene load.
#include "game/core/DataManager.h"

#include "engine/base/FileIO.h"
#include "game/core/SaveLoadData.h"

namespace kh {

void DataManager::Initialized() {
    Ref<DataManager>& slot = engine().Statics<SingletonSlot<DataManager>>()._Instance;
    if (DataManager* first = slot.get(); first && first != this && first->alive()) {
        engine().Destroy(&object());
        return;
    }
    slot = Ref<DataManager>(this);
    engine().KeepAcrossLoads(&object());

    SaveLoadData::RecoverInterruptedSave(engine());
    if (SaveLoadData::FileCheck(engine())) {
        std::string reason;
        ReadProblem problem = ReadProblem::None;
        Data = SaveLoadData::LoadData(engine(), &reason, &problem);
        if (Data) {
            log().Info("Load From file");
            return;
        }
        if (problem == ReadProblem::CannotRead) {
            // Nothing is known about what the file holds: keep it as it is and play on in memory.
            SaveLoadData::KeepFileUntouched(engine());
            Data = std::make_shared<GameData>();
            log().Error("The save file cannot be opened (" + reason +
                        "); it is left as it is and progress of this run cannot be kept");
            return;
        }
        if (problem != ReadProblem::Missing) {
            // Never lose a save: the unreadable file is kept beside the new one.
            std::string error;
            const std::string kept = MoveAside(SaveLoadData::FilePath(engine()), error);
            if (kept.empty())
                log().Error("The save file could not be read (" + reason + ") and could not be moved aside: " + error);
            else log().Error("The save file could not be read (" + reason + "); kept as " + kept);
        }
    }
    Data = std::make_shared<GameData>();
    SaveLoadData::SaveData(engine(), *Data);
    log().Info("Default");
}

void DataManager::SetCoins(int coins, Text* label) {
    if (!Data) return;
    Data->m_PlayerData->PlayerCoins = AddCoins(Data->m_PlayerData->PlayerCoins, coins);
    // Appended, not `"$" + std::to_string(...)`: GCC 12 at -O3 wrongly reports that as an overlapping copy.
    if (label) label->text = std::string("$").append(std::to_string(Data->m_PlayerData->PlayerCoins));
    SaveAndLoad();
}

int DataManager::GetCoins() const { return Data ? Data->m_PlayerData->PlayerCoins : 0; }

void DataManager::Save() {
    if (Data) SaveLoadData::SaveData(engine(), *Data);
}

void DataManager::Load() { ReloadFromFile(); }

void DataManager::SaveAndLoad() {
    if (!Data) return;
    // A failed write leaves the file as it was; reading that back would undo the change.
    if (!SaveLoadData::SaveData(engine(), *Data)) return;
    ReloadFromFile();
}

void DataManager::ReloadFromFile() {
    std::string reason;
    auto loaded = SaveLoadData::LoadData(engine(), &reason);
    if (!loaded) {
        log().Error("The save file could not be read back (" + reason + "); keeping the record in memory");
        return;
    }
    Data = std::move(loaded);
}

}  // namespace kh
