// A shop counter: browse products with two arrows, see each on the model and as a picture, buy, select, leave.
#pragma once
#include <string>
#include <vector>

#include "engine/physics/Colliders.h"
#include "engine/reflect/EventList.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichText.h"
#include "game/shop/ShopEffects.h"

namespace kh {

class CameraFocus;
class UIManager;

class CustomizationDetail : public Script {
public:
    std::vector<Ref<SceneObject>> Products3D;
    std::vector<Ref<Image>> ProductsSprite;  // its length is the number of products
    std::vector<int> ProductPrice;
    Ref<SceneObject> SpecificShopPanel;
    Ref<SceneObject> CustomizationPanel;
    Ref<Button> BuyBtn;
    Ref<Button> SelectBtn;
    Ref<Button> LeftArrow;
    Ref<Button> RightArrow;
    Ref<Button> ExitButton;
    Ref<RichText> ItemStatusTxt;
    Ref<CameraFocus> camerFocus;
    Ref<SceneObject> PersonToShop;
    Ref<SceneObject> P_PosForShopping;
    Ref<SceneObject> ParticlePos;
    int PlayerCoins = 0;  // refreshed from the saved coins when the counter opens and before each buy
    int currentItem = 0;
    bool Purchase = false;
    Ref<BoxCollider> boxCollider;
    Ref<ParticleSystem> TriggerParticle;
    EventList OnStartShopping;
    EventList OnExit;

    static constexpr const char* kNotEnoughCash = "You don't have enough cash";
    static constexpr const char* kBuySomething = "Buy atleast one cap";

    void OnStart() override;
    virtual void StartShopping();
    void AssignButtonFunctions();
    void ShowItem();
    virtual void Left();
    virtual void Right();
    void BuyItem();
    virtual void PurchaseSuccessFully();
    virtual void SelectItem();
    virtual void ExitFunc();

    // The number of products browsing walks through.
    int ProductCount() const { return static_cast<int>(ProductsSprite.size()); }

    static void Reflect(TypeBuilder<CustomizationDetail>& t);

protected:
    UIManager* Hud();
    void Alert(const std::string& message);
    // The saved coin count, or PlayerCoins as it is when no record is loaded.
    int SavedCoins();
    // The products' arrays are content: a short one is reported when the counter opens, and an
    // index past it is skipped rather than read.
    bool CheckProducts();
    void HideAllProducts();
    void ShowProduct(int index);

    ShopEffects effects_;

private:
    Ref<UIManager> hud_;
};

}  // namespace kh
