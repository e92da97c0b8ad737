/*
 * Holds the GLSL text of the renderer's four vertex and fragment pairs, and the helpers that turn
 * such a pair into a linked GL program. MakeProgram sends both sources through Compile, links the
 * results and hands the caller a program it then owns. A failure in either step is logged under
 * the given name and comes back as 0, so callers test for zero before using the program. Uniforms
 * and attribute locations are a contract with the drawing code, which must use the same names and
 * layout numbers. A GL context has to be current for both helpers.
 */
#include "backends/internal/Shaders.h"

#include <vector>

#include "backends/internal/GL.h"
#include "engine/object/Debug.h"

namespace shaders {

// Lights in world space. uMainST scales by xy and then shifts by zw: a UV of (0.5, 0.5) with (2,
// 2, 0.1, 0) becomes (1.1, 1.0). The normal is made unit length before it is used, so
// uShadowNormalOffset is a world distance. The shadow lookup point is pushed out along it to keep
// a surface from shadowing itself, while gl_Position uses the unshifted point.
const char* const kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform vec4 uMainST;
uniform mat4 uShadowVP;
uniform float uShadowNormalOffset;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
out vec4 vShadow;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vec3 n = normalize(uNormalMat * aNormal);
    vWorld = w.xyz;
    vNormal = n;
    vUV = aUV * uMainST.xy + uMainST.zw;
    vColor = aColor;
    vShadow = uShadowVP * vec4(w.xyz + n * uShadowNormalOffset, 1.0);
    gl_Position = uViewProj * w;
}
)";

// The output is premultiplied by alpha, so it needs a ONE, ONE_MINUS_SRC_ALPHA blend. Mode 2
// leaves the specular part unscaled: at alpha 0.2 the diffuse light fades to a fifth but
// highlights stay full. Fog mixes towards uFogColor * alpha for the same reason. Linear fog from
// 10 to 50 at distance 20 keeps (50 - 20) / 40 = 0.75 of the surface colour. uSunDir points away
// from the sun, hence L = -uSunDir. Points outside the shadow map count as lit. The sun's diffuse
// term has no 1 / PI, so the specular term is multiplied by PI to match.
const char* const kLitFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
in vec4 vShadow;
out vec4 fragColor;
uniform sampler2D uMainTex;
uniform sampler2D uEmissionTex;
uniform sampler2DShadow uShadowMap;
uniform vec4 uColor;
uniform float uMetallic;
uniform float uSmoothness;
uniform vec3 uEmission;
uniform float uCutoff;
uniform int uLit;
uniform int uBlend;  // 0 opaque, 1 fade (everything fades), 2 transparent (reflections stay)
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbSky;
uniform vec3 uAmbEquator;
uniform vec3 uAmbGround;
uniform vec3 uCamPos;
uniform int uFogMode;  // 0 off, 1 linear, 2 exponential, 3 exponential squared
uniform vec3 uFogColor;
uniform vec3 uFogParams;  // density, start, end
uniform int uShadowOn;
uniform float uShadowStrength;
uniform int uReceiveShadows;

const float PI = 3.14159265;

vec3 Hemisphere(float y) {
    return y > 0.0 ? mix(uAmbEquator, uAmbSky, y) : mix(uAmbEquator, uAmbGround, -y);
}

float Shadow() {
    if (uShadowOn == 0 || uReceiveShadows == 0) return 1.0;
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    return mix(1.0, texture(uShadowMap, p), uShadowStrength);
}

float FogFactor() {
    float d = length(vWorld - uCamPos);
    if (uFogMode == 1) return clamp((uFogParams.z - d) / max(uFogParams.z - uFogParams.y, 1e-4), 0.0, 1.0);
    if (uFogMode == 2) return clamp(exp(-uFogParams.x * d), 0.0, 1.0);
    if (uFogMode == 3) { float k = uFogParams.x * d; return clamp(exp(-k * k), 0.0, 1.0); }
    return 1.0;
}

