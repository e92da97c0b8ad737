#pragma once
// A collider made of triangles in the object's local space. Static mesh colliders keep every triangle;
// a convex one (and any mesh under a non-kinematic rigidbody) uses the hull of the vertices.
#include <vector>

#include "engine/math/Vector3.h"
#include "physics/Collider.h"

class Mesh;

class MeshCollider : public Collider {
public:
    // Takes the mesh's vertices and triangles as they are now (call again after editing the mesh).
    void SetSharedMesh(const Mesh* mesh);
    bool convex() const { return convex_; }
    void SetConvex(bool convex);
    // Three indices per triangle into vertices; indices out of range drop their triangle.
    void SetTriangles(std::vector<Vector3> vertices, std::vector<int> triangles);
    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<int>& triangles() const { return triangles_; }

private:
    bool convex_ = false;
    std::vector<Vector3> vertices_;
    std::vector<int> triangles_;
};
