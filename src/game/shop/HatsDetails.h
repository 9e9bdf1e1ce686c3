// The hat counter: prices or "Owned" on screen, hats paid from the saved coins, ownership and the
// worn hat kept in the preferences, and the selected hat left on the father when he walks away.
#pragma once
#include <string>

#include "game/shop/CustomizationDetail.h"

namespace kh {

class PrefsStore;

class HatsDetails : public CustomizationDetail {
public:
    bool purchasing = false;  // a hat was selected on this visit of the scene
    bool Equiped = false;

    static constexpr const char* kOwned = "Owned";

    // The preference keys: whether hat `index` is owned, the hat last selected, and whether any
    // hat was ever bought.
    static std::string UnlockKey(int index) { return "UnlockHat" + std::to_string(index); }
    static constexpr const char* kCurrentHatKey = "CurrentHat";
    static constexpr const char* kHatPurchasedKey = "HatPurchased";
    // Owned means exactly 1 under the hat's key; the counter, the worn hat and the ending all ask here.
    static bool IsOwned(PrefsStore& prefs, int hat);

    int CurrentHat();
    void SetCurrentHat(int hat);
    bool Owned(int hat);

    void OnStart() override;
    void StartShopping() override;
    void Start_Shopping() { StartShopping(); }
    void ItemStatus();
    void Left() override;
    void Right() override;
    void PurchaseSuccessFully() override;
    void SelectItem() override;
    void ExitFunc() override;

    static void Reflect(TypeBuilder<HatsDetails>& t);
};

}  // namespace kh
