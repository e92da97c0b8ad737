/*
 * Writes small glTF and GLB files with GltfWriter, loads them through Model, Resources or
 * AssetBundle, and compares the nodes, meshes, materials and textures with values worked out by
 * hand. Each test has its own temporary content directory, so resource and bundle paths resolve
 * inside it. Two conversions explain many of the expected numbers: X changes sign between glTF and
 * the engine, and a texture coordinate v becomes 1 - v. For bad input the tests check the log text
 * as well as the result.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "GltfWriter.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Resources.h"
#include "engine/object/GameObject.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "platform/models/Model.h"
#include "support/EngineFixture.h"

namespace fs = std::filesystem;

namespace {

// A 1 x 1 quad in the XY plane facing +Z in glTF (counter-clockwise seen from +Z), uv (0,0) at the
// first corner.
const std::vector<float> kQuad = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
const std::vector<float> kQuadNormals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
const std::vector<float> kQuadUV = {0, 0, 1, 0, 1, 1, 0, 1};
// Two triangles that share the diagonal from corner 0 to corner 2.
const std::vector<uint32_t> kQuadIndices = {0, 1, 2, 0, 2, 3};

// glTF's linear colour values as the engine's gamma-space ones.
float Gamma(float c) { return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f; }

class ModelTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer
        // to a literal.
        char tmpl[] = "/tmp/brimor-models-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        // Copied into a string because the setenv below may invalidate the pointer from getenv. If
        // the variable was not set, the optional stays empty and TearDown unsets it again.
        if (const char* old = std::getenv("BRIMOR_CONTENT_DIR")) oldContentDir = old;
        setenv("BRIMOR_CONTENT_DIR", root.c_str(), 1);
        fs::create_directories(root + "/Resources/Models/Cars");
        Model::Install();
    }
    void TearDown() override {
        // The engine side goes down first, while the content directory still exists and the
        // variable still points to it.
        EngineFixture::TearDown();
        if (oldContentDir)
            setenv("BRIMOR_CONTENT_DIR", oldContentDir->c_str(), 1);
        else
            unsetenv("BRIMOR_CONTENT_DIR");
        // The error_code overload keeps a failed removal from throwing out of TearDown; the result
        // is ignored on purpose, as it says nothing about the test.
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // One node "Quad" drawing the quad with material 0 when the file has one.
    static void AddQuad(GltfWriter& w, bool normals, int indexBytes) {
        // Braced lists are evaluated left to right, so POSITION becomes accessor 0. The test with
        // the false count changes accessor 0 and relies on this order.
        nlohmann::json attributes = {{"POSITION", w.Floats(kQuad, 3)}, {"TEXCOORD_0", w.Floats(kQuadUV, 2)}};
        if (normals) attributes["NORMAL"] = w.Floats(kQuadNormals, 3);
        nlohmann::json prim = {{"attributes", attributes}, {"indices", w.Indices(kQuadIndices, indexBytes)}};
        // Materials therefore have to be in `w.json` before AddQuad is called, or the primitive
        // gets none.
        if (w.json.contains("materials")) prim["material"] = 0;
        w.json["meshes"].push_back({{"name", "QuadMesh"}, {"primitives", {prim}}});
        // The mesh index is fixed at 0, so this helper suits one call per writer, before any other
        // mesh is added.
        w.json["nodes"].push_back({{"name", "Quad"}, {"mesh", 0}});
        w.json["scenes"] = {{{"nodes", {0}}}};
    }

    std::string root;
    std::optional<std::string> oldContentDir;
};

TEST_F(ModelTest, NodeTreeKeepsNamesParentsAndMirroredPlacement) {
    GltfWriter w;
    // sin 45° and cos 45° are both this value, so the quaternion (0, s, 0, s), in x, y, z, w
    // order, is a turn of 90 degrees about Y.
    const float s = std::sqrt(0.5f);
    // Body turned 90 degrees about +Y (right-handed: +Z goes to +X), with a wheel 1 m ahead of it and an
    // unnamed anchor.
    w.json["nodes"] = {{{"name", "Body"}, {"translation", {1, 2, 3}}, {"rotation", {0, s, 0, s}}, {"children", {1, 2}}},
                       {{"name", "Wheel_FL"}, {"translation", {0, 0, 1}}},
                       {{"translation", {0.5, 0, 0}}}};
    w.json["scenes"] = {{{"nodes", {0}}}};
    const std::string file = root + "/Car.gltf";
    w.WriteGltf(file);

    auto model = Model::LoadFromFile(file);
    ASSERT_NE(model, nullptr) << LogText();
    GameObject* car = model->Instantiate();
    // Instantiate adds a root object named after the file without its extension; the glTF nodes
    // hang below it.
    EXPECT_EQ(car->name(), "Car");
    ASSERT_EQ(car->transform()->childCount(), 1);
    Transform* body = car->transform()->GetChild(0);
    EXPECT_EQ(body->gameObject()->name(), "Body");
    // Mirroring X turns the file's (1, 2, 3) into (-1, 2, 3).
    EXPECT_EQ(body->localPosition(), Vector3(-1, 2, 3));
    Transform* wheel = car->transform()->Find("Body/Wheel_FL");
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->parent(), body);
    // glTF world (2, 2, 3) seen with X mirrored.
    EXPECT_EQ(wheel->position(), Vector3(-2, 2, 3)) << wheel->position().x << " " << wheel->position().z;
    // A node without a name is called "Node" plus its index in the file, here 2.
    Transform* anchor = car->transform()->Find("Body/Node2");
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->localPosition(), Vector3(-0.5f, 0, 0));
    EXPECT_EQ(model->rootNodes(), std::vector<int>{0});
}

TEST_F(ModelTest, MatrixNodeIsMirroredLikeTRS) {
    GltfWriter w;
    // Column-major: 90 degrees about +Y, scale 2, translation (1, 2, 3).
    w.json["nodes"] = {{{"name", "M"}, {"matrix", {0, 0, -2, 0, 0, 2, 0, 0, 2, 0, 0, 0, 1, 2, 3, 1}}}};
    const std::string file = root + "/M.gltf";
    w.WriteGltf(file);
    auto model = Model::LoadFromFile(file);
    ASSERT_NE(model, nullptr) << LogText();
    // This file has no scene, so the node is read from the model's own list and not from an
    // instance.
    const Model::Node& n = model->nodes()[0];
    EXPECT_EQ(n.localPosition, Vector3(-1, 2, 3));
    // The scale comes from the lengths of the first three matrix columns, (0, 0, -2), (0, 2, 0)
    // and (2, 0, 0), each of which is 2 long.
    EXPECT_EQ(n.localScale, Vector3(2, 2, 2));
    // +Z goes to +X in glTF, so to -X here.
    EXPECT_EQ(n.localRotation * Vector3::forward, Vector3(-1, 0, 0));
}

TEST_F(ModelTest, QuadFacesTheSameWayWithAnyIndexWidthAndWithoutNormals) {
    struct Case {
        bool normals;
        int indexBytes;
        bool glb;
    };
    // The four cases cover index widths of 1, 2 and 4 bytes, and both containers with and without
    // normals being stored at least once across them.
    for (const Case c : {Case{true, 2, false}, Case{false, 2, true}, Case{true, 1, true}, Case{false, 4, false}}) {
        SCOPED_TRACE("normals " + std::to_string(c.normals) + ", index bytes " + std::to_string(c.indexBytes) +
                     ", glb " + std::to_string(c.glb));
        GltfWriter w;
        AddQuad(w, c.normals, c.indexBytes);
        const std::string file = root + "/Quad" + (c.glb ? ".glb" : ".gltf");
        c.glb ? w.WriteGlb(file) : w.WriteGltf(file);
        auto model = Model::LoadFromFile(file);
        ASSERT_NE(model, nullptr) << LogText();
        ASSERT_EQ(model->meshes().size(), 1u);
        const Mesh& mesh = *model->meshes()[0];
        EXPECT_EQ(mesh.name(), "QuadMesh");
        ASSERT_EQ(mesh.vertexCount(), 4);
        // Vertices keep their order and only X changes: corner 1 goes from (1, 0, 0) to (-1, 0,
        // 0).
        EXPECT_EQ(mesh.vertices()[1], Vector3(-1, 0, 0));
        EXPECT_EQ(mesh.vertices()[2], Vector3(-1, 1, 0));
        // uv v counts from the bottom here.
        EXPECT_EQ(mesh.uv()[0], Vector2(0, 1));
        // Corner 2 has uv (1, 1) in the file, so v becomes 1 - 1 = 0.
        EXPECT_EQ(mesh.uv()[2], Vector2(1, 0));
        const std::vector<int> tris = mesh.triangles();
        ASSERT_EQ(tris.size(), 6u);
        // The face still points along +Z (X mirroring leaves Z alone), by the engine's winding rule.
        for (size_t i = 0; i < tris.size(); i += 3) {
            const auto& v = mesh.vertices();
            // Mirroring one axis reverses the winding. With the file's order 0, 1, 2 the edges
            // (-1, 0, 0) and (-1, 1, 0) give a cross product along -Z, so the loader has to swap
            // two indices of each triangle to pass.
            const Vector3 face = Vector3::Cross(v[tris[i + 1]] - v[tris[i]], v[tris[i + 2]] - v[tris[i]]);
            EXPECT_GT(face.normalized().z, 0.99f) << "triangle " << i / 3;
        }
        ASSERT_EQ(mesh.normals().size(), 4u);
        // The same result is required when the file stores no normals, so in those cases the
        // loader has to work them out from the triangles.
        for (const Vector3& n : mesh.normals()) EXPECT_EQ(n, Vector3(0, 0, 1));

        // The node draws it with the default material (the file has none).
        GameObject* go = model->Instantiate();
        Transform* quad = go->transform()->Find("Quad");
        ASSERT_NE(quad, nullptr);
        EXPECT_EQ(quad->gameObject()->GetComponent<MeshFilter>()->sharedMesh(), model->meshes()[0].get());
        Material* m = quad->gameObject()->GetComponent<MeshRenderer>()->sharedMaterial();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->name(), "Default");
        // glTF takes a metallic factor of 1 when none is given, and the default material follows
        // that.
        EXPECT_FLOAT_EQ(m->GetFloat("_Metallic"), 1.0f);
    }
}

TEST_F(ModelTest, MaterialsCarryTheirValuesNamesAndEmbeddedTexture) {
    Texture2D png(2, 2);
    // Stored bottom row first: the red pixel is the image's top-left one.
    png.SetPixel(0, 1, Color(1, 0, 0, 1));
    png.SetPixel(1, 1, Color(0, 1, 0, 1));
    png.SetPixel(0, 0, Color(0, 0, 1, 1));
    png.SetPixel(1, 0, Color(1, 1, 1, 1));
    GltfWriter w;
    const int image = w.Image(png.EncodeToPNG());
    w.json["samplers"] = {{{"wrapS", 33071}, {"magFilter", 9728}}};
    w.json["textures"] = {{{"source", image}, {"sampler", 0}}};
    w.json["materials"] = {{{"name", "Body_paint"},
                            {"pbrMetallicRoughness",
                             {{"baseColorFactor", {0.5, 0.25, 1.0, 0.5}},
                              {"metallicFactor", 0.8},
                              {"roughnessFactor", 0.3},
                              {"baseColorTexture", {{"index", 0}}}}},
                            {"emissiveFactor", {1.0, 0.5, 0.0}},
                            {"alphaMode", "BLEND"}},
                           {{"name", "Grille"}, {"alphaMode", "MASK"}, {"alphaCutoff", 0.3}, {"doubleSided", true}},
                           {{"pbrMetallicRoughness", {{"roughnessFactor", 1.0}}}}};
    // Called after the materials are set, so the quad uses material 0, "Body_paint".
    AddQuad(w, true, 2);
    const std::string file = root + "/Paint.gltf";
    w.WriteGltf(file, /*embedded=*/true);

    auto model = Model::LoadFromFile(file);
    ASSERT_NE(model, nullptr) << LogText();
    ASSERT_EQ(model->materials().size(), 3u);
    const Material& paint = *model->materials()[0];
    EXPECT_EQ(paint.name(), "Body_paint");
    EXPECT_EQ(paint.shader(), "Standard");
    const Color c = paint.GetColor("_Color");
    // Colour factors in the file are linear: 0.5 becomes about 0.735 in gamma space. Alpha is not
    // a colour and stays at 0.5 below.
    EXPECT_NEAR(c.r, Gamma(0.5f), 1e-4f);
    EXPECT_NEAR(c.g, Gamma(0.25f), 1e-4f);
    EXPECT_NEAR(c.b, 1.0f, 1e-4f);
    EXPECT_NEAR(c.a, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(paint.GetFloat("_Metallic"), 0.8f);
    // Glossiness is the opposite of roughness: 1 - 0.3 = 0.7.
    EXPECT_NEAR(paint.GetFloat("_Glossiness"), 0.7f, 1e-6f);
    const Color e = paint.GetColor("_EmissionColor");
    EXPECT_NEAR(e.r, 1.0f, 1e-4f);
    EXPECT_NEAR(e.g, Gamma(0.5f), 1e-4f);
    EXPECT_NEAR(e.b, 0.0f, 1e-4f);
    EXPECT_TRUE(paint.IsKeywordEnabled("_EMISSION"));
    // alphaMode BLEND has to set both the mode value and the render queue; MASK, checked further
    // down, gives mode 1 and queue 2450.
    EXPECT_FLOAT_EQ(paint.GetFloat("_Mode"), 3.0f);
    EXPECT_EQ(paint.renderQueue(), 3000);

    auto* tex = dynamic_cast<Texture2D*>(paint.GetTexture("_MainTex"));
    ASSERT_NE(tex, nullptr);
    ASSERT_EQ(model->textures().size(), 1u);
    // The material points to the texture held by the model, not to a copy of it.
    EXPECT_EQ(tex, model->textures()[0].get());
    ASSERT_EQ(tex->width(), 2);
    // PNG rows run from the top and texture rows from the bottom. Red at (0, 1) shows that the
    // rows were put back the right way up.
    EXPECT_EQ(tex->GetPixel(0, 1), Color(1, 0, 0, 1));
    EXPECT_EQ(tex->GetPixel(0, 0), Color(0, 0, 1, 1));
    // Wrap and filter come from the sampler's wrapS and magFilter, the only two settings it has in
    // this file.
    EXPECT_EQ(tex->wrapMode(), TextureWrapMode::Clamp);
    EXPECT_EQ(tex->filterMode(), FilterMode::Point);

    const Material& grille = *model->materials()[1];
    EXPECT_EQ(grille.name(), "Grille");
    EXPECT_FLOAT_EQ(grille.GetFloat("_Mode"), 1.0f);
    EXPECT_FLOAT_EQ(grille.GetFloat("_Cutoff"), 0.3f);
    EXPECT_TRUE(grille.IsKeywordEnabled("_ALPHATEST_ON"));
    // doubleSided turns face culling off, which is the value 0.
    EXPECT_FLOAT_EQ(grille.GetFloat("_Cull"), 0.0f);
    EXPECT_FALSE(grille.IsKeywordEnabled("_EMISSION"));
    EXPECT_EQ(grille.renderQueue(), 2000 + 450);

    const Material& unnamed = *model->materials()[2];
    // A material without a name gets "Material" plus its index.
    EXPECT_EQ(unnamed.name(), "Material2");
    EXPECT_EQ(unnamed.GetColor("_Color"), Color::white);
    EXPECT_FLOAT_EQ(unnamed.GetFloat("_Glossiness"), 0.0f);
    EXPECT_FLOAT_EQ(unnamed.GetFloat("_Metallic"), 1.0f);
    // This material has no alphaMode, so it is opaque and the property is never set, rather than
    // being set to 0.
    EXPECT_FALSE(unnamed.HasProperty("_Mode"));

    // Two instances share the model's material; a renderer's own copy leaves the model's alone.
    MeshRenderer* a = model->Instantiate()->GetComponentInChildren<MeshRenderer>();
    MeshRenderer* b = model->Instantiate()->GetComponentInChildren<MeshRenderer>();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->sharedMaterial(), model->materials()[0].get());
    EXPECT_EQ(b->sharedMaterial(), a->sharedMaterial());
    // material() gives this renderer a copy of its own. Had it changed the shared one, green in
    // the model's material would now be 0 and not Gamma(0.25).
    a->material()->SetColor("_Color", Color::red);
    EXPECT_NEAR(model->materials()[0]->GetColor("_Color").g, Gamma(0.25f), 1e-4f);
    EXPECT_EQ(model->FindMaterial("Body_paint"), model->materials()[0].get());
}

