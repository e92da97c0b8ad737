#pragma once
// GLSL 330 sources of the renderer's programs.
namespace shaders {

// Meshes: the sun (with its shadow map), ambient light, fog, and the material's colour, texture,
// metallic, smoothness and emission; unlit materials skip the light.
extern const char* const kLitVertex;
extern const char* const kLitFragment;
// Depth only, for the sun's shadow map.
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
// A gradient sky behind everything when a camera clears to its skybox.
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
// UI quads: images (with fill), raw textures and distance-field text.
extern const char* const kUIVertex;
extern const char* const kUIFragment;

}  // namespace shaders
