/*
 * Bakes walkable surfaces into a tiled Detour navigation mesh and answers path and position
 * queries on it. Triangles from scene colliders or from the caller are gathered in a Soup, which
 * Build cuts into square tiles; BuildTile runs Recast on each and hands back data that the Detour
 * mesh takes over. The finished mesh, its query object and the settings used live together in
 * g_nav, which is null until a build succeeds. Queries first snap their starting point to a
 * polygon with Nearest, let Detour work from there, and return false when there is no mesh.
 */
#include "nav/NavMesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/object/Debug.h"
#include "engine/object/Engine.h"
#include "engine/object/GameObject.h"
#include "engine/render/Mesh.h"
#include "physics/BoxCollider.h"
#include "physics/CapsuleCollider.h"
#include "physics/MeshCollider.h"
#include "physics/Rigidbody.h"
#include "physics/SphereCollider.h"

namespace {

// Size of the polygon buffers on the stack; a route that needs more polygons is cut short by
// Detour and leaves CalculatePath as partial.
constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 256;
// Filter selects polygons by flag, so a polygon whose flags stay 0 is not matched by a query.
constexpr unsigned short kWalkableFlag = 1;

struct NavState {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    NavMeshBuildSettings settings;
    int polygons = 0;

    // The query points at the mesh, so it is freed first. Both calls accept null, which lets a
    // half-built state be dropped when Build fails early.
    ~NavState() {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }
};

// Set only at the end of a successful Build, so a non-null pointer means that mesh and query are
// both ready.
std::unique_ptr<NavState> g_nav;

// The mesh goes with the engine session that built it.
void HookShutdown() {
    // One hook per session: the first build sees hooked -1 against session 0 and registers, later
    // builds find them equal and return. Shutdown raises session to 1, so the next build registers
    // again.
    static int hooked = -1;
    static int session = 0;
    if (hooked == session) return;
    hooked = session;
    Engine::AddShutdownHook([] {
        g_nav.reset();
        ++session;
    });
}

dtQueryFilter Filter(int areaMask) {
    dtQueryFilter f;
    // Only bit 0 of the mask counts, since BuildTile gives walkable polygons area 0. Without that
    // bit the include flags are 0 and no polygon passes.
    f.setIncludeFlags((areaMask & 1) ? 0xffff : 0);
    f.setExcludeFlags(0);
    return f;
}

void Put(float* out, const Vector3& v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}
Vector3 Get(const float* p) { return Vector3(p[0], p[1], p[2]); }

// Half extents of the search box around a point that should lie on the mesh.
void SearchBox(float* ext, float horizontal, float vertical) {
    ext[0] = horizontal;
    ext[1] = vertical;
    ext[2] = horizontal;
}

// Convex footprint (x, z) and height range of a solid box: Recast sees only surfaces, so without this
// the hollow inside of a box would be walkable floor.
struct Solid {
    std::vector<float> footprint;  // x, y, z per corner; y unused
    float minY = 0.0f, maxY = 0.0f;
    float minX = 0.0f, maxX = 0.0f, minZ = 0.0f, maxZ = 0.0f;
};

// The convex hull of points on the ground plane (gift wrapping; a box gives at most 8 points).
std::vector<Vector3> FlatHull(std::vector<Vector3> pts) {
    std::vector<Vector3> hull;
    if (pts.size() < 3) return pts;
    // The point with the smallest x, and the smallest z on a tie, is certain to be on the hull, so
    // the walk can start there.
    size_t start = 0;
    for (size_t i = 1; i < pts.size(); ++i)
        if (pts[i].x < pts[start].x || (pts[i].x == pts[start].x && pts[i].z < pts[start].z)) start = i;
    size_t p = start;
    do {
        hull.push_back(pts[p]);
        size_t q = (p + 1) % pts.size();
        // A negative cross product means r lies outside the line from p to q, so r takes over as
        // the next corner. Among points in line the farthest wins, which skips points midway along
        // an edge and duplicates of p.
        for (size_t r = 0; r < pts.size(); ++r) {
            const float cross =
                (pts[q].x - pts[p].x) * (pts[r].z - pts[p].z) - (pts[q].z - pts[p].z) * (pts[r].x - pts[p].x);
            const float dq = (pts[q] - pts[p]).sqrMagnitude(), dr = (pts[r] - pts[p]).sqrMagnitude();
            if (cross < 0.0f || (cross == 0.0f && dr > dq)) q = r;
        }
        // The size test ends the walk even if rounding keeps it from coming back to the exact
        // start index.
        p = q;
    } while (p != start && hull.size() <= pts.size());
    return hull;
}

// Triangles in world space with their bounds, for per-tile culling.
struct Soup {
    // Filled by AddBox alone; mesh colliders and caller triangles add surfaces but no solid, so
    // their insides are not cleared.
    std::vector<Solid> solids;
    std::vector<float> verts;
    std::vector<int> tris;
    std::vector<float> triMinX, triMaxX, triMinZ, triMaxZ;

