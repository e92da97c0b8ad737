/*
 * Builds the garage set from a JSON description that lies in an asset bundle's folder. Build finds
 * the bundle that lists the set's scene, parses the description, then creates blocks, lights and
 * two marker points under one "Garage" root. The component on that root hands out the turntable
 * and the markers. The bundle has to be loaded beforehand, since nothing here loads one. Both
 * error exits come before the first object is created, so a failed build leaves no partial set
 * behind.
 */
#include "scenes/GarageSet.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/Resources.h"
#include "engine/json/JsonUtility.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/object/Debug.h"
#include "engine/object/GameObject.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "scenes/GameAssetManager.h"

namespace fs = std::filesystem;

namespace {

// A pose relative to the "Garage" root, applied by Point.
struct Placement {
    Vector3 position;
    Vector3 euler;
    BRIMOR_FIELDS(Placement, position, euler)
};

struct SetBlock {
    std::string name;
    Vector3 position;
    Vector3 euler;
    Vector3 size = Vector3(1, 1, 1);
    Color color = Color(0.5f, 0.5f, 0.5f, 1.0f);
    float smoothness = 0.3f;
    BRIMOR_FIELDS(SetBlock, name, position, euler, size, color, smoothness)
};

// Range and spotAngle are passed on whatever the type is.
struct SetLight {
    std::string name;
    LightType type = LightType::Point;
    Vector3 position;
    Vector3 euler;
    Color color = Color(1, 1, 1, 1);
    float intensity = 1.0f;
    float range = 10.0f;
    float spotAngle = 30.0f;
    BRIMOR_FIELDS(SetLight, name, type, position, euler, color, intensity, range, spotAngle)
};

// Build parses the file over a default-built instance, so a top-level key missing from the file
// keeps the value given here.
struct SetDescription {
    Color ambientColor = Color(0.2f, 0.2f, 0.22f, 1.0f);
    std::vector<SetBlock> blocks;
    std::vector<SetLight> lights;
    std::string turntable;
    Placement carPoint;
    Placement characterPoint;
    BRIMOR_FIELDS(SetDescription, ambientColor, blocks, lights, turntable, carPoint, characterPoint)
};

// Compares the file name without folder and extension, and takes the first match. scenePath is
// written only on success. The bundle must not be null.
bool ListsTheSet(const AssetBundle* bundle, std::string& scenePath) {
    for (const std::string& path : bundle->GetAllScenePaths())
        if (fs::path(path).stem() == GarageSet::kSceneName) {
            scenePath = path;
            return true;
        }
    return false;
}

// A unit cube with its own vertices per face, so faces keep hard edges.
std::shared_ptr<Mesh> UnitCube() {
    auto mesh = std::make_shared<Mesh>("Garage-Block");
    const Vector3 n[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<Vector3> vertices, normals;
    std::vector<Vector2> uv;
    std::vector<int> triangles;
    for (const Vector3& f : n) {
        // Two axes across the face, chosen so the winding faces outwards (left-handed, clockwise front).
        const Vector3 u = std::abs(f.y) > 0.5f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
        // For the face (1, 0, 0), u is (0, 1, 0) and v becomes (0, 0, 1). Swapping the operands
        // would flip v and turn the face inwards.
        const Vector3 v = Vector3::Cross(f, u);
        // Index of this face's first vertex. The third face starts at 8, so its triangles are 8,
        // 10, 9 and 8, 11, 10; the whole cube has 24 vertices and 36 indices.
        const int base = static_cast<int>(vertices.size());
        const Vector3 c = f * 0.5f;
        // The corner order has to stay in step with the texture coordinates and the indices below:
        // U grows along u and V along v.
        vertices.push_back(c - u * 0.5f - v * 0.5f);
        vertices.push_back(c - u * 0.5f + v * 0.5f);
        vertices.push_back(c + u * 0.5f + v * 0.5f);
        vertices.push_back(c + u * 0.5f - v * 0.5f);
        for (int i = 0; i < 4; ++i) normals.push_back(f);
        uv.insert(uv.end(), {Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0)});
        triangles.insert(triangles.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    }
    mesh->SetVertices(vertices);
    mesh->SetNormals(normals);
    mesh->SetUV(uv);
    mesh->SetTriangles(triangles);
    // Bounds are derived from the vertices, so this follows SetVertices.
    mesh->RecalculateBounds();
    return mesh;
}

Transform* Point(const std::string& name, Transform* parent, const Placement& p) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(p.position);
    go->transform()->SetLocalRotation(Quaternion::Euler(p.euler));
    return go->transform();
}

}  // namespace