void main() {
    vec4 base = uColor * texture(uMainTex, vUV) * vColor;
    if (base.a < uCutoff) discard;
    float alpha = uBlend == 0 ? 1.0 : clamp(base.a, 0.0, 1.0);
    vec3 diffuseLight = vec3(1.0);
    vec3 specular = vec3(0.0);
    vec3 albedo = base.rgb;
    if (uLit == 1) {
        vec3 N = normalize(vNormal);
        if (!gl_FrontFacing) N = -N;
        vec3 V = normalize(uCamPos - vWorld);
        vec3 L = -uSunDir;
        float NdL = max(dot(N, L), 0.0);
        float NdV = max(dot(N, V), 1e-3);
        float rough = clamp(1.0 - uSmoothness, 0.04, 1.0);
        float a = rough * rough;
        vec3 F0 = mix(vec3(0.04), base.rgb, uMetallic);
        albedo = base.rgb * (1.0 - uMetallic);
        float shadow = Shadow();
        // GGX distribution, Schlick-GGX visibility and Schlick's Fresnel.
        vec3 H = normalize(L + V);
        float NdH = max(dot(N, H), 0.0);
        float a2 = a * a;
        float d = NdH * NdH * (a2 - 1.0) + 1.0;
        float D = a2 / (PI * d * d);
        float k = (rough + 1.0) * (rough + 1.0) / 8.0;
        float G = (NdL / (NdL * (1.0 - k) + k)) * (NdV / (NdV * (1.0 - k) + k));
        vec3 F = F0 + (1.0 - F0) * pow(1.0 - max(dot(V, H), 0.0), 5.0);
        vec3 sun = uSunColor * NdL * shadow;
        specular = D * G * F / max(4.0 * NdL * NdV, 1e-3) * PI * sun;
        // The sky and ground seen in the reflection, stronger at grazing angles and on smooth surfaces.
        vec3 R = reflect(-V, N);
        vec3 Fr = F0 + (max(vec3(1.0 - rough), F0) - F0) * pow(1.0 - NdV, 5.0);
        specular += Hemisphere(R.y) * Fr * (1.0 - 0.7 * rough);
        diffuseLight = sun + Hemisphere(N.y);
    }
    vec3 color;
    if (uBlend == 2) color = albedo * diffuseLight * alpha + specular;
    else color = (albedo * diffuseLight + specular) * alpha;
    color += uEmission * texture(uEmissionTex, vUV).rgb * alpha;
    if (uFogMode != 0) color = mix(uFogColor * alpha, color, FogFactor());
    fragColor = vec4(color, alpha);
}
)";

// The lit pass compares its shadow lookup with the depth written here, so uViewProj must be the
// matrix that pass receives as uShadowVP. Position is at location 0 as in kLitVertex, which lets
// both passes draw from the same vertex array.
const char* const kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * uModel * vec4(aPos, 1.0); }
)";

// The body is empty because depth is written without any fragment output. Texture and cutoff play
// no part, so whole triangles end up in the map.
const char* const kDepthFragment = R"(#version 330 core
void main() {}
)";

// Builds one triangle from gl_VertexID with corners (-1, -1), (3, -1) and (-1, 3), which covers
// the whole -1..1 square without a vertex buffer. Draw it as three vertices with some vertex array
// bound, as the core profile demands. With z equal to w it lies on the far plane, so against a
// depth buffer cleared to 1 a strict less-than test would reject it.
const char* const kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Unprojects the pixel at the near and far planes and takes the difference as the view direction,
// so no camera position is needed. The sign of dir.y picks sky or ground and is removed before
// pow, which is undefined for a negative base. Exponents below 1 move the colour away from the
// horizon quickly: at dir.y = 0.1 the sky is already about 0.25 of the way to the zenith. The
// power of 800 makes the small sun disc, the power of 12 its wide glow.
const char* const kSkyFragment = R"(#version 330 core
in vec2 vNdc;
out vec4 fragColor;
uniform mat4 uInvViewProj;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
void main() {
    vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
    vec3 c = dir.y >= 0.0 ? mix(uHorizon, uZenith, pow(dir.y, 0.6)) : mix(uHorizon, uGround, pow(-dir.y, 0.4));
    float s = max(dot(dir, -uSunDir), 0.0);
    c += uSunColor * (pow(s, 800.0) * 4.0 + pow(s, 12.0) * 0.15);
    fragColor = vec4(c, 1.0);
}
)";

// The five inputs match the attribute setup in UIRenderer's constructor, so change both together.
// Positions arrive already transformed by the element's own matrix, which leaves uMVP to carry
// just the view and projection.
const char* const kUIVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aParams;
layout(location = 4) in vec2 aLocal;
uniform mat4 uMVP;
out vec2 vUV;
out vec4 vColor;
out vec4 vParams;
out vec2 vLocal;
void main() {
    vUV = aUV;
    vColor = aColor;
    vParams = aParams;
    vLocal = aLocal;
    gl_Position = uMVP * vec4(aPos, 1.0);
}
)";

// params.x: 0 image, 1 distance-field text; params.y: the text's outline threshold;
// params.z: fill amount; params.w: fill code (-1 none, else method + 8 * origin + 64 * clockwise).
const char* const kUIFragment = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
in vec4 vParams;
in vec2 vLocal;
out vec4 fragColor;
uniform sampler2D uTex;
const float PI = 3.14159265;