TEST_F(ModelTest, SeveralPrimitivesGetAChildEachAndOtherModesAreSkipped) {
    GltfWriter w;
    w.json["materials"] = {{{"name", "Glass"}}, {{"name", "Lights"}}};
    // All three primitives use the same position accessor, so they differ only in mode, indices
    // and material.
    const int pos = w.Floats(kQuad, 3);
    const int idx = w.Indices(kQuadIndices, 2);
    w.json["meshes"] = {{{"name", "Body"},
                         {"primitives",
                          {{{"attributes", {{"POSITION", pos}}}, {"indices", idx}, {"material", 0}},
                           {{"attributes", {{"POSITION", pos}}}, {"mode", 1}},
                           {{"attributes", {{"POSITION", pos}}}, {"indices", idx}, {"material", 1}}}}}};
    w.json["nodes"] = {{{"name", "Shell"}, {"mesh", 0}}};
    const std::string file = root + "/Multi.glb";
    w.WriteGlb(file);

    auto model = Model::LoadFromFile(file);
    ASSERT_NE(model, nullptr) << LogText();
    EXPECT_TRUE(Logged("[Model] " + file + ": mesh 'Body' primitive 1 has mode 1, not triangles: skipped."))
        << LogText();
    ASSERT_EQ(model->meshes().size(), 2u);
    // The suffix is the primitive's index in the file, so the skipped one leaves a gap: the second
    // mesh is "Body_2".
    EXPECT_EQ(model->meshes()[1]->name(), "Body_2");
    GameObject* go = model->Instantiate();
    Transform* shell = go->transform()->Find("Shell");
    ASSERT_NE(shell, nullptr);
    // With more than one drawable primitive the node itself draws nothing; each child has its own
    // renderer.
    EXPECT_EQ(shell->gameObject()->GetComponent<MeshRenderer>(), nullptr);
    ASSERT_EQ(shell->childCount(), 2);
    EXPECT_EQ(shell->GetChild(0)->gameObject()->name(), "Shell_0");
    // Children are numbered by their place among the primitives that were kept, without the gap
    // seen in the mesh names.
    EXPECT_EQ(shell->GetChild(1)->gameObject()->name(), "Shell_1");
    EXPECT_EQ(shell->GetChild(1)->gameObject()->GetComponent<MeshRenderer>()->sharedMaterial()->name(), "Lights");
}

