/*
 * Turns the resource paths stored in car and skin records into loaded assets, with one shared
 * helper behind the four loaders.
 */
#include "data/CarInfo.h"

#include "engine/assets/Resources.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"

namespace {

// An empty path gives null without asking Resources, so a record that names no asset yields null.
template <class T>
T* LoadByPath(const std::string& path) {
    return path.empty() ? nullptr : Resources::Load<T>(path);
}

}  // namespace

Material* Skin::LoadSkinMaterial() const { return LoadByPath<Material>(SkinMaterial); }
Sprite* Skin::LoadSkinPreviewImage() const { return LoadByPath<Sprite>(SkinPreviewImage); }
Sprite* Skin::LoadCarPreviewImage() const { return LoadByPath<Sprite>(CarPreviewImage); }
Sprite* CarInfo::LoadPreviewImage() const { return LoadByPath<Sprite>(PreviewImage); }
