#pragma once
// Draws the mesh of the MeshFilter on the same object, one material per submesh.
#include "engine/render/Renderer.h"

class MeshRenderer : public Renderer {
public:
    // The mesh's bounds carried into world space (a zero box at the object's position without a mesh).
    Bounds bounds() const override;
};
