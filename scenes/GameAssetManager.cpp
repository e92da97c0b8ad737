/*
 * Keeps the delivered bundles and sprites in two maps by name or path, and makes sure one registry
 * survives for the run. The add methods ask the lookup methods whether a key is taken, and those
 * answer nullptr for a missing entry as well as for one whose object is gone. A key with a dead
 * reference can therefore be registered again.
 */
#include "scenes/GameAssetManager.h"

#include "engine/assets/AssetBundle.h"
#include "engine/object/Debug.h"
#include "engine/object/GameObject.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

// Skips a duplicate that Awake has already condemned, even though it may carry the same name.
GameAssetManager* GameAssetManager::Find() {
    for (GameAssetManager* m : FindObjectsOfType<GameAssetManager>(true))
        if (m->gameObject()->name() == kObjectName && !m->IsDestroyPending()) return m;
    return nullptr;
}

void GameAssetManager::Awake() {
    for (GameAssetManager* other : FindObjectsOfType<GameAssetManager>(true)) {
        if (other == this || other->IsDestroyPending() || other->gameObject()->IsDestroyPending()) continue;
        // The registry of this run already exists; a boot scene loaded again keeps using it.
        Object::Destroy(gameObject());
        // Returning here keeps the duplicate from taking the name and from being carried across
        // scene loads.
        return;
    }
    gameObject()->SetName(kObjectName);
    Object::DontDestroyOnLoad(gameObject());
}

AssetBundle* GameAssetManager::GetAssetBundleForName(const std::string& name) const {
    auto it = assetBundles.find(name);
    return it == assetBundles.end() ? nullptr : it->second.get();
}

bool GameAssetManager::AddAssetBundle(const std::string& name, AssetBundle* bundle) {
    if (!bundle) {
        Debug::LogError("[GameAssetManager] No bundle to register under " + name);
        return false;
    }
    if (GetAssetBundleForName(name)) {
        Debug::LogError("[GameAssetManager] An asset bundle is already registered under " + name);
        return false;
    }
    assetBundles[name] = bundle;
    return true;
}

bool GameAssetManager::CheckNewSpritePath(const std::string& path) {
    if (!HasSpriteAsset(path)) return true;
    Debug::LogError("[GameAssetManager] A sprite is already registered under " + path);
    return false;
}

// A null sprite is refused without an error line; a used path logs one.
bool GameAssetManager::AddSpriteAsset(const std::string& path, Sprite* sprite) {
    if (!sprite || !CheckNewSpritePath(path)) return false;
    spriteAssets[path] = sprite;
    // Raised after the map entry is in place, so a listener can already look the sprite up.
    newSpriteEvent.Invoke();
    return true;
}

bool GameAssetManager::AddSpriteAsset(const std::string& path, std::unique_ptr<Sprite> sprite) {
    if (!sprite || !CheckNewSpritePath(path)) return false;
    // The map takes the plain pointer before ownership moves to the list. The sprite's address
    // stays the same when the list grows, so the entry stays valid. On refusal the sprite is
    // destroyed with the parameter.
    spriteAssets[path] = sprite.get();
    ownedSprites_.push_back(std::move(sprite));
    newSpriteEvent.Invoke();
    return true;
}

Sprite* GameAssetManager::GetSpriteAsset(const std::string& path) const {
    auto it = spriteAssets.find(path);
    return it == spriteAssets.end() ? nullptr : it->second.get();
}

bool GameAssetManager::HasSpriteAsset(const std::string& path) const { return GetSpriteAsset(path) != nullptr; }

std::vector<std::string> GameAssetManager::GetAssetPackNameList() const {
    std::vector<std::string> names = installtimeAssetPackNameList;
    names.insert(names.end(), fastfollowAssetPackNameList.begin(), fastfollowAssetPackNameList.end());
    names.insert(names.end(), ondemandAssetPackNameList.begin(), ondemandAssetPackNameList.end());
    return names;
}

std::unique_ptr<Sprite> GameAssetManager::GenerateSpriteFromRawImage(std::span<const unsigned char> bytes) {
    auto texture = std::make_shared<Texture2D>(2, 2);
    if (!texture->LoadImage(bytes)) return nullptr;
    // The size is read after decoding and before the texture is moved away. A 256 by 128 image
    // gives a sprite of 2.56 by 1.28 units.
    const Rect full(0.0f, 0.0f, static_cast<float>(texture->width()), static_cast<float>(texture->height()));
    return Sprite::Create(std::move(texture), full, Vector2(0.5f, 0.5f), 100.0f);
}
