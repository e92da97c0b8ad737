#pragma once
// The registry of delivered content: every asset bundle loaded at boot (by its pack or file name) and
// the sprites they hold (by asset path). One lives for the whole run on the object "[GameAssetManager]";
// a second one (the boot scene loaded again) removes its own object.
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/Event.h"
#include "engine/object/Ref.h"
#include "engine/render/Sprite.h"

class AssetBundle;

class GameAssetManager : public MonoBehaviour {
public:
    static constexpr const char* kObjectName = "[GameAssetManager]";

    // Scene data.
    std::vector<std::string> installtimeAssetPackNameList;
    std::vector<std::string> fastfollowAssetPackNameList;
    std::vector<std::string> ondemandAssetPackNameList;
    std::vector<std::string> discreteAssetNameList;  // loose sprite files in streaming assets
    std::string discreteAssetPackName;

    // Registries.
    std::map<std::string, Ref<AssetBundle>> assetBundles;
    std::map<std::string, Ref<Sprite>> spriteAssets;
    VoidEvent newSpriteEvent;  // after each sprite is added

    // The live manager (by its object name), or nullptr.
    static GameAssetManager* Find();

    // nullptr when nothing is registered under `name` (or its bundle was unloaded).
    AssetBundle* GetAssetBundleForName(const std::string& name) const;
    // A name already used keeps its first bundle; the second is refused with an error line. False then,
    // or for a null bundle.
    bool AddAssetBundle(const std::string& name, AssetBundle* bundle);
    // A sprite that belongs to someone else (its bundle). The same refusal for a path already used.
    bool AddSpriteAsset(const std::string& path, Sprite* sprite);
    // A sprite this manager keeps for the run (made from raw image bytes).
    bool AddSpriteAsset(const std::string& path, std::unique_ptr<Sprite> sprite);
    Sprite* GetSpriteAsset(const std::string& path) const;
    bool HasSpriteAsset(const std::string& path) const;

    // Install-time names, then fast-follow, then on-demand.
    std::vector<std::string> GetAssetPackNameList() const;
    std::vector<std::string> GetAssetBundleNameList() const { return GetAssetPackNameList(); }
    const std::vector<std::string>& GetDiscreteAssetNameList() const { return discreteAssetNameList; }
    bool IsSingleAssetBundleAssetPack(const std::string& name) const { return name != discreteAssetPackName; }

    // A PNG or JPEG image as a sprite over the whole texture, pivot (0.5, 0.5), 100 pixels per unit; the
    // sprite owns its texture. nullptr (with the decoder's error line) for bytes that are no image.
    static std::unique_ptr<Sprite> GenerateSpriteFromRawImage(std::span<const unsigned char> bytes);

    void Awake() override;

private:
    bool CheckNewSpritePath(const std::string& path);
    std::vector<std::unique_ptr<Sprite>> ownedSprites_;
};
