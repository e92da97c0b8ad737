/*
 * Stores shader properties by name in separate maps for vectors, floats, matrices and textures,
 * and seeds them from a prototype material kept per shader name. Constructing a material or
 * changing its shader looks up the prototype and copies its values in; DeclareShader adds or
 * replaces prototypes. Property and keyword changes raise version_, so a reader can compare
 * numbers to notice a change.
 */
#include "engine/render/Material.h"

#include <functional>

namespace {

// The table owns the prototypes. Replacing an entry frees the old one, so a pointer from Prototype
// should not be kept across DeclareShader.
std::map<std::string, std::unique_ptr<Material>>& Declared() {
    static std::map<std::string, std::unique_ptr<Material>> table;
    return table;
}

// The built-in shaders' defaults, made on first use.
const Material* Prototype(const std::string& shader) {
    auto& table = Declared();
    if (auto it = table.find(shader); it != table.end()) return it->second.get();
    static bool builtins = false;
    if (!builtins) {
        // Set before the table is filled, so the built-ins are declared once and later misses go
        // straight to nullptr.
        builtins = true;
        auto declare = [&](const std::string& name, const std::function<void(Material&)>& fill) {
            auto m = std::make_unique<Material>("");
            fill(*m);
            table.emplace(name, std::move(m));
        };
        declare("Standard", [](Material& m) {
            m.SetColor("_Color", Color::white);
            // A null texture still creates the entry, so HasProperty reports "_MainTex" and
            // GetTexturePropertyNames lists it.
            m.SetTexture("_MainTex", static_cast<Texture*>(nullptr));
            m.SetFloat("_Metallic", 0.0f);
            m.SetFloat("_Glossiness", 0.5f);
            m.SetColor("_EmissionColor", Color::black);
            m.SetTexture("_EmissionMap", static_cast<Texture*>(nullptr));
            m.SetTexture("_BumpMap", static_cast<Texture*>(nullptr));
            m.SetFloat("_Cutoff", 0.5f);
        });
        declare("Unlit/Texture", [](Material& m) { m.SetTexture("_MainTex", static_cast<Texture*>(nullptr)); });
        declare("Unlit/Transparent", [](Material& m) {
            m.SetTexture("_MainTex", static_cast<Texture*>(nullptr));
            m.SetRenderQueue(3000);
        });
        declare("Unlit/Color", [](Material& m) { m.SetColor("_Color", Color::white); });
        declare("UI/Default", [](Material& m) {
            m.SetColor("_Color", Color::white);
            m.SetTexture("_MainTex", static_cast<Texture*>(nullptr));
            m.SetRenderQueue(3000);
        });
        // The first search ran before the built-ins existed, so the name is looked up again.
        if (auto it = table.find(shader); it != table.end()) return it->second.get();
    }
    return nullptr;
}

}  // namespace

Material::Material(const std::string& shaderName) : Object(shaderName), shader_(shaderName) {
    ApplyShaderDefaults(true);
}

Material::Material(const Material& source) : Object(source.name()) {
    // The shader name is set directly, without SetShader, so no defaults are mixed into the copied
    // values.
    shader_ = source.shader_;
    CopyFrom(source);
    keywords_ = source.keywords_;
    renderQueue_ = source.renderQueue_;
}

// Merges rather than replaces: names the source lacks keep their values here. A target with only
// _Glossiness and a source with only _Cutoff end up as a material with both.
void Material::CopyFrom(const Material& source) {
    for (auto& [k, v] : source.vectors_) vectors_[k] = v;
    for (auto& [k, v] : source.floats_) floats_[k] = v;
    for (auto& [k, v] : source.matrices_) matrices_[k] = v;
    for (auto& [k, v] : source.textures_) textures_[k] = v;
    ++version_;
}

// With overwrite, used at construction, the prototype's values, keywords and render queue all win.
// Without it, used by SetShader, only missing names are filled in: a red "Unlit/Color" material
// switched to "Standard" stays red and gains _Glossiness 0.5. Names that the new shader does not
// declare are left in place. An empty or undeclared shader name changes no properties.
void Material::ApplyShaderDefaults(bool overwrite) {
    if (shader_.empty()) return;
    const Material* p = Prototype(shader_);
    if (!p || p == this) return;
    for (auto& [k, v] : p->vectors_)
        if (overwrite || !HasProperty(k)) vectors_[k] = v;
    for (auto& [k, v] : p->floats_)
        if (overwrite || !HasProperty(k)) floats_[k] = v;
    for (auto& [k, v] : p->matrices_)
        if (overwrite || !HasProperty(k)) matrices_[k] = v;
    for (auto& [k, v] : p->textures_)
        if (overwrite || !HasProperty(k)) textures_[k] = v;
    if (overwrite) {
        keywords_ = p->keywords_;
        renderQueue_ = p->renderQueue_;
    }
    ++version_;
}

