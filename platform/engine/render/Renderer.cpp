/*
 * Keeps the list of existing renderers and manages each one's material slots. Shared and own
 * materials live in the same slots, and ownMaterials_ tells which kind they hold. Reading
 * materials() or material() may therefore replace the slot contents.
 */
#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/object/Transform.h"

namespace {
std::vector<Renderer*>& Registry() {
    static std::vector<Renderer*> all;
    return all;
}
}  // namespace

Renderer::Renderer() { Registry().push_back(this); }

Renderer::~Renderer() {
    auto& r = Registry();
    // Closes the gap without reordering the others, which preserves creation order.
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

// This is the live list: creating or destroying a renderer while looping over it invalidates the
// iterators.
const std::vector<Renderer*>& Renderer::allRenderers() { return Registry(); }

Material* Renderer::sharedMaterial() const { return slots_.empty() ? nullptr : slots_[0].get(); }

// A null material still makes one slot, so materialCount() is 1 afterwards.
void Renderer::SetSharedMaterial(Material* material) { SetSharedMaterials(std::vector<Material*>{material}); }

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    std::vector<std::shared_ptr<Material>> list;
    list.push_back(std::move(material));
    SetSharedMaterials(std::move(list));
}

std::vector<Material*> Renderer::sharedMaterials() const {
    std::vector<Material*> out;
    out.reserve(slots_.size());
    for (auto& s : slots_) out.push_back(s.get());
    return out;
}

void Renderer::SetSharedMaterials(const std::vector<Material*>& materials) {
    slots_.assign(materials.begin(), materials.end());
    ownMaterials_ = false;
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    slots_.clear();
    for (auto& m : materials) slots_.emplace_back(std::move(m));
    ownMaterials_ = false;
}

void Renderer::MakeOwnCopies() {
    // Copying only once keeps the returned pointers stable and edits to them intact between reads.
    if (ownMaterials_) return;
    for (auto& s : slots_) {
        Material* m = s.get();
        if (!m) continue;
        auto copy = std::make_shared<Material>(*m);
        copy->SetName(m->name() + " (Instance)");
        s = std::move(copy);
    }
    ownMaterials_ = true;
}

std::vector<Material*> Renderer::materials() {
    MakeOwnCopies();
    return sharedMaterials();
}

Material* Renderer::material() {
    MakeOwnCopies();
    return sharedMaterial();
}

void Renderer::SetMaterial(std::shared_ptr<Material> material) {
    std::vector<std::shared_ptr<Material>> list;
    list.push_back(std::move(material));
    SetMaterials(std::move(list));
}

void Renderer::SetMaterials(std::vector<std::shared_ptr<Material>> materials) {
    SetSharedMaterials(std::move(materials));
    // Must follow SetSharedMaterials, which clears the flag; otherwise the next materials() call
    // would copy what was just given.
    ownMaterials_ = true;
}

Bounds Renderer::bounds() const {
    const Transform* t = transform();
    return Bounds(t ? t->position() : Vector3::zero, Vector3::zero);
}