TEST_F(ModelTest, ResourcesAndBundlesLoadAndCacheModels) {
    GltfWriter w;
    AddQuad(w, true, 2);
    w.WriteGlb(root + "/Resources/Models/Cars/Sedan.glb");

    // The path is relative to the Resources folder and has no extension; the loader finds the .glb
    // by itself.
    Model* sedan = Resources::Load<Model>("Models/Cars/Sedan");
    ASSERT_NE(sedan, nullptr) << LogText();
    EXPECT_EQ(sedan->name(), "Sedan");
    EXPECT_EQ(Resources::Load<Model>("Models/Cars/Sedan"), sedan);
    EXPECT_NE(sedan->Instantiate()->transform()->Find("Quad"), nullptr);

    fs::create_directories(root + "/StreamingAssets/cars");
    fs::copy_file(root + "/Resources/Models/Cars/Sedan.glb", root + "/StreamingAssets/cars/Sedan.glb");
    // The stream is a temporary, closed at the end of the statement, so the manifest is complete
    // on disk before the bundle is opened.
    std::ofstream(root + "/StreamingAssets/cars/bundle.json")
        << R"({"name": "cars", "assets": [{"name": "Assets/Cars/Sedan.glb", "file": "Sedan.glb", "type": "Model"}]})";
    AssetBundle* bundle = AssetBundle::LoadFromFile("StreamingAssets/cars");
    ASSERT_NE(bundle, nullptr) << LogText();
    Model* fromBundle = bundle->LoadAsset<Model>("Assets/Cars/Sedan.glb");
    ASSERT_NE(fromBundle, nullptr) << LogText();
    // The bundle loads its own model from its copy of the file. It keeps a cache separate from
    // that of Resources, and a second load from either one returns the same pointer.
    EXPECT_NE(fromBundle, sedan);
    EXPECT_EQ(bundle->LoadAsset<Model>("Assets/Cars/Sedan.glb"), fromBundle);
    EXPECT_EQ(fromBundle->meshes().size(), 1u);
}