// Registered bundles come first, in name order; the search through all loaded bundles covers a run
// with no manager or a bundle that was never registered. The path found here is dropped, and Build
// asks for it again.
AssetBundle* GarageSet::FindBundle() {
    std::string path;
    if (GameAssetManager* manager = GameAssetManager::Find())
        for (const auto& [name, bundle] : manager->assetBundles)
            if (bundle && ListsTheSet(bundle.get(), path)) return bundle.get();
    for (AssetBundle* bundle : AssetBundle::GetAllLoadedAssetBundles())
        if (ListsTheSet(bundle, path)) return bundle;
    return nullptr;
}

void GarageSet::Build(Scene) {
    AssetBundle* bundle = FindBundle();
    std::string scenePath;
    if (!bundle || !ListsTheSet(bundle, scenePath)) {
        Debug::LogError(std::string("[GarageSet] No loaded asset bundle holds the scene ") + kSceneName +
                        ": the garage set is left out.");
        return;
    }
    const std::string file = (fs::path(bundle->folder()) / scenePath).string();
    SetDescription description;
    try {
        auto text = Resources::ReadFile(file);
        // Throwing the parser's exception type sends an unreadable file through the same error
        // line and exit as malformed JSON.
        if (!text) throw JsonException("the file cannot be read");
        JsonUtility::FromJsonOverwrite(*text, description);
    } catch (const JsonException& e) {
        Debug::LogError("[GarageSet] The set description " + file + " cannot be read: " + e.what());
        return;
    }

    GameObject* root = GameObject::Create("Garage");
    auto* set = root->AddComponent<GarageSet>();
    // One mesh serves all blocks, since their shapes differ only by scale.
    std::shared_ptr<Mesh> cube = UnitCube();
    for (const SetBlock& b : description.blocks) {
        GameObject* go = GameObject::Create(b.name.empty() ? "Block" : b.name, root->transform());
        go->transform()->SetLocalPosition(b.position);
        go->transform()->SetLocalRotation(Quaternion::Euler(b.euler));
        go->transform()->SetLocalScale(b.size);
        go->AddComponent<MeshFilter>()->SetSharedMesh(cube);
        // Each block needs its own material because colour and smoothness are stored in it.
        auto material = std::make_shared<Material>("Standard");
        material->SetName(go->name());
        material->SetColor(b.color);
        material->SetFloat("_Glossiness", b.smoothness);
        auto* renderer = go->AddComponent<MeshRenderer>();
        renderer->SetSharedMaterial(material);
        renderer->SetLightmapIndex(0);  // baked
        // Compares the name from the description, not the "Block" fallback. If several blocks
        // share the name, the last one wins.
        if (b.name == description.turntable) set->Turntable = go->transform();
    }
    for (const SetLight& l : description.lights) {
        GameObject* go = GameObject::Create(l.name.empty() ? "Light" : l.name, root->transform());
        go->transform()->SetLocalPosition(l.position);
        go->transform()->SetLocalRotation(Quaternion::Euler(l.euler));
        auto* light = go->AddComponent<Light>();
        light->SetType(l.type);
        light->SetColor(l.color);
        light->SetIntensity(l.intensity);
        light->SetRange(l.range);
        light->SetSpotAngle(l.spotAngle);
    }
    // Both markers are created even if the description does not mention them.
    set->CarPoint = Point("CarPoint", root->transform(), description.carPoint);
    set->CharacterPoint = Point("CharacterPoint", root->transform(), description.characterPoint);
    // Flat mode lights evenly from all directions, so one colour is enough.
    RenderSettings::SetAmbientMode(AmbientMode::Flat);
    RenderSettings::SetAmbientLight(description.ambientColor);
}
