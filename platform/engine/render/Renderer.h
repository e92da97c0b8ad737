#pragma once
// Something drawn: its materials, switches for shadows and light maps, and whether the last frame saw it.
//
// Materials: sharedMaterials() are the materials as assigned (shared or watched, see AssetHandle). The
// first read of materials() (or material()) gives this renderer its own copies, named "<name> (Instance)",
// and from then on both lists are those copies, as engines do; assigning shared materials again ends that.
// Every renderer is listed while it exists (allRenderers) so that backends can draw and cull them.
#include <memory>
#include <vector>

#include "engine/assets/AssetHandle.h"
#include "engine/math/Bounds.h"
#include "engine/math/Vector4.h"
#include "engine/object/Component.h"
#include "engine/render/Material.h"

enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };
enum class LightProbeUsage { Off, BlendProbes };
enum class ReflectionProbeUsage { Off, BlendProbes };

class Renderer : public Component {
public:
    Renderer();
    ~Renderer() override;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

    Material* sharedMaterial() const;
    void SetSharedMaterial(Material* material);
    void SetSharedMaterial(std::shared_ptr<Material> material);
    std::vector<Material*> sharedMaterials() const;
    void SetSharedMaterials(const std::vector<Material*>& materials);
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    int materialCount() const { return static_cast<int>(slots_.size()); }

    // This renderer's own copies (made on the first call). Empty slots stay empty.
    std::vector<Material*> materials();
    Material* material();
    // Own materials given directly (no copy is made of them).
    void SetMaterial(std::shared_ptr<Material> material);
    void SetMaterials(std::vector<std::shared_ptr<Material>> materials);
    bool hasOwnMaterials() const { return ownMaterials_; }

    // World-space box around what is drawn.
    virtual Bounds bounds() const;
    // Set by the render backend each frame.
    bool isVisible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }

    ShadowCastingMode shadowCastingMode() const { return shadowCasting_; }
    void SetShadowCastingMode(ShadowCastingMode mode) { shadowCasting_ = mode; }
    bool receiveShadows() const { return receiveShadows_; }
    void SetReceiveShadows(bool receive) { receiveShadows_ = receive; }
    int lightmapIndex() const { return lightmapIndex_; }
    void SetLightmapIndex(int index) { lightmapIndex_ = index; }
    Vector4 lightmapScaleOffset() const { return lightmapScaleOffset_; }
    void SetLightmapScaleOffset(const Vector4& v) { lightmapScaleOffset_ = v; }
    LightProbeUsage lightProbeUsage() const { return lightProbes_; }
    void SetLightProbeUsage(LightProbeUsage usage) { lightProbes_ = usage; }
    ReflectionProbeUsage reflectionProbeUsage() const { return reflectionProbes_; }
    void SetReflectionProbeUsage(ReflectionProbeUsage usage) { reflectionProbes_ = usage; }
    bool allowOcclusionWhenDynamic() const { return allowOcclusionWhenDynamic_; }
    void SetAllowOcclusionWhenDynamic(bool allow) { allowOcclusionWhenDynamic_ = allow; }
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }

    // Every renderer that exists, in creation order.
    static const std::vector<Renderer*>& allRenderers();

private:
    void MakeOwnCopies();

    bool enabled_ = true;
    bool visible_ = false;
    std::vector<AssetHandle<Material>> slots_;
    bool ownMaterials_ = false;
    ShadowCastingMode shadowCasting_ = ShadowCastingMode::On;
    bool receiveShadows_ = true;
    int lightmapIndex_ = -1;
    Vector4 lightmapScaleOffset_{1.0f, 1.0f, 0.0f, 0.0f};
    LightProbeUsage lightProbes_ = LightProbeUsage::BlendProbes;
    ReflectionProbeUsage reflectionProbes_ = ReflectionProbeUsage::BlendProbes;
    bool allowOcclusionWhenDynamic_ = true;
    int sortingOrder_ = 0;
};
