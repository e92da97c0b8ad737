/*
 * Builds a glTF document in two parts: the public `json` tree, and a private byte string that the
 * buffer views point into. The calls that add data append to both and return the index of the new
 * view, accessor or image, which the caller then puts into meshes or textures, so data has to be
 * added before whatever refers to it. Nodes, materials and scenes are set straight on `json`.
 * Writing comes last, because it fills in "buffers" from the bytes gathered so far.
 */
#pragma once
// Writes small glTF files for the model tests: JSON built by hand, one binary buffer written beside it
// (.gltf + .bin), embedded as a data URI, or packed into a .glb.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

class GltfWriter {
public:
    nlohmann::json json = {{"asset", {{"version", "2.0"}}}};

    // A buffer view over `bytes` appended to the buffer (4-byte aligned).
    int AddView(const void* bytes, size_t size) {
        // Rounds up to a multiple of 4 by adding 3 and clearing the low two bits: 6 becomes 8,
        // while 8 stays 8. The padding comes before the offset is taken, so it belongs to no view.
        bin_.resize((bin_.size() + 3) & ~size_t(3), '\0');
        const size_t offset = bin_.size();
        bin_.append(static_cast<const char*>(bytes), size);
        // push_back on a key that does not exist yet turns the null value into an array, so no
        // list needs creating beforehand.
        json["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", size}});
        return static_cast<int>(json["bufferViews"].size()) - 1;
    }
    int AddAccessor(int view, int componentType, size_t count, const std::string& type) {
        json["accessors"].push_back(
            {{"bufferView", view}, {"componentType", componentType}, {"count", count}, {"type", type}});
        return static_cast<int>(json["accessors"].size()) - 1;
    }
    // Float attributes, `width` per element (2 VEC2, 3 VEC3).
    int Floats(const std::vector<float>& v, int width) {
        const int view = AddView(v.data(), v.size() * sizeof(float));
        // The count is in elements, not floats: 12 floats of width 3 make 4 vertices. Any width
        // other than 2 is labelled VEC3.
        return AddAccessor(view, 5126, v.size() / static_cast<size_t>(width), width == 2 ? "VEC2" : "VEC3");
    }
    // Indices stored with `bytes` per index (1, 2 or 4).
    int Indices(const std::vector<uint32_t>& idx, int bytes) {
        std::string packed;
        // Copies the first `bytes` bytes of each index, which are its low ones on a little-endian
        // machine. An index too large for the width loses its high bits: 300 in one byte would
        // become 44.
        for (uint32_t i : idx) packed.append(reinterpret_cast<const char*>(&i), static_cast<size_t>(bytes));
        const int view = AddView(packed.data(), packed.size());
        return AddAccessor(view, bytes == 1 ? 5121 : bytes == 2 ? 5123 : 5125, idx.size(), "SCALAR");
    }
    int Image(const std::vector<uint8_t>& png) {
        const int view = AddView(png.data(), png.size());
        json["images"].push_back({{"bufferView", view}, {"mimeType", "image/png"}});
        return static_cast<int>(json["images"].size()) - 1;
    }

    // `file` ends in .gltf: the buffer goes to <stem>.bin beside it, or into the JSON as a data URI.
    void WriteGltf(const std::string& file, bool embedded = false) {
        if (!bin_.empty()) {
            if (embedded) {
                json["buffers"] = {
                    {{"byteLength", bin_.size()}, {"uri", "data:application/octet-stream;base64," + Base64(bin_)}}};
            } else {
                // Drops the five characters of ".gltf", so a shorter file name or another
                // extension would give a wrong stem.
                const std::string binFile = file.substr(0, file.size() - 5) + ".bin";
                std::ofstream(binFile, std::ios::binary) << bin_;
                // The URI holds the bare file name, as glTF resolves it relative to the .gltf
                // file. Without a '/', npos + 1 is 0 and the whole name is kept.
                const std::string name = binFile.substr(binFile.find_last_of('/') + 1);
                json["buffers"] = {{{"byteLength", bin_.size()}, {"uri", name}}};
            }
        }
        std::ofstream(file, std::ios::binary) << json.dump();
    }
    void WriteGlb(const std::string& file) {
        // Pads a copy, so bin_ keeps its real length for byteLength. For example 134 bytes are
        // stored as a 136-byte chunk but declared as 134.
        std::string bin = bin_;
        bin.resize((bin.size() + 3) & ~size_t(3), '\0');
        if (!bin.empty()) json["buffers"] = {{{"byteLength", bin_.size()}}};
        std::string text = json.dump();
        // The JSON chunk is padded with spaces, which a parser skips, whereas zero bytes would not
        // be valid JSON.
        text.resize((text.size() + 3) & ~size_t(3), ' ');
        std::string out;
        auto u32 = [&](uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
        out += "glTF";
        u32(2);
        // Total file length: the 12-byte header, then 8 bytes of chunk header plus data per chunk.
        // With 100 bytes of JSON and 140 of binary that is 12 + 8 + 100 + 8 + 140 = 268.
        u32(static_cast<uint32_t>(12 + 8 + text.size() + (bin.empty() ? 0 : 8 + bin.size())));
        u32(static_cast<uint32_t>(text.size()));
        out += "JSON";
        out += text;
        if (!bin.empty()) {
            u32(static_cast<uint32_t>(bin.size()));
            // The explicit length keeps the terminating zero, which is part of the four-byte chunk
            // type.
            out.append("BIN\0", 4);
            out += bin;
        }
        std::ofstream(file, std::ios::binary) << out;
    }

    static std::string Base64(const std::string& in) {
        static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        size_t i = 0;
        for (; i + 2 < in.size(); i += 3) {
            // The casts to uint8_t matter: a negative char would otherwise spread its sign bits
            // over the other bytes.
            const uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8) | uint8_t(in[i + 2]);
            for (int s = 18; s >= 0; s -= 6) out += abc[(v >> s) & 63];
        }
        // One byte left over gives two characters and "==", so "M" becomes "TQ=="; two give three
        // characters and "=", so "Ma" becomes "TWE=".
        if (i + 1 == in.size()) {
            const uint32_t v = uint8_t(in[i]) << 16;
            out += abc[(v >> 18) & 63];
            out += abc[(v >> 12) & 63];
            out += "==";
        } else if (i + 2 == in.size()) {
            const uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8);
            out += abc[(v >> 18) & 63];
            out += abc[(v >> 12) & 63];
            out += abc[(v >> 6) & 63];
            out += '=';
        }
        return out;
    }

private:
    // All views share this one buffer, which is why AddView writes buffer 0 every time.
    std::string bin_;
};