TEST_F(ModelTest, MissingAndMalformedFilesLogOneLineAndGiveNull) {
    EXPECT_EQ(Resources::Load<Model>("Models/Cars/None"), nullptr);
    EXPECT_TRUE(Logged("[Model] Cannot load " + root + "/Resources/Models/Cars/None: no .glb or .gltf file."))
        << LogText();

    const std::string missing = root + "/Gone.glb";
    EXPECT_EQ(Model::LoadFromFile(missing), nullptr);
    EXPECT_TRUE(Logged("[Model] Cannot load " + missing + ": file not found.")) << LogText();

    const std::string broken = root + "/Resources/Models/Cars/Broken.gltf";
    // The text breaks off after 40 characters, inside the node list, which is why the parser
    // reports column 41.
    std::ofstream(broken) << "{\"asset\": {\"version\": \"2.0\"}, \"nodes\": [";
    // The count is taken first so that the check can require exactly one new line, not merely the
    // right last one.
    const size_t before = log->Lines().size();
    EXPECT_EQ(Resources::Load<Model>("Models/Cars/Broken"), nullptr);
    ASSERT_EQ(log->Lines().size(), before + 1) << LogText();
    // tinygltf's own message, on the same line.
    EXPECT_EQ(log->Lines().back(), "[Model] Cannot load " + broken +
                                       ": [json.exception.parse_error.101] parse error at line 1, column 41: syntax "
                                       "error while parsing value - unexpected end of input; expected '[', '{', or "
                                       "a literal");
    // A missing asset is not remembered: fixed, it loads.
    GltfWriter w;
    AddQuad(w, false, 4);
    // Writes a good file over the broken one at the same path, so the next load only works if the
    // earlier failure was not cached.
    w.WriteGltf(broken);
    EXPECT_NE(Resources::Load<Model>("Models/Cars/Broken"), nullptr) << LogText();

    // A .glb cut short, and one whose buffer lies about its size.
    const std::string cut = root + "/Cut.glb";
    // The length is given because the text contains zero bytes, at which a plain C string would
    // end. Eight bytes are fewer than the 12-byte GLB header.
    std::ofstream(cut, std::ios::binary) << std::string("glTF\x02\0\0\0", 8);
    EXPECT_EQ(Model::LoadFromFile(cut), nullptr);
    EXPECT_EQ(log->Lines().back(), "[Model] Cannot load " + cut + ": Too short data size for glTF Binary.");

    // An accessor past its buffer loses its primitive, not the process.
    GltfWriter lying;
    AddQuad(lying, true, 2);
    // Accessor 0 is POSITION. 4000 elements of 12 bytes need 48000 bytes, but its view holds 48.
    lying.json["accessors"][0]["count"] = 4000;
    const std::string liar = root + "/Liar.gltf";
    lying.WriteGltf(liar);
    auto model = Model::LoadFromFile(liar);
    // The model itself still loads; only the primitive is dropped, so its node is created without
    // a renderer.
    ASSERT_NE(model, nullptr) << LogText();
    EXPECT_TRUE(model->meshes().empty());
    EXPECT_TRUE(Logged("[Model] " + liar + ": mesh 'QuadMesh' primitive 0 has no readable POSITION: skipped."))
        << LogText();
    EXPECT_EQ(model->Instantiate()->GetComponentInChildren<MeshRenderer>(), nullptr);
}

}  // namespace
