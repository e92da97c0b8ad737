#pragma once
// Shader name plus named properties (colours, floats, ints, vectors, textures with offset and scale,
// matrices) and keywords. There are no compiled shaders here: a property exists once it is set or once
// the shader's declared defaults give it (Standard, Unlit/*, UI/Default and whatever DeclareShader added),
// which is what HasProperty answers. Colours and vectors share storage, as do floats and ints.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/AssetHandle.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector4.h"
#include "engine/object/Object.h"
#include "engine/render/Texture.h"

class Material : public Object {
public:
    // A material of that shader with the shader's declared defaults, named after the shader.
    explicit Material(const std::string& shaderName = "Standard");
    // A copy of every property, keyword, the shader and the render queue; same name.
    Material(const Material& source);
    Material& operator=(const Material&) = delete;

    const std::string& shader() const { return shader_; }
    // Changes the shader; properties already set stay, the new shader's defaults fill the gaps.
    void SetShader(const std::string& shaderName);
    // -1 means the shader's own queue (2000, geometry).
    int renderQueue() const { return renderQueue_ < 0 ? 2000 : renderQueue_; }
    void SetRenderQueue(int queue) { renderQueue_ = queue; }

    bool HasProperty(const std::string& name) const;

    // Missing properties read as zero values (a clear colour, 0, the identity matrix, no texture).
    Color GetColor(const std::string& name) const;
    void SetColor(const std::string& name, const Color& color);
    Vector4 GetVector(const std::string& name) const;
    void SetVector(const std::string& name, const Vector4& value);
    float GetFloat(const std::string& name) const;
    void SetFloat(const std::string& name, float value);
    int GetInt(const std::string& name) const;
    void SetInt(const std::string& name, int value);
    Matrix4x4 GetMatrix(const std::string& name) const;
    void SetMatrix(const std::string& name, const Matrix4x4& value);

    Texture* GetTexture(const std::string& name) const;
    // A null texture clears the slot but keeps the property (and its offset and scale).
    void SetTexture(const std::string& name, Texture* texture);
    void SetTexture(const std::string& name, std::shared_ptr<Texture> texture);
    Vector2 GetTextureOffset(const std::string& name) const;
    void SetTextureOffset(const std::string& name, const Vector2& offset);
    Vector2 GetTextureScale(const std::string& name) const;  // (1, 1) unless set
    void SetTextureScale(const std::string& name, const Vector2& scale);
    std::vector<std::string> GetTexturePropertyNames() const;

    // "_Color" and "_MainTex".
    Color color() const { return GetColor("_Color"); }
    void SetColor(const Color& c) { SetColor("_Color", c); }
    Texture* mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(Texture* texture) { SetTexture("_MainTex", texture); }
    Vector2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
    void SetMainTextureOffset(const Vector2& offset) { SetTextureOffset("_MainTex", offset); }
    Vector2 mainTextureScale() const { return GetTextureScale("_MainTex"); }
    void SetMainTextureScale(const Vector2& scale) { SetTextureScale("_MainTex", scale); }

    void EnableKeyword(const std::string& keyword);
    void DisableKeyword(const std::string& keyword);
    bool IsKeywordEnabled(const std::string& keyword) const;
    std::vector<std::string> shaderKeywords() const;
    void SetShaderKeywords(const std::vector<std::string>& keywords);

    // Takes every property, keyword and the render queue of `source` (the shader stays). Properties only
    // this material has are kept.
    void CopyPropertiesFromMaterial(const Material& source);

    // Grows with every change, for backends that cache uniforms.
    std::uint32_t version() const { return version_; }

    // Makes every new material of `shaderName` start with the properties, keywords and render queue of
    // `prototype` (content declares its own shaders this way).
    static void DeclareShader(const std::string& shaderName, const Material& prototype);

private:
    struct TextureSlot {
        AssetHandle<Texture> texture;
        Vector2 offset{0.0f, 0.0f};
        Vector2 scale{1.0f, 1.0f};
    };
    void ApplyShaderDefaults(bool overwrite);
    void CopyFrom(const Material& source);

    std::string shader_;
    int renderQueue_ = -1;
    std::map<std::string, Vector4> vectors_;
    std::map<std::string, float> floats_;
    std::map<std::string, Matrix4x4> matrices_;
    std::map<std::string, TextureSlot> textures_;
    std::set<std::string> keywords_;
    std::uint32_t version_ = 0;
};
