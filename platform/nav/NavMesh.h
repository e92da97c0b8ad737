#pragma once
// The navigation mesh of the loaded world (Recast builds it, Detour answers queries). One mesh at a
// time, built from a scene's static, solid colliders or from triangles; Engine::Shutdown drops it.
#include <vector>

#include "engine/math/Vector3.h"
#include "nav/NavMeshPath.h"

struct NavMeshBuildSettings {
    float agentRadius = 0.5f;  // walkable area keeps this far from walls
    float agentHeight = 2.0f;
    float agentClimb = 0.4f;   // highest step
    float agentSlope = 45.0f;  // steepest walkable slope, degrees
    float cellSize = 0.3f;
    float cellHeight = 0.2f;
    int tileSize = 128;  // cells per tile side
    // Colliders on these layers count as geometry.
    int layerMask = ~0;
};

struct NavMeshHit {
    Vector3 position;
    Vector3 normal;
    float distance = 0.0f;
    bool hit = false;
};

class NavMesh {
public:
    static constexpr int AllAreas = -1;

    // Static, enabled, non-trigger colliders of every loaded scene (boxes, spheres and capsules as boxes,
    // mesh colliders as their triangles). Returns false (and keeps no mesh) when nothing walkable comes out.
    static bool BuildFromScene(const NavMeshBuildSettings& settings = {});
    // World-space triangles, three indices each; the upward side (front face) is the walkable one.
    static bool BuildFromTriangles(const std::vector<Vector3>& vertices, const std::vector<int>& triangles,
                                   const NavMeshBuildSettings& settings = {});
    static void Clear();
    static bool HasData();
    static int polygonCount();
    static const NavMeshBuildSettings& settings();

    // The nearest point on the mesh within maxDistance.
    static bool SamplePosition(const Vector3& sourcePosition, NavMeshHit& hit, float maxDistance,
                               int areaMask = AllAreas);
    // Corners of the shortest path; false (status PathInvalid) when either end is off the mesh.
    static bool CalculatePath(const Vector3& sourcePosition, const Vector3& targetPosition, int areaMask,
                              NavMeshPath& path);
    // Walks the surface from source towards target; true when an edge of the mesh stops it (hit holds where).
    static bool Raycast(const Vector3& sourcePosition, const Vector3& targetPosition, NavMeshHit& hit,
                        int areaMask = AllAreas);

    // For agents: the point reached moving over the surface from `from` towards `to` (stays on the mesh).
    static bool MoveAlongSurface(const Vector3& from, const Vector3& to, Vector3& result);
};