float Cross(vec2 a, vec2 b) { return a.x * b.y - a.y * b.x; }
// Angle from s to p in the fill's direction, 0..2 pi.
float Sweep(vec2 s, vec2 p, bool clockwise) {
    float a = clockwise ? atan(Cross(p, s), dot(s, p)) : atan(Cross(s, p), dot(s, p));
    return a < 0.0 ? a + 2.0 * PI : a;
}
vec2 Rotate(vec2 v, float a) { return vec2(v.x * cos(a) - v.y * sin(a), v.x * sin(a) + v.y * cos(a)); }

bool Filled() {
    if (vParams.w < 0.0) return true;
    int code = int(vParams.w + 0.5);
    int method = code % 8;
    int origin = (code / 8) % 8;
    bool cw = code >= 64;
    float amount = vParams.z;
    if (amount >= 1.0) return true;
    if (amount <= 0.0) return false;
    vec2 q = vLocal;
    if (method == 0) return (origin == 0 ? q.x : 1.0 - q.x) <= amount;
    if (method == 1) return (origin == 0 ? q.y : 1.0 - q.y) <= amount;
    if (method == 2) {
        vec2 corners[4] = vec2[4](vec2(0.0), vec2(0.0, 1.0), vec2(1.0), vec2(1.0, 0.0));
        vec2 c = corners[origin];
        vec2 diag = normalize(vec2(0.5) - c);
        vec2 start = Rotate(diag, cw ? PI * 0.25 : -PI * 0.25);
        return Sweep(start, q - c, cw) <= amount * PI * 0.5 + 1e-4;
    }
    vec2 normals[4] = vec2[4](vec2(0.0, -1.0), vec2(-1.0, 0.0), vec2(0.0, 1.0), vec2(1.0, 0.0));
    if (method == 3) {
        vec2 n = normals[origin];
        vec2 c = vec2(0.5) + n * 0.5;
        vec2 start = cw ? vec2(n.y, -n.x) : vec2(-n.y, n.x);
        return Sweep(start, q - c, cw) <= amount * PI + 1e-4;
    }
    // Radial 360: origins bottom, right, top, left.
    vec2 starts[4] = vec2[4](vec2(0.0, -1.0), vec2(1.0, 0.0), vec2(0.0, 1.0), vec2(-1.0, 0.0));
    return Sweep(starts[origin], q - vec2(0.5), cw) <= amount * 2.0 * PI;
}

void main() {
    if (!Filled()) discard;
    vec4 t = texture(uTex, vUV);
    if (vParams.x > 0.5) {
        float d = t.r;
        float w = clamp(fwidth(d) * 0.7, 1.0 / 255.0, 0.5);
        float a = smoothstep(vParams.y - w, vParams.y + w, d);
        fragColor = vec4(vColor.rgb * vColor.a * a, vColor.a * a);
    } else {
        vec4 c = vColor * t;
        fragColor = vec4(c.rgb * c.a, c.a);
    }
    if (fragColor.a <= 0.0) discard;
}
)";

}  // namespace shaders

namespace gl {

namespace {

// Returns a shader the caller must delete, or 0 after logging the driver's message.
GLuint Compile(const char* name, GLenum type, const char* source) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // GL reports the length with its terminator and may report 0 for no log. Keeping at least
        // one zeroed byte makes log.data() a valid C string in either case.
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
        glGetShaderInfoLog(s, len, nullptr, log.data());
        Debug::LogError(std::string("[Render] The shader ") + name + " does not compile: " + log.data());
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

// The name is used just for the log messages.
GLuint MakeProgram(const char* name, const char* vertexSource, const char* fragmentSource) {
    // Both stages are compiled before either result is checked, so one run reports the errors of
    // both.
    const GLuint vs = Compile(name, GL_VERTEX_SHADER, vertexSource);
    const GLuint fs = Compile(name, GL_FRAGMENT_SHADER, fragmentSource);
    if (!vs || !fs) {
        // One stage may have compiled while the other failed, and that one would leak without
        // this.
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // An attached shader is merely marked for deletion and goes away with the program. Doing this
    // before the link check means neither outcome has shaders left to free.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    // Mismatches between the stages, such as an input whose type differs from the vertex output,
    // show up here and not in Compile.
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
        glGetProgramInfoLog(p, len, nullptr, log.data());
        Debug::LogError(std::string("[Render] The program ") + name + " does not link: " + log.data());
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace gl