    // Must run after the last triangle is added and before BuildTile, which reads the four bounds
    // arrays by triangle number.
    void Finish() {
        const size_t n = tris.size() / 3;
        triMinX.resize(n);
        triMaxX.resize(n);
        triMinZ.resize(n);
        triMaxZ.resize(n);
        for (size_t t = 0; t < n; ++t) {
            float mnx = 1e30f, mxx = -1e30f, mnz = 1e30f, mxz = -1e30f;
            for (int k = 0; k < 3; ++k) {
                const float* v = &verts[tris[t * 3 + k] * 3];
                mnx = std::min(mnx, v[0]);
                mxx = std::max(mxx, v[0]);
                mnz = std::min(mnz, v[2]);
                mxz = std::max(mxz, v[2]);
            }
            triMinX[t] = mnx;
            triMaxX[t] = mxx;
            triMinZ[t] = mnz;
            triMaxZ[t] = mxz;
        }
    }
    int AddVertex(const Vector3& v) {
        verts.insert(verts.end(), {v.x, v.y, v.z});
        return static_cast<int>(verts.size() / 3) - 1;
    }
    // Wound so that Recast sees `outward` as the triangle's up side.
    void AddTriangle(int a, int b, int c, const Vector3& outward) {
        const Vector3 va = Get(&verts[a * 3]), vb = Get(&verts[b * 3]), vc = Get(&verts[c * 3]);
        // The cross product of the two edges is the normal that Recast tests against the slope
        // limit; swapping two corners turns it round when it points into the box.
        if (Vector3::Dot(Vector3::Cross(vb - va, vc - va), outward) < 0.0f) std::swap(b, c);
        tris.insert(tris.end(), {a, b, c});
    }
    // A box from a transform's matrix and a local centre and size.
    void AddBox(const Transform* t, const Vector3& center, const Vector3& size) {
        int idx[8];
        const Vector3 h = size * 0.5f;
        // Corner i takes plus half the size on x, y or z where bit 0, 1 or 2 is set, so i = 5 is
        // (+x, -y, +z).
        for (int i = 0; i < 8; ++i) {
            const Vector3 local = center + Vector3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
            idx[i] = AddVertex(t->TransformPoint(local));
        }
        const Vector3 c = t->TransformPoint(center);
        Solid solid;
        std::vector<Vector3> corners;
        solid.minY = 1e30f;
        solid.maxY = -1e30f;
        for (int i = 0; i < 8; ++i) {
            const Vector3 p = Get(&verts[idx[i] * 3]);
            // Height is dropped for the footprint. In an unrotated box the eight corners fall on
            // four spots, and the hull keeps four.
            corners.push_back(Vector3(p.x, 0.0f, p.z));
            solid.minY = std::min(solid.minY, p.y);
            solid.maxY = std::max(solid.maxY, p.y);
        }
        solid.minX = solid.minZ = 1e30f;
        solid.maxX = solid.maxZ = -1e30f;
        for (const Vector3& h2 : FlatHull(corners)) {
            solid.footprint.insert(solid.footprint.end(), {h2.x, 0.0f, h2.z});
            solid.minX = std::min(solid.minX, h2.x);
            solid.maxX = std::max(solid.maxX, h2.x);
            solid.minZ = std::min(solid.minZ, h2.z);
            solid.maxZ = std::max(solid.maxZ, h2.z);
        }
        // Nine floats are three corners, the fewest that enclose an area.
        if (solid.footprint.size() >= 9) solids.push_back(std::move(solid));
        // Faces as corner bit patterns: the axis bit fixed, the other two varying.
        for (int axis = 0; axis < 3; ++axis) {
            // For axis 0 and side 1, bit is 1, u is 2 and w is 4, so q becomes 1, 3, 7, 5: the
            // corners of the +x face in order around it, split into two triangles along the
            // diagonal from 1 to 7.
            const int bit = 1 << axis, u = 1 << ((axis + 1) % 3), w = 1 << ((axis + 2) % 3);
            for (int side = 0; side < 2; ++side) {
                const int base = side ? bit : 0;
                const int q[4] = {base, base | u, base | u | w, base | w};
                // q[0] and q[2] are diagonal, so their midpoint is the face centre, and the vector
                // to it from the box centre points outward however the transform rotates or
                // mirrors the box.
                const Vector3 faceCentre = (Get(&verts[idx[q[0]] * 3]) + Get(&verts[idx[q[2]] * 3])) * 0.5f;
                const Vector3 out = faceCentre - c;
                AddTriangle(idx[q[0]], idx[q[1]], idx[q[2]], out);
                AddTriangle(idx[q[0]], idx[q[2]], idx[q[3]], out);
            }
        }
    }
};

bool Gather(Soup& soup, int layerMask) {
    for (Collider* c : FindObjectsOfType<Collider>()) {
        if (!c->isActiveAndEnabled() || c->isTrigger()) continue;
        // Layer 3 is taken when bit 3 of the mask (value 8) is set.
        if (!((layerMask >> (c->gameObject()->layer() & 31)) & 1)) continue;
        Rigidbody* rb = c->attachedRigidbody();
        if (rb && !rb->isKinematic()) continue;  // things that move are not ground
        const Transform* t = c->transform();
        if (auto* box = dynamic_cast<BoxCollider*>(c)) {
            soup.AddBox(t, box->center(), box->size());
        } else if (auto* sphere = dynamic_cast<SphereCollider*>(c)) {
            // Spheres and capsules enter as their local bounding boxes, so the baked ground treats
            // them as flat-topped blocks.
            const float d = sphere->radius() * 2.0f;
            soup.AddBox(t, sphere->center(), Vector3(d, d, d));
        } else if (auto* cap = dynamic_cast<CapsuleCollider*>(c)) {
            Vector3 size(cap->radius() * 2.0f, cap->radius() * 2.0f, cap->radius() * 2.0f);
            // A capsule of radius 0.5 and height 2 along y becomes a 1 x 2 x 1 box; a height below
            // the diameter is raised to the diameter.
            size[cap->direction()] = std::max(cap->height(), cap->radius() * 2.0f);
            soup.AddBox(t, cap->center(), size);
        } else if (auto* mesh = dynamic_cast<MeshCollider*>(c)) {
            // The collider's indices start at 0, so they are shifted by the vertices already in
            // the soup: after one box, base is 8 and triangle (0, 1, 2) becomes (8, 9, 10).
            const int base = static_cast<int>(soup.verts.size() / 3);
            for (const Vector3& v : mesh->vertices()) soup.AddVertex(t->TransformPoint(v));
            const auto& tris = mesh->triangles();
            const int n = static_cast<int>(mesh->vertices().size());
            for (size_t i = 0; i + 2 < tris.size(); i += 3) {
                if (tris[i] < 0 || tris[i + 1] < 0 || tris[i + 2] < 0 || tris[i] >= n || tris[i + 1] >= n ||
                    tris[i + 2] >= n)
                    continue;
                // The mesh's own winding is kept, so only faces whose edge cross product points
                // upward can count as floor.
                soup.tris.insert(soup.tris.end(), {base + tris[i], base + tris[i + 1], base + tris[i + 2]});
            }
        }
    }
    return !soup.tris.empty();
}

// Owns BuildTile's intermediate results, so each early return frees what was allocated so far.
// Members not yet reached are null, which Recast's free functions accept.
struct RecastScratch {
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* cset = nullptr;
    rcPolyMesh* pmesh = nullptr;
    rcPolyMeshDetail* dmesh = nullptr;
    ~RecastScratch() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    }
};

