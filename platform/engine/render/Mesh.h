#pragma once
// Triangle geometry: per-vertex arrays and one index list per submesh. Meshes are always readable.
// Setting triangles that point past the vertex array (or whose count is not a multiple of 3) logs an error
// and leaves the submesh as it was.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "engine/object/Object.h"

class Mesh : public Object {
public:
    Mesh() = default;
    explicit Mesh(const std::string& name) : Object(name) {}
    // A copy of all data, with the same name.
    std::shared_ptr<Mesh> Clone() const;

    const std::vector<Vector3>& vertices() const { return vertices_; }
    // Changing the vertex count drops per-vertex arrays of another length.
    void SetVertices(const std::vector<Vector3>& v);
    const std::vector<Vector3>& normals() const { return normals_; }
    void SetNormals(const std::vector<Vector3>& v) {
        normals_ = v;
        Touch();
    }
    const std::vector<Vector4>& tangents() const { return tangents_; }
    void SetTangents(const std::vector<Vector4>& v) {
        tangents_ = v;
        Touch();
    }
    const std::vector<Vector2>& uv() const { return uv_; }
    void SetUV(const std::vector<Vector2>& v) {
        uv_ = v;
        Touch();
    }
    const std::vector<Vector2>& uv2() const { return uv2_; }
    void SetUV2(const std::vector<Vector2>& v) {
        uv2_ = v;
        Touch();
    }
    const std::vector<Color>& colors() const { return colors_; }
    void SetColors(const std::vector<Color>& v) {
        colors_ = v;
        Touch();
    }
    std::vector<Color32> colors32() const;
    void SetColors32(const std::vector<Color32>& v);
    int vertexCount() const { return static_cast<int>(vertices_.size()); }

    // Every submesh's triangles, one after the other.
    std::vector<int> triangles() const;
    // Makes one submesh holding these triangles.
    void SetTriangles(const std::vector<int>& triangles);
    void SetTriangles(const std::vector<int>& triangles, int submesh, bool calculateBounds = true);
    const std::vector<int>& GetTriangles(int submesh) const;
    int subMeshCount() const { return static_cast<int>(submeshes_.size()); }
    // Extra submeshes start empty; fewer drops the last ones.
    void SetSubMeshCount(int count);

    const Bounds& bounds() const { return bounds_; }
    void SetBounds(const Bounds& b) { bounds_ = b; }
    void RecalculateBounds();
    // Smooth normals: each vertex gets the area-weighted sum of its triangles' normals (vertices are not
    // merged by position, so split vertices keep hard edges).
    void RecalculateNormals();
    void RecalculateTangents();
    // Removes vertex data and triangles.
    void Clear(bool keepVertexLayout = true);
    void MarkDynamic() { dynamic_ = true; }
    bool isDynamic() const { return dynamic_; }
    bool isReadable() const { return true; }
    void UploadMeshData(bool /*markNoLongerReadable*/) { Touch(); }

    // Grows with every change, for backends that upload meshes.
    std::uint32_t version() const { return version_; }

private:
    void Touch() { ++version_; }
    bool CheckIndices(const std::vector<int>& triangles) const;

    std::vector<Vector3> vertices_;
    std::vector<Vector3> normals_;
    std::vector<Vector4> tangents_;
    std::vector<Vector2> uv_;
    std::vector<Vector2> uv2_;
    std::vector<Color> colors_;
    std::vector<std::vector<int>> submeshes_;
    Bounds bounds_;
    bool dynamic_ = false;
    std::uint32_t version_ = 0;
};
