#pragma once
// glTF 2.0 binary files: the writer (deterministic bytes) and a reader for --stats and --preview.
#include <cstdint>
#include <string>
#include <vector>

#include "Model.h"

namespace content {

// The file's bytes: 12-byte header, JSON chunk, BIN chunk. Positions and numbers are rounded to fixed steps
// so that the output never depends on the last bit of a float.
std::vector<uint8_t> WriteGlb(const Model& model);

// What a glb holds, flattened into the file's own (glTF) axes.
struct LoadedGlb {
    struct Mat {
        std::string name;
        float color[4] = {1, 1, 1, 1};
        float emissive[3] = {0, 0, 0};
        bool blend = false;
    };
    struct Tri {
        V3 p[3];
        int material = -1;
    };
    struct NodeInfo {
        std::string name;
        V3 world;    // world position of the node's origin
        V3 forward;  // world direction of the node's +z
        bool hasMesh = false;
        float tireRadius = 0.0f;
    };
    std::vector<Mat> materials;
    std::vector<Tri> triangles;
    std::vector<NodeInfo> nodes;
    std::string error;  // empty when the file read fine
};

LoadedGlb ReadGlb(const std::vector<uint8_t>& bytes);

}  // namespace content