// One tile's Detour data, or nothing when the tile holds no walkable polygon.
unsigned char* BuildTile(rcContext& ctx, const Soup& soup, const NavMeshBuildSettings& s, const float* meshMin,
                         const float* meshMax, int tx, int ty, int& dataSize, int& polys) {
    rcConfig cfg;
    std::memset(&cfg, 0, sizeof(cfg));
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentSlope;
    // Recast counts in whole cells. Height and radius round up while climb rounds down, so
    // rounding errs on the side of less walkable ground: with cells of 0.25, a height of 1.9 gives
    // 8, a climb of 0.6 gives 2 and a radius of 0.6 gives 3.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    // Six is the most corners Detour allows per polygon.
    cfg.maxVertsPerPoly = 6;
    cfg.tileSize = s.tileSize;
    // The border lets erosion and region building see the geometry next door; without it, tile
    // edges would be eroded like walls and neighbours would not join. A radius of 3 cells gives a
    // border of 6, and a 64-cell tile is then built 76 cells wide.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch * 1.0f;
    const float tileWorld = cfg.tileSize * cfg.cs;
    // With cells of 0.25 and 64 cells per tile, tileWorld is 16. Tile 1 covers 16 to 32 measured
    // from meshMin, and a 6-cell border widens that to 14.5 to 33.5.
    cfg.bmin[0] = meshMin[0] + tx * tileWorld - cfg.borderSize * cfg.cs;
    cfg.bmin[1] = meshMin[1];
    cfg.bmin[2] = meshMin[2] + ty * tileWorld - cfg.borderSize * cfg.cs;
    cfg.bmax[0] = meshMin[0] + (tx + 1) * tileWorld + cfg.borderSize * cfg.cs;
    cfg.bmax[1] = meshMax[1];
    cfg.bmax[2] = meshMin[2] + (ty + 1) * tileWorld + cfg.borderSize * cfg.cs;

    // Triangles touching the tile (with its border).
    std::vector<int> tris;
    const size_t nt = soup.tris.size() / 3;
    for (size_t t = 0; t < nt; ++t) {
        // Only bounding rectangles are compared, so a triangle that merely passes near the tile
        // may be kept; rasterizing clips it.
        if (soup.triMaxX[t] < cfg.bmin[0] || soup.triMinX[t] > cfg.bmax[0]) continue;
        if (soup.triMaxZ[t] < cfg.bmin[2] || soup.triMinZ[t] > cfg.bmax[2]) continue;
        tris.insert(tris.end(), {soup.tris[t * 3], soup.tris[t * 3 + 1], soup.tris[t * 3 + 2]});
    }
    if (tris.empty()) return nullptr;
    const int nverts = static_cast<int>(soup.verts.size() / 3);
    const int ntris = static_cast<int>(tris.size() / 3);

    RecastScratch r;
    r.solid = rcAllocHeightfield();
    if (!r.solid || !rcCreateHeightfield(&ctx, *r.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return nullptr;
    // 0 is Recast's null area; the next call marks the triangles within the slope limit as
    // walkable. Steeper ones are still rasterized and act as obstacles.
    std::vector<unsigned char> areas(ntris, 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, soup.verts.data(), nverts, tris.data(), ntris, areas.data());
    if (!rcRasterizeTriangles(&ctx, soup.verts.data(), nverts, tris.data(), areas.data(), ntris, *r.solid,
                              cfg.walkableClimb))
        return nullptr;
    // The filters edit the solid spans, so they must run before the compact field is built from
    // them. The first lets the agent step onto low obstacles such as kerbs, the second clears
    // spans beside a drop larger than the climb, and the third clears spans without enough
    // headroom.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *r.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *r.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *r.solid);
    r.chf = rcAllocCompactHeightfield();
    if (!r.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *r.solid, *r.chf))
        return nullptr;
    // Floors inside solid boxes are no floors (their tops stay).
    for (const Solid& b : soup.solids) {
        if (b.maxX < cfg.bmin[0] || b.minX > cfg.bmax[0] || b.maxZ < cfg.bmin[2] || b.minZ > cfg.bmax[2]) continue;
        // The cut stops 1.5 cells below the top: for a box from 0 to 1 with cells 0.2 high, floors
        // up to 0.7 are cleared and the top at 1 stays. It has to come before erosion, so that the
        // agent's radius is also kept from the cleared area.
        rcMarkConvexPolyArea(&ctx, b.footprint.data(), static_cast<int>(b.footprint.size() / 3), b.minY,
                             b.maxY - cfg.ch * 1.5f, RC_NULL_AREA, *r.chf);
    }
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *r.chf)) return nullptr;
    // Regions are grown from this distance field, which has to be measured on the eroded area, so
    // the three steps cannot change places.
    if (!rcBuildDistanceField(&ctx, *r.chf)) return nullptr;
    if (!rcBuildRegions(&ctx, *r.chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return nullptr;
    r.cset = rcAllocContourSet();
    if (!r.cset || !rcBuildContours(&ctx, *r.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *r.cset)) return nullptr;
    if (r.cset->nconts == 0) return nullptr;
    r.pmesh = rcAllocPolyMesh();
    if (!r.pmesh || !rcBuildPolyMesh(&ctx, *r.cset, cfg.maxVertsPerPoly, *r.pmesh)) return nullptr;
    r.dmesh = rcAllocPolyMeshDetail();
    if (!r.dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *r.pmesh, *r.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *r.dmesh))
        return nullptr;
    if (r.pmesh->npolys == 0) return nullptr;
    for (int i = 0; i < r.pmesh->npolys; ++i) {
        // The flag must be set before the next line rewrites the area it tests. Area 0 is what bit
        // 0 of an area mask selects.
        r.pmesh->flags[i] = r.pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;
        if (r.pmesh->areas[i] == RC_WALKABLE_AREA) r.pmesh->areas[i] = 0;
    }

    dtNavMeshCreateParams p;
    std::memset(&p, 0, sizeof(p));
    p.verts = r.pmesh->verts;
    p.vertCount = r.pmesh->nverts;
    p.polys = r.pmesh->polys;
    p.polyAreas = r.pmesh->areas;
    p.polyFlags = r.pmesh->flags;
    p.polyCount = r.pmesh->npolys;
    p.nvp = r.pmesh->nvp;
    p.detailMeshes = r.dmesh->meshes;
    p.detailVerts = r.dmesh->verts;
    p.detailVertsCount = r.dmesh->nverts;
    p.detailTris = r.dmesh->tris;
    p.detailTriCount = r.dmesh->ntris;
    // Detour takes the agent's sizes in world units, not the rounded cell counts in cfg.
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.agentClimb;
    p.tileX = tx;
    p.tileY = ty;
    p.tileLayer = 0;
    rcVcopy(p.bmin, r.pmesh->bmin);
    rcVcopy(p.bmax, r.pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    // Detour packs its own copy of the polygons, so the scratch data can go on return. The new
    // buffer belongs to the caller, who must hand it to a mesh or dtFree it.
    if (!dtCreateNavMeshData(&p, &data, &dataSize)) return nullptr;
    polys = r.pmesh->npolys;
    return data;
}

bool Build(Soup& soup, const NavMeshBuildSettings& settings) {
    // Dropping the old mesh first means that a failure below leaves no mesh rather than a stale
    // one.
    NavMesh::Clear();
    if (soup.tris.empty()) return false;
    soup.Finish();
    NavMeshBuildSettings s = settings;
    // The lower limits keep the divisions by cell size away from zero. The adjusted copy is what
    // gets stored, so settings() reports the values really used.
    s.cellSize = std::max(0.05f, s.cellSize);
    s.cellHeight = std::max(0.02f, s.cellHeight);
    s.tileSize = std::clamp(s.tileSize, 16, 1024);

    float bmin[3], bmax[3];
    rcCalcBounds(soup.verts.data(), static_cast<int>(soup.verts.size() / 3), bmin, bmax);
    int gw = 0, gh = 0;
    rcCalcGridSize(bmin, bmax, s.cellSize, &gw, &gh);
    // Rounds up so that a partly filled last tile counts: 150 cells at 64 per tile give (150 + 63)
    // / 64 = 3.
    const int tw = (gw + s.tileSize - 1) / s.tileSize;
    const int th = (gh + s.tileSize - 1) / s.tileSize;

    auto state = std::make_unique<NavState>();
    state->settings = s;
    state->mesh = dtAllocNavMesh();
    dtNavMeshParams params;
    std::memset(&params, 0, sizeof(params));
    rcVcopy(params.orig, bmin);
    params.tileWidth = s.tileSize * s.cellSize;
    params.tileHeight = s.tileSize * s.cellSize;
    // Tile and polygon ids share 22 bits of a poly reference.
    int tileBits = 1;
    while ((1 << tileBits) < tw * th && tileBits < 14) ++tileBits;
    // Twelve tiles need 4 bits, which gives 16 tile slots and 1 << 18 = 262144 polygons per tile.
    // Using 22 bits leaves 10 of a 32-bit reference for Detour's salt, the least that init
    // accepts.
    params.maxTiles = 1 << tileBits;
    params.maxPolys = 1 << (22 - tileBits);
    if (!state->mesh || dtStatusFailed(state->mesh->init(&params))) {
        Debug::LogError("[NavMesh] Could not create the navigation mesh.");
        return false;
    }
    // Passing false turns off Recast's logging and timers.
    rcContext ctx(false);
    for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x) {
            int size = 0, polys = 0;
            unsigned char* data = BuildTile(ctx, soup, s, bmin, bmax, x, y, size, polys);
            if (!data) continue;
            // DT_TILE_FREE_DATA makes the mesh owner of the buffer once the tile is added; after a
            // failure it is still ours to free.
            if (dtStatusFailed(state->mesh->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr))) {
                dtFree(data);
                continue;
            }
            state->polygons += polys;
        }
    if (state->polygons == 0) return false;
    state->query = dtAllocNavMeshQuery();
    // 4096 is the limit on search nodes; a search that runs out of them yields the best route
    // found so far.
    if (!state->query || dtStatusFailed(state->query->init(state->mesh, 4096))) {
        Debug::LogError("[NavMesh] Could not create the navigation query.");
        return false;
    }
    g_nav = std::move(state);
    HookShutdown();
    return true;
}

