// The hat counter's overrides of the shop steps.
#include "game/shop/HatsDetails.h"

#include "engine/base/PrefsStore.h"
#include "game/activities/UIManager.h"
#include "game/core/DataManager.h"

namespace kh {

void HatsDetails::Reflect(TypeBuilder<HatsDetails>& t) {
    t.field("purchasing", &HatsDetails::purchasing)
        .field("Equiped", &HatsDetails::Equiped)
        .op("Start_Shopping", &HatsDetails::Start_Shopping)
        .op("ItemStatus", &HatsDetails::ItemStatus);
}

int HatsDetails::CurrentHat() { return engine().prefs().GetInt(kCurrentHatKey, 0); }

void HatsDetails::SetCurrentHat(int hat) { engine().prefs().SetInt(kCurrentHatKey, hat); }

bool HatsDetails::IsOwned(PrefsStore& prefs, int hat) { return prefs.GetInt(UnlockKey(hat), 0) == 1; }

bool HatsDetails::Owned(int hat) { return IsOwned(engine().prefs(), hat); }

void HatsDetails::OnStart() { CustomizationDetail::OnStart(); }

void HatsDetails::StartShopping() {
    CustomizationDetail::StartShopping();
    if (SceneObject* panel = SpecificShopPanel.get()) panel->SetActive(true);
    ItemStatus();
}

void HatsDetails::ItemStatus() {
    Button* buy = BuyBtn.get();
    Button* select = SelectBtn.get();
    RichText* status = ItemStatusTxt.get();
    if (Owned(currentItem)) {
        if (status) status->text = kOwned;
        log().Info(kOwned);
        if (select) select->object().SetActive(true);
        if (buy) buy->object().SetActive(false);
        return;
    }
    if (buy) buy->object().SetActive(true);
    if (select) select->object().SetActive(false);
    if (currentItem < 0 || currentItem >= static_cast<int>(ProductPrice.size())) {
        log().Error("Hat counter '" + object().Path() + "': no price for hat " + std::to_string(currentItem));
        return;
    }
    if (status) status->text = std::to_string(ProductPrice[currentItem]);
}

void HatsDetails::Left() {
    CustomizationDetail::Left();
    ItemStatus();
}

void HatsDetails::Right() {
    CustomizationDetail::Right();
    ItemStatus();
}

void HatsDetails::PurchaseSuccessFully() {
    // The hat is recorded before the coins are taken: a crash between the two leaves the player
    // with the hat and the coins, never charged for a hat he does not have.
    if (currentItem < 0 || currentItem >= static_cast<int>(ProductPrice.size())) {
        log().Error("Hat counter '" + object().Path() + "': no price for hat " + std::to_string(currentItem));
        return;
    }
    CustomizationDetail::PurchaseSuccessFully();
    PrefsStore& prefs = engine().prefs();
    const size_t queuedBefore = prefs.QueuedWrites();
    prefs.SetInt(UnlockKey(currentItem), 1);
    const bool unlockOnDisk = prefs.QueuedWrites() == queuedBefore;
    ItemStatus();
    DataManager* data = DataManager::Instance(engine());
    if (!unlockOnDisk) {
        // Another process holds the preferences file: the hat is owned for this run and will be
        // written when the file frees, but taking the coins now could outlive it in a crash.
        log().Warning("Hat " + std::to_string(currentItem) + " could not be saved yet; its price is not taken");
    } else if (data && data->Data && data->Data->m_PlayerData) {
        data->Data->m_PlayerData->PlayerCoins -= ProductPrice[currentItem];
        data->SaveAndLoad();
    } else {
        log().Error("Hat counter '" + object().Path() + "': no saved record to pay from");
    }
    if (UIManager* hud = Hud()) hud->SetCoins(0);
    prefs.SetInt(kHatPurchasedKey, 1);
    SavedCoins();
}

void HatsDetails::SelectItem() {
    CustomizationDetail::SelectItem();
    SetCurrentHat(currentItem);
    purchasing = true;
    Equiped = true;
    ItemStatus();
}

void HatsDetails::ExitFunc() {
    CustomizationDetail::ExitFunc();
    if (purchasing) ShowProduct(CurrentHat());
    else HideAllProducts();
}

}  // namespace kh
