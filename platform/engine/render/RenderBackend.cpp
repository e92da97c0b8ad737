/*
 * Holds the active backend and connects rendering to the engine. Install registers the asset
 * loaders, a render hook and a shutdown hook. The render hook asks for the active backend on each
 * run, so SetActive takes effect without installing again.
 */
#include "engine/render/RenderBackend.h"

#include <typeindex>

#include "engine/assets/Resources.h"
#include "engine/object/Engine.h"
#include "engine/object/QualitySettings.h"
#include "engine/render/LightmapSettings.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

namespace {

std::unique_ptr<RenderBackend>& Slot() {
    static std::unique_ptr<RenderBackend> active;
    return active;
}

bool& Installed() {
    static bool installed = false;
    return installed;
}

std::unique_ptr<Object> LoadTexture(const std::string& path) {
    auto file = Resources::FindFile(path, {"", ".png", ".jpg", ".jpeg"});
    if (!file) return nullptr;
    return Texture2D::LoadFromFile(*file);
}

// A sprite over the whole image, pivot in the middle, 100 pixels per unit; it owns its texture.
std::unique_ptr<Object> LoadSprite(const std::string& path) {
    auto file = Resources::FindFile(path, {"", ".png", ".jpg", ".jpeg"});
    if (!file) return nullptr;
    std::shared_ptr<Texture2D> tex = Texture2D::LoadFromFile(*file);
    if (!tex) return nullptr;
    const Rect full(0.0f, 0.0f, static_cast<float>(tex->width()), static_cast<float>(tex->height()));
    // Read before the texture is moved into the sprite, after which tex is empty.
    const std::string name = tex->name();
    std::unique_ptr<Sprite> sprite = Sprite::Create(std::move(tex), full, Vector2(0.5f, 0.5f));
    sprite->SetName(name);
    return sprite;
}

}  // namespace

RenderBackend& RenderBackend::Active() {
    auto& s = Slot();
    // An empty slot is filled here on demand, which is how SetActive(nullptr) leads back to the
    // null backend.
    if (!s) s = std::make_unique<NullRenderBackend>();
    return *s;
}

// Destroys the previous backend, so a reference obtained earlier from Active() must not be kept
// across this call.
void RenderBackend::SetActive(std::unique_ptr<RenderBackend> backend) { Slot() = std::move(backend); }

void RenderBackend::Install() {
    // Before engine initialization this does nothing and leaves the flag clear, so a later call
    // can still install.
    if (!Engine::IsInitialized() || Installed()) return;
    Installed() = true;
    Resources::RegisterLoader(typeid(Texture2D), LoadTexture);
    Resources::RegisterLoader(typeid(Sprite), LoadSprite);
    Engine::AddStageHook(FrameStage::Render, [] { RenderBackend::Active().Render(); });
    Engine::AddShutdownHook([] {
        QualitySettings::ResetToDefaults();
        RenderSettings::ResetToDefaults();
        LightmapSettings::ResetToDefaults();
        RenderTexture::SetActive(nullptr);
        // Lets the next engine session register its loaders and hooks again.
        Installed() = false;
    });
}