// The polygon under (or nearest to) a point within a search box.
bool Nearest(const Vector3& p, float horizontal, float vertical, const dtQueryFilter& f, dtPolyRef& ref, float* out) {
    if (!g_nav) return false;
    float c[3], ext[3];
    Put(c, p);
    SearchBox(ext, horizontal, vertical);
    ref = 0;
    // Detour reports success with ref 0 when the box holds no matching polygon, so both must be
    // checked. The contents of out count only when this returns true.
    if (dtStatusFailed(g_nav->query->findNearestPoly(c, ext, &f, &ref, out)) || !ref) return false;
    return true;
}

}  // namespace

float NavMeshPath::length() const {
    float d = 0.0f;
    // Corners (0, 0, 0), (3, 0, 4) and (3, 0, 10) give 5 + 6 = 11; fewer than two corners give 0.
    for (size_t i = 1; i < corners_.size(); ++i) d += Vector3::Distance(corners_[i - 1], corners_[i]);
    return d;
}

bool NavMesh::BuildFromScene(const NavMeshBuildSettings& settings) {
    Soup soup;
    if (!Gather(soup, settings.layerMask)) {
        // Build, which otherwise does the clearing, is not reached on this path.
        Clear();
        return false;
    }
    return Build(soup, settings);
}

bool NavMesh::BuildFromTriangles(const std::vector<Vector3>& vertices, const std::vector<int>& triangles,
                                 const NavMeshBuildSettings& settings) {
    Soup soup;
    // Vertices are taken as world positions, and one that no triangle uses still widens the bounds
    // that Build divides into tiles.
    for (const Vector3& v : vertices) soup.AddVertex(v);
    const int n = static_cast<int>(vertices.size());
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const int a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        // A bad index drops the whole triangle, since Finish would otherwise read outside the
        // vertex array.
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
        soup.tris.insert(soup.tris.end(), {a, b, c});
    }
    return Build(soup, settings);
}

