#pragma once
// OpenGL 3.3 core entry points (the system's libGL exports them) and small helpers shared by the
// renderer's parts. Internal to the backend: nothing outside platform/backends includes this.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <string>

#include "engine/math/Matrix4x4.h"

namespace gl {

// Compiles and links a program; logs the driver's message and returns 0 on failure.
GLuint MakeProgram(const char* name, const char* vertexSource, const char* fragmentSource);
// Column-major 4x4 straight from the engine's matrix storage.
inline const float* Ptr(const Matrix4x4& m) { return &m.m00; }

}  // namespace gl
