#pragma once
// Mesh geometry stored as data (content/Resources/...): positions, texture coordinates and triangles.
#include <memory>
#include <vector>

#include "engine/json/JsonUtility.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/object/ScriptableObject.h"

class Mesh;

class MeshData : public ScriptableObject {
public:
    std::vector<Vector3> Vertices;
    std::vector<Vector2> UV;
    std::vector<int> Triangles;
    BRIMOR_FIELDS(MeshData, Vertices, UV, Triangles)

    // A mesh of this geometry with normals and bounds computed.
    std::shared_ptr<Mesh> ToMesh(const std::string& name) const;
};