void NavMesh::Clear() { g_nav.reset(); }
bool NavMesh::HasData() { return g_nav != nullptr; }
int NavMesh::polygonCount() { return g_nav ? g_nav->polygons : 0; }
const NavMeshBuildSettings& NavMesh::settings() {
    static const NavMeshBuildSettings none;
    // The reference points into the live mesh and goes stale once Clear or a new build drops it,
    // so a caller who wants to keep the values must copy them.
    return g_nav ? g_nav->settings : none;
}

bool NavMesh::SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance, int areaMask) {
    hit = NavMeshHit{};
    // The negated test refuses NaN as well as zero and negative distances.
    if (!g_nav || !(maxDistance > 0.0f)) return false;
    const dtQueryFilter f = Filter(areaMask);
    dtPolyRef ref = 0;
    float pt[3];
    if (!Nearest(source, maxDistance, maxDistance, f, ref, pt)) return false;
    const Vector3 p = Get(pt);
    const float d = Vector3::Distance(p, source);
    // The search covers a box, whose corners lie beyond the allowed distance: with a limit of 1, a
    // point 0.8 away on both x and z is in the box but about 1.13 off.
    if (d > maxDistance) return false;
    hit.position = p;
    // Straight up whatever the slope of the polygon found.
    hit.normal = Vector3::up;
    hit.distance = d;
    hit.hit = true;
    return true;
}

