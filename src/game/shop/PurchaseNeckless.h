// The necklace bought for mum: hidden by a see-through material until it is bought.
#pragma once
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/scene/Engine.h"

namespace kh {

class PurchaseNeckless : public Script {
public:
    Ref<PrimitiveMesh> NecklessMaterial;  // the necklace's mesh, whose colour is its material

    void Purchase();

    static void Reflect(TypeBuilder<PurchaseNeckless>& t) {
        t.field("NecklessMaterial", &PurchaseNeckless::NecklessMaterial).op("Purchase", &PurchaseNeckless::Purchase);
    }
};

}  // namespace kh
