#pragma once
// Turns a glTF file into a Model (GltfReader.cpp is the one place that sees tinygltf).
#include <memory>
#include <string>

class Model;

namespace models_detail {

class GltfReader {
public:
    // nullptr after one "[Model] Cannot load <file>: ..." line.
    static std::unique_ptr<Model> Read(const std::string& file);
};

}  // namespace models_detail