bool NavMesh::CalculatePath(const Vector3& source, const Vector3& target, int areaMask, NavMeshPath& path) {
    // Cleared before anything can fail, so a false return leaves no corners from an earlier call.
    path.ClearCorners();
    if (!g_nav) return false;
    const dtQueryFilter f = Filter(areaMask);
    const float reach = std::max(2.0f, g_nav->settings.agentRadius * 2.0f);
    const float vertical = std::max(2.0f, g_nav->settings.agentHeight);
    dtPolyRef startRef = 0, endRef = 0;
    float start[3], end[3];
    if (!Nearest(source, reach, vertical, f, startRef, start) || !Nearest(target, reach, vertical, f, endRef, end))
        return false;
    dtPolyRef polys[kMaxPathPolys];
    int npolys = 0;
    if (dtStatusFailed(g_nav->query->findPath(startRef, endRef, start, end, &f, polys, &npolys, kMaxPathPolys)) ||
        npolys == 0)
        return false;
    // When the target cannot be reached, Detour still succeeds with a route to the polygon closest
    // to it, so only the last polygon tells whether the path is complete.
    bool complete = polys[npolys - 1] == endRef;
    float goal[3];
    rcVcopy(goal, end);
    // On a partial path, end lies outside the last polygon, so the goal is pulled to the closest
    // point on it.
    if (!complete) g_nav->query->closestPointOnPoly(polys[npolys - 1], end, goal, nullptr);
    float corners[kMaxCorners * 3];
    int ncorners = 0;
    // Pulls the run of polygons tight, leaving points only where the route has to turn, besides
    // its ends.
    if (dtStatusFailed(g_nav->query->findStraightPath(start, goal, polys, npolys, corners, nullptr, nullptr, &ncorners,
                                                      kMaxCorners)))
        return false;
    std::vector<Vector3> out;
    for (int i = 0; i < ncorners; ++i) out.push_back(Get(&corners[i * 3]));
    path.Set(std::move(out), complete ? NavMeshPathStatus::PathComplete : NavMeshPathStatus::PathPartial);
    return true;
}

