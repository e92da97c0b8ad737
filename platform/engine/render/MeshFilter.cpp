/*
 * Switches between a mesh used as given and a private one; ownCopy_ records which of them mesh_
 * holds.
 */
#include "engine/render/MeshFilter.h"

void MeshFilter::SetSharedMesh(Mesh* mesh) {
    mesh_ = mesh;
    ownCopy_ = false;
}

void MeshFilter::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
    mesh_ = std::move(mesh);
    ownCopy_ = false;
}

Mesh* MeshFilter::mesh() {
    if (!ownCopy_ || !mesh_) {
        Mesh* shared = mesh_.get();
        std::shared_ptr<Mesh> copy = shared ? shared->Clone() : std::make_shared<Mesh>();
        if (shared) copy->SetName(shared->name() + " Instance");
        mesh_ = std::move(copy);
        ownCopy_ = true;
    }
    return mesh_.get();
}

void MeshFilter::SetMesh(std::shared_ptr<Mesh> mesh) {
    mesh_ = std::move(mesh);
    // Counts as owned at once, so mesh() returns this mesh itself instead of a clone.
    ownCopy_ = true;
}
