#pragma once
// A model read from a glTF 2.0 file (.glb, or .gltf with external or embedded buffers and images): one Mesh
// per triangle primitive, one Material per glTF material (names kept), its textures as Texture2D, and its
// node tree. Instantiate builds a fresh game object tree that shares those meshes and materials; a caller
// needing its own material instance takes the renderer's materials() (copies), as usual.
//
// Handedness: glTF is right-handed (+Y up, +Z forward), the engine left-handed. X is mirrored: positions and
// normals get -x, rotations (x, y, z, w) become (x, -y, -z, w), scales stay, and every triangle's winding is
// reversed so it faces the same way. UV v becomes 1 - v (textures are stored bottom row first).
//
// Resources::Load<Model>("Models/Cars/Sedan") reads content/Resources/Models/Cars/Sedan.glb (or .gltf) once
// Model::Install() registered the loader; bundles load it by asset name through the same loader. A missing
// or malformed file logs one "[Model] Cannot load <file>: <reason>" line and gives nullptr.
//
// Skins and animations are not read yet. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/object/Object.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture2D.h"

class GameObject;
class Transform;

namespace models_detail {
class GltfReaderRun;
}

class Model : public Object {
public:
    // A drawn primitive: indexes into meshes() and materials().
    struct Part {
        int mesh = -1;
        int material = -1;
    };
    // A glTF node, already in the engine's frame. Unnamed nodes are "Node<index>".
    struct Node {
        std::string name;
        int parent = -1;
        std::vector<int> children;
        Vector3 localPosition = Vector3::zero;
        Quaternion localRotation = Quaternion::identity;
        Vector3 localScale = Vector3::one;
        std::vector<Part> parts;
    };

    // Reads a .glb or .gltf file (told apart by the binary header, not the extension).
    static std::unique_ptr<Model> LoadFromFile(const std::string& file);
    // Registers the Resources loader for Model (once is enough; again is harmless).
    static void Install();

    // A new root object named after the model holding the scene's root nodes, placed under `parent` with
    // identity local values. A node with one primitive draws it itself (MeshFilter + MeshRenderer); a node
    // with several gets one child per drawn primitive, named "<node>_<n>" (n from 0).
    GameObject* Instantiate(Transform* parent = nullptr) const;

    const std::vector<std::shared_ptr<Mesh>>& meshes() const { return meshes_; }
    const std::vector<std::shared_ptr<Material>>& materials() const { return materials_; }
    const std::vector<std::shared_ptr<Texture2D>>& textures() const { return textures_; }
    const std::vector<Node>& nodes() const { return nodes_; }
    // Indexes into nodes() of the scene's roots.
    const std::vector<int>& rootNodes() const { return roots_; }
    // The first material with this exact name, or nullptr.
    Material* FindMaterial(const std::string& name) const;

private:
    friend class models_detail::GltfReaderRun;
    GameObject* Build(int node, Transform* parent, std::vector<bool>& built) const;

    std::vector<std::shared_ptr<Mesh>> meshes_;
    std::vector<std::shared_ptr<Material>> materials_;
    std::vector<std::shared_ptr<Texture2D>> textures_;
    std::vector<Node> nodes_;
    std::vector<int> roots_;
};
