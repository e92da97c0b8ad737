#pragma once
// The parts visible wheels are made of, registered as prefabs:
//   "Tires/Tire"        root "Tire" with the child "Side" (the tire template mesh, content/Resources/Wheels/Tire)
//   "Rims/<name>"       one per rim design of content/Resources/Wheels/Rims
//   "Wheels/Brake-Disk" the brake disk
// All are modelled for a wheel of 1 m diameter and 315 mm width with the axle along x.
// The tire template keeps its inner ring (the vertices against the rim) at fixed indices: 2, 72, the odd
// indices 3..71, 75, 142 and the even indices 76..141; every other vertex belongs to the sidewalls'
// outer part and the tread.
#include <memory>
#include <string>
#include <vector>

class Mesh;

class WheelParts {
public:
    // Registers (or refreshes) the prefabs above. Cheap to call again.
    static void RegisterPrefabs();
    // Whether a tire template vertex index is on the inner ring.
    static bool IsInnerRingVertex(int index);
    // The shared template meshes (never edit them; copy first).
    static std::shared_ptr<Mesh> TireMesh();
    static std::shared_ptr<Mesh> BrakeDiskMesh();
    static std::shared_ptr<Mesh> RimMesh(const std::string& rimName);
    // Resource paths of the rims, in the order of the rim list ("Rims/Rim-01", ...).
    static std::vector<std::string> RimPaths();
};
