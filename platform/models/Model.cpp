/*
 * Serves glTF models as Resources assets and turns a loaded Model into game objects. Install
 * registers LoadModelAsset, which finds the file and passes it through LoadFromFile to GltfReader.
 * Instantiate then walks the node tree from the scene's roots, and Build makes one object per node
 * with renderers that share the model's meshes and materials.
 */
#include "platform/models/Model.h"

#include <typeindex>

#include "engine/assets/Resources.h"
#include "engine/object/Debug.h"
#include "engine/object/GameObject.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "platform/models/GltfReader.h"

namespace {

// `path` is a Resources path without extension, or a bundle's file with it.
std::unique_ptr<Object> LoadModelAsset(const std::string& path) {
    auto file = Resources::FindFile(path, {"", ".glb", ".gltf"});
    if (!file) {
        Debug::LogError("[Model] Cannot load " + path + ": no .glb or .gltf file.");
        return nullptr;
    }
    return Model::LoadFromFile(*file);
}

void AddRenderer(GameObject* go, const Model& model, const Model::Part& part) {
    // Both indexes must be set: the default -1 would turn into a huge size_t and read past the
    // vector.
    go->AddComponent<MeshFilter>()->SetSharedMesh(model.meshes()[static_cast<size_t>(part.mesh)]);
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(model.materials()[static_cast<size_t>(part.material)]);
}

}  // namespace

std::unique_ptr<Model> Model::LoadFromFile(const std::string& file) { return models_detail::GltfReader::Read(file); }

void Model::Install() { Resources::RegisterLoader(typeid(Model), LoadModelAsset); }

Material* Model::FindMaterial(const std::string& name) const {
    for (const auto& m : materials_)
        if (m->name() == name) return m.get();
    return nullptr;
}

GameObject* Model::Instantiate(Transform* parent) const {
    GameObject* root = GameObject::Create(name(), parent);
    // A node reached twice (a malformed file's shared child or cycle) is built once.
    std::vector<bool> built(nodes_.size(), false);
    for (int r : roots_) Build(r, root->transform(), built);
    return root;
}

GameObject* Model::Build(int index, Transform* parent, std::vector<bool>& built) const {
    // The first parent to reach a node keeps it, and marking it before the children are visited is
    // what ends a cycle. The callers ignore the null.
    if (built[static_cast<size_t>(index)]) return nullptr;
    built[static_cast<size_t>(index)] = true;
    const Node& node = nodes_[static_cast<size_t>(index)];
    GameObject* go = GameObject::Create(node.name, parent);
    Transform* t = go->transform();
    t->SetLocalPosition(node.localPosition);
    t->SetLocalRotation(node.localRotation);
    t->SetLocalScale(node.localScale);
    // A node without parts falls to the loop, which does nothing, and stays a bare transform for
    // its children.
    if (node.parts.size() == 1) {
        AddRenderer(go, *this, node.parts[0]);
    } else {
        for (size_t i = 0; i < node.parts.size(); ++i)
            AddRenderer(GameObject::Create(node.name + "_" + std::to_string(i), t), *this, node.parts[i]);
    }
    for (int c : node.children) Build(c, t, built);
    return go;
}
