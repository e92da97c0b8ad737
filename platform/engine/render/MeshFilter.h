#pragma once
// Gives a renderer on the same object its mesh. sharedMesh is the mesh as given (shared or watched, see
// AssetHandle); reading mesh() the first time replaces it by a copy this filter owns, so edits through
// mesh() never reach other objects.
#include <memory>

#include "engine/assets/AssetHandle.h"
#include "engine/object/Component.h"
#include "engine/render/Mesh.h"

class MeshFilter : public Component {
public:
    Mesh* sharedMesh() const { return mesh_.get(); }
    void SetSharedMesh(Mesh* mesh);
    void SetSharedMesh(std::shared_ptr<Mesh> mesh);
    // This filter's own mesh: a copy of the shared mesh made on first use (an empty mesh when there is none).
    Mesh* mesh();
    void SetMesh(std::shared_ptr<Mesh> mesh);

private:
    AssetHandle<Mesh> mesh_;
    bool ownCopy_ = false;
};
