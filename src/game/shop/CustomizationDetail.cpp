// The shop counter's steps: open, show, browse, buy, select and leave.
#include "game/shop/CustomizationDetail.h"

#include "engine/anim/Animator.h"
#include "engine/ui/Tween.h"
#include "game/activities/UIManager.h"
#include "game/core/DataManager.h"
#include "game/core/Fading.h"
#include "game/world/AIController.h"
#include "game/world/CameraFocus.h"

namespace kh {

// Runs a shop counter from opening to leaving. StartShopping opens the panel, binds the buttons,
// parks the shopper on the spot and shows the current product; from then on button clicks drive
// everything. The arrows move currentItem and redraw through ShowItem, while buying and selecting
// both set Purchase, which ExitFunc demands before it closes the counter and releases the shopper.
// The picture, model and price of a product share one index, and the picture list sets how many
// there are. HatsDetails overrides several steps to add ownership and payment.
void CustomizationDetail::Reflect(TypeBuilder<CustomizationDetail>& t) {
    t.field("Products3D", &CustomizationDetail::Products3D)
        .field("ProductsSprite", &CustomizationDetail::ProductsSprite)
        .field("ProductPrice", &CustomizationDetail::ProductPrice)
        .field("SpecificShopPanel", &CustomizationDetail::SpecificShopPanel)
        .field("CustomizationPanel", &CustomizationDetail::CustomizationPanel)
        .field("BuyBtn", &CustomizationDetail::BuyBtn)
        .field("SelectBtn", &CustomizationDetail::SelectBtn)
        .field("LeftArrow", &CustomizationDetail::LeftArrow)
        .field("RightArrow", &CustomizationDetail::RightArrow)
        .field("ExitButton", &CustomizationDetail::ExitButton)
        .field("ItemStatusTxt", &CustomizationDetail::ItemStatusTxt)
        .field("camerFocus", &CustomizationDetail::camerFocus)
        .field("PersonToShop", &CustomizationDetail::PersonToShop)
        .field("P_PosForShopping", &CustomizationDetail::P_PosForShopping)
        .field("ParticlePos", &CustomizationDetail::ParticlePos)
        .field("PlayerCoins", &CustomizationDetail::PlayerCoins)
        .field("currentItem", &CustomizationDetail::currentItem)
        .field("Purchase", &CustomizationDetail::Purchase)
        .field("boxCollider", &CustomizationDetail::boxCollider)
        .field("TriggerParticle", &CustomizationDetail::TriggerParticle)
        .field("OnStartShopping", &CustomizationDetail::OnStartShopping)
        .field("OnExit", &CustomizationDetail::OnExit)
        .op("StartShopping", &CustomizationDetail::StartShopping)
        .op("AssignButtonFunctions", &CustomizationDetail::AssignButtonFunctions)
        .op("ShowItem", &CustomizationDetail::ShowItem)
        .op("Left", &CustomizationDetail::Left)
        .op("Right", &CustomizationDetail::Right)
        .op("BuyItem", &CustomizationDetail::BuyItem)
        .op("PurchaseSuccessFully", &CustomizationDetail::PurchaseSuccessFully)
        .op("SelectItem", &CustomizationDetail::SelectItem)
        .op("ExitFunc", &CustomizationDetail::ExitFunc);
}

void CustomizationDetail::OnStart() {
    boxCollider = Ref<BoxCollider>(object().GetComponent<BoxCollider>());
    TriggerParticle = Ref<ParticleSystem>(object().GetComponentInChildren<ParticleSystem>(true));
    effects_.Find(engine(), "Counter '" + object().Path() + "'");
    // The result is not used: a mismatch is logged and the counter still works, since ShowProduct
    // and BuyItem check the index against their own arrays.
    CheckProducts();
}

// Looked up on first use and kept; while the ref is empty, each call tries again.
UIManager* CustomizationDetail::Hud() {
    if (!hud_) hud_ = Ref<UIManager>(UIManager::Instance(engine()));
    return hud_.get();
}

void CustomizationDetail::Alert(const std::string& message) {
    if (UIManager* hud = Hud()) hud->ActiveAlertPanel(message);
    else log().Warning(message);
}

int CustomizationDetail::SavedCoins() {
    DataManager* data = DataManager::Instance(engine());
    if (data && data->Data && data->Data->m_PlayerData) PlayerCoins = data->Data->m_PlayerData->PlayerCoins;
    return PlayerCoins;
}

// Pictures are the yardstick. Five pictures with four models fail the check, while surplus models
// or prices pass.
bool CustomizationDetail::CheckProducts() {
    const size_t count = ProductsSprite.size();
    if (Products3D.size() >= count && ProductPrice.size() >= count) return true;
    log().Error("Counter '" + object().Path() + "': " + std::to_string(count) + " pictures but " +
                std::to_string(Products3D.size()) + " models and " + std::to_string(ProductPrice.size()) + " prices");
    return false;
}

// Opens the counter on whatever currentItem holds, so a later visit starts at the product last
// browsed. HatsDetails calls this first and then adds its own panel and item status.
void CustomizationDetail::StartShopping() {
    if (UIManager* hud = Hud())
        if (Button* action = hud->ActionButton.get()) action->object().SetActive(false);
    if (SceneObject* panel = CustomizationPanel.get()) panel->SetActive(true);
    if (Fading* fader = Fading::Instance(engine())) fader->DoFading(FadingMode::FadeOut, 1, 1);
    if (CameraFocus* focus = camerFocus.get()) focus->Focus();
    AssignButtonFunctions();
    if (RichText* status = ItemStatusTxt.get()) status->object().SetActive(true);
    if (SceneObject* spot = P_PosForShopping.get()) {
        if (SceneObject* person = PersonToShop.get()) {
            if (Animator* body = person->GetComponent<Animator>()) body->SetBool("Stop", true);
            // The follower is switched off before the person is moved, so that it does not steer
            // him off the spot; ExitFunc switches it on again.
            if (AIController* follower = person->GetComponent<AIController>()) follower->SetEnabled(false);
            person->transform().SetPositionAndRotation(spot->transform().position(), spot->transform().rotation());
        }
    }
    if (!OnStartShopping.empty()) OnStartShopping.Invoke();
    // Called for its side effect of refreshing PlayerCoins; the returned value is not needed here.
    SavedCoins();
    ShowItem();
}

void CustomizationDetail::AssignButtonFunctions() {
    // Bound through the virtual steps, so a derived shop's overrides are what the buttons run.
    struct Binding {
        Button* button;
        void (CustomizationDetail::*step)();
    };
    const Binding bindings[] = {{ExitButton.get(), &CustomizationDetail::ExitFunc},
                                {LeftArrow.get(), &CustomizationDetail::Left},
                                {RightArrow.get(), &CustomizationDetail::Right},
                                {BuyBtn.get(), &CustomizationDetail::BuyItem},
                                {SelectBtn.get(), &CustomizationDetail::SelectItem}};
    for (const Binding& b : bindings) {
        if (!b.button) continue;
        // Bindings are made anew at each opening. Without the removal a second visit would run
        // every step twice per click, and an arrow would skip a product.
        b.button->onClick.RemoveAllListeners();
        // The listener can outlive this call, so it holds a Ref and tests it at each click instead
        // of keeping a bare pointer to the counter.
        Ref<CustomizationDetail> self(this);
        // Copied out of the binding because the array is local and gone by the time a button is
        // clicked.
        auto step = b.step;
        b.button->onClick.AddListener([self, step] {
            if (CustomizationDetail* counter = self.get()) (counter->*step)();
        });
    }
}

void CustomizationDetail::HideAllProducts() {
    for (const Ref<SceneObject>& product : Products3D)
        if (SceneObject* o = product.get()) o->SetActive(false);
}

// Everything is hidden before the index is checked, so an index out of range leaves no model
// showing. HatsDetails also uses this on exit to show the saved hat.
void CustomizationDetail::ShowProduct(int index) {
    HideAllProducts();
    if (index < 0 || index >= static_cast<int>(Products3D.size())) return;
    if (SceneObject* o = Products3D[index].get()) o->SetActive(true);
}

void CustomizationDetail::ShowItem() {
    for (const Ref<Image>& picture : ProductsSprite)
        if (Image* image = picture.get()) image->object().SetActive(false);
    log().Info(std::to_string(currentItem) + "Item No");
    if (currentItem >= 0 && currentItem < ProductCount()) {
        if (Image* image = ProductsSprite[currentItem].get()) {
            if (Tween* tween = image->object().GetComponent<Tween>()) tween->Restart("On");
            image->object().SetActive(true);
        }
    }
    // Outside the range test above on purpose: ShowProduct does its own check against Products3D,
    // whose length may differ from the picture list, and hides the previous model either way.
    ShowProduct(currentItem);
}

// Steps the index forward and wraps at the end: with three products 0, 1, 2, then 0 again. An
// empty list returns early, leaving currentItem alone.
void CustomizationDetail::Left() {
    const int count = ProductCount();
    if (count == 0) return;
    currentItem = currentItem + 1 >= count ? 0 : currentItem + 1;
    ShowItem();
}

// Steps the index back and wraps at the start: with three products 0 goes to 2. The early return
// for an empty list keeps the index from becoming -1.
void CustomizationDetail::Right() {
    const int count = ProductCount();
    if (count == 0) return;
    currentItem = currentItem - 1 < 0 ? count - 1 : currentItem - 1;
    ShowItem();
}

void CustomizationDetail::BuyItem() {
    if (currentItem < 0 || currentItem >= static_cast<int>(ProductPrice.size())) {
        log().Error("Counter '" + object().Path() + "': no price for product " + std::to_string(currentItem));
        return;
    }
    // The balance is read again for every purchase. Having exactly the price is enough: 100 coins
    // buy a product at 100, 99 bring up the alert.
    if (SavedCoins() < ProductPrice[currentItem]) {
        Alert(kNotEnoughCash);
        return;
    }
    // Virtual, so a derived shop can do its own recording and charging here; no coins are taken in
    // this class.
    PurchaseSuccessFully();
}

void CustomizationDetail::PurchaseSuccessFully() {
    Purchase = true;
    effects_.Bought(ParticlePos.get());
}

// Sets Purchase just as buying does, so selecting a product the player already owns is enough to
// be let out.
void CustomizationDetail::SelectItem() {
    effects_.Selected();
    Purchase = true;
}

void CustomizationDetail::ExitFunc() {
    // Until something is bought or selected, the alert is all that happens: the panels stay open
    // and the person stays parked.
    if (!Purchase) {
        Alert(kBuySomething);
        return;
    }
    if (CameraFocus* focus = camerFocus.get()) focus->FocusEnd();
    if (SceneObject* panel = SpecificShopPanel.get()) panel->SetActive(false);
    if (SceneObject* panel = CustomizationPanel.get()) panel->SetActive(false);
    if (ParticleSystem* particle = TriggerParticle.get()) particle->object().SetActive(true);
    if (SceneObject* person = PersonToShop.get()) {
        // Undoes what StartShopping did to the person: the follower runs again and the Stop flag
        // is cleared.
        if (AIController* follower = person->GetComponent<AIController>()) follower->SetEnabled(true);
        if (Animator* body = person->GetComponent<Animator>()) body->SetBool("Stop", false);
    } else {
        log().Error("Counter '" + object().Path() + "': no PersonToShop to send on after shopping");
    }
    // Invoked last, so listeners find the panels closed and the person already released.
    if (!OnExit.empty()) OnExit.Invoke();
}

}  // namespace kh