void Material::SetShader(const std::string& shaderName) {
    shader_ = shaderName;
    ApplyShaderDefaults(false);
}

// Looks through all the maps, so a name stored under one type also stops SetShader from adding a
// default of another type.
bool Material::HasProperty(const std::string& name) const {
    return vectors_.count(name) || floats_.count(name) || matrices_.count(name) || textures_.count(name);
}

// Colours share storage with vectors, so GetVector reads what SetColor wrote, with r, g, b, a as
// x, y, z, w. A missing name gives clear.
Color Material::GetColor(const std::string& name) const {
    auto it = vectors_.find(name);
    if (it == vectors_.end()) return Color::clear;
    return Color(it->second.x, it->second.y, it->second.z, it->second.w);
}
void Material::SetColor(const std::string& name, const Color& color) {
    vectors_[name] = Vector4(color.r, color.g, color.b, color.a);
    ++version_;
}
Vector4 Material::GetVector(const std::string& name) const {
    auto it = vectors_.find(name);
    return it == vectors_.end() ? Vector4() : it->second;
}
void Material::SetVector(const std::string& name, const Vector4& value) {
    vectors_[name] = value;
    ++version_;
}
float Material::GetFloat(const std::string& name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}
void Material::SetFloat(const std::string& name, float value) {
    floats_[name] = value;
    ++version_;
}
// Integers live in the float map: a stored 2.7 reads as 2, and whole numbers are exact up to
// 16777216 in size.
int Material::GetInt(const std::string& name) const { return static_cast<int>(GetFloat(name)); }
void Material::SetInt(const std::string& name, int value) { SetFloat(name, static_cast<float>(value)); }
Matrix4x4 Material::GetMatrix(const std::string& name) const {
    auto it = matrices_.find(name);
    return it == matrices_.end() ? Matrix4x4::identity : it->second;
}
void Material::SetMatrix(const std::string& name, const Matrix4x4& value) {
    matrices_[name] = value;
    ++version_;
}

Texture* Material::GetTexture(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second.texture.get();
}
void Material::SetTexture(const std::string& name, Texture* texture) {
    // Only the texture changes; an offset or scale set earlier under this name stays. A new name
    // gets an entry with the default offset and scale.
    textures_[name].texture = texture;
    ++version_;
}
void Material::SetTexture(const std::string& name, std::shared_ptr<Texture> texture) {
    textures_[name].texture = std::move(texture);
    ++version_;
}
Vector2 Material::GetTextureOffset(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? Vector2::zero : it->second.offset;
}
void Material::SetTextureOffset(const std::string& name, const Vector2& offset) {
    // May run before a texture is assigned: the entry is created, and HasProperty is true for it
    // from then on.
    textures_[name].offset = offset;
    ++version_;
}
Vector2 Material::GetTextureScale(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? Vector2::one : it->second.scale;
}
void Material::SetTextureScale(const std::string& name, const Vector2& scale) {
    textures_[name].scale = scale;
    ++version_;
}
std::vector<std::string> Material::GetTexturePropertyNames() const {
    std::vector<std::string> out;
    for (auto& [k, v] : textures_) out.push_back(k);
    return out;
}

void Material::EnableKeyword(const std::string& keyword) {
    // The version rises even when the keyword was already enabled.
    keywords_.insert(keyword);
    ++version_;
}
void Material::DisableKeyword(const std::string& keyword) {
    keywords_.erase(keyword);
    ++version_;
}
bool Material::IsKeywordEnabled(const std::string& keyword) const { return keywords_.count(keyword) != 0; }
std::vector<std::string> Material::shaderKeywords() const { return {keywords_.begin(), keywords_.end()}; }
void Material::SetShaderKeywords(const std::vector<std::string>& keywords) {
    // Replaces the whole set; keywords missing from the list are switched off.
    keywords_ = {keywords.begin(), keywords.end()};
    ++version_;
}

// The shader stays as it is. Properties are merged by CopyFrom, while keywords and render queue
// are replaced outright.
void Material::CopyPropertiesFromMaterial(const Material& source) {
    if (&source == this) return;
    CopyFrom(source);
    keywords_ = source.keywords_;
    renderQueue_ = source.renderQueue_;
}

// Stores a private copy, so later edits to the caller's prototype have no effect. Existing
// materials keep their values, because defaults are read only at construction and in SetShader.
void Material::DeclareShader(const std::string& shaderName, const Material& prototype) {
    Prototype(shaderName);  // make sure the built-ins exist before one is replaced
    auto copy = std::make_unique<Material>(prototype);
    // The copy carries the prototype's shader name until this line; assigning the field directly
    // adds no other shader's defaults.
    copy->shader_ = shaderName;
    Declared()[shaderName] = std::move(copy);
}