bool NavMesh::Raycast(const Vector3& source, const Vector3& target, NavMeshHit& hit, int areaMask) {
    hit = NavMeshHit{};
    if (!g_nav) return false;
    const dtQueryFilter f = Filter(areaMask);
    dtPolyRef ref = 0;
    float start[3];
    if (!Nearest(source, 2.0f, std::max(2.0f, g_nav->settings.agentHeight), f, ref, start)) {
        // Returning true means blocked, so a source with no mesh nearby counts as stopped on the
        // spot.
        hit.position = source;
        hit.hit = true;
        return true;
    }
    float end[3], t = 0.0f, normal[3] = {0, 0, 0};
    Put(end, target);
    dtPolyRef visited[kMaxPathPolys];
    int nvisited = 0;
    g_nav->query->raycast(ref, start, end, &f, &t, normal, visited, &nvisited, kMaxPathPolys);
    const Vector3 s = Get(start);
    // Detour sets t to FLT_MAX when the end is reached without meeting a wall; otherwise t is the
    // fraction of the way to the wall.
    if (t > 1.0f) {
        hit.position = target;
        hit.distance = Vector3::Distance(s, target);
        return false;
    }
    // From x = 0 towards x = 10, a t of 0.4 puts the hit at 4. Its height is interpolated along
    // that line, not read from the mesh.
    hit.position = s + (target - s) * t;
    hit.normal = Get(normal);
    hit.distance = Vector3::Distance(s, hit.position);
    hit.hit = true;
    return true;
}

bool NavMesh::MoveAlongSurface(const Vector3& from, const Vector3& to, Vector3& result) {
    if (!g_nav) return false;
    const dtQueryFilter f = Filter(AllAreas);
    dtPolyRef ref = 0;
    float start[3];
    // On failure result is left untouched, so the caller must check the return value before using
    // it.
    if (!Nearest(from, 1.0f, std::max(2.0f, g_nav->settings.agentHeight), f, ref, start)) return false;
    float end[3], res[3];
    Put(end, to);
    dtPolyRef visited[16];
    int nvisited = 0;
    // Slides along borders where Raycast would stop. The buffer holds 16 polygons, which suits
    // short steps.
    if (dtStatusFailed(g_nav->query->moveAlongSurface(ref, start, end, &f, res, visited, &nvisited, 16))) return false;
    // Height from the polygon we ended on.
    float h = res[1];
    // moveAlongSurface does not fit its result to the surface height, so y is read from the last
    // polygon visited, where the move ended. If that lookup fails, the y it returned stays.
    if (nvisited > 0 && dtStatusSucceed(g_nav->query->getPolyHeight(visited[nvisited - 1], res, &h))) res[1] = h;
    result = Get(res);
    return true;
}
