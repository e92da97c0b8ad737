#pragma once
// Window tests run against a private Xvfb server (started once per test program on a display number of
// its own, stopped at exit) with SDL's dummy audio driver. Without Xvfb they are skipped.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "backends/DesktopBackend.h"
#include "backends/GLRenderBackend.h"
#include "engine/math/Color.h"
#include "engine/object/GameObject.h"
#include "engine/object/Screen.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderBackend.h"
#include "support/EngineFixture.h"

namespace testwin {

class Xvfb {
public:
    // The display (":N") of the running server, or empty when Xvfb cannot start.
    static const std::string& Display() {
        static Xvfb server;
        return server.display_;
    }

private:
    Xvfb() {
        if (access("/usr/bin/Xvfb", X_OK) != 0) return;
        // The server picks a free display itself and writes its number to our pipe (-displayfd), so test
        // programs running side by side never share a server or take one down.
        int fds[2];
        if (pipe(fds) != 0) return;
        const pid_t pid = fork();
        if (pid == 0) {
            // The server goes with the test program, even when that crashes.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            // Quiet child: the server's chatter is not the test's output.
            freopen("/dev/null", "w", stdout);
            freopen("/dev/null", "w", stderr);
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (pid < 0) {
            close(fds[0]);
            return;
        }
        // Blocks until the server is listening (it then writes "N\n") or has exited (end of file).
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty() && waitpid(pid, nullptr, WNOHANG) == 0) {
            pid_ = pid;
            display_ = ":" + number;
        } else {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (!display_.empty()) {
            setenv("DISPLAY", display_.c_str(), 1);
            unsetenv("WAYLAND_DISPLAY");
            setenv("SDL_AUDIODRIVER", "dummy", 1);
        }
    }
    ~Xvfb() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

    std::string display_;
    pid_t pid_ = -1;
};

// Where screenshots are kept for people to look at: next to the test program, in screenshots/.
inline std::string ShotPath(const std::string& name) {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::filesystem::path dir = ec ? std::filesystem::current_path() : exe.parent_path();
    dir /= "screenshots";
    std::filesystem::create_directories(dir, ec);
    return (dir / name).string();
}

// A unit cube (or a box of `size`) with its faces wound clockwise seen from outside.
inline std::shared_ptr<Mesh> BoxMesh(const Vector3& size = Vector3::one) {
    auto mesh = std::make_shared<Mesh>("Box");
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<int> tri;
    const Vector3 h = size * 0.5f;
    const Vector3 normals[6] = {Vector3::right, Vector3::left,    Vector3::up,
                                Vector3::down,  Vector3::forward, Vector3::back};
    for (const Vector3& nn : normals) {
        // Two axes across the face.
        const Vector3 a = std::fabs(nn.y) > 0.5f ? Vector3::right : Vector3::up;
        const Vector3 b = Vector3::Cross(nn, a);
        const int base = static_cast<int>(v.size());
        const Vector3 c = Vector3(nn.x * h.x, nn.y * h.y, nn.z * h.z);
        const Vector3 ea(a.x * h.x, a.y * h.y, a.z * h.z), eb(b.x * h.x, b.y * h.y, b.z * h.z);
        v.push_back(c - ea - eb);
        v.push_back(c - ea + eb);
        v.push_back(c + ea + eb);
        v.push_back(c + ea - eb);
        for (int i = 0; i < 4; ++i) n.push_back(nn);
        uv.insert(uv.end(), {Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0)});
        int q[6] = {0, 1, 2, 0, 2, 3};
        // Clockwise from outside: the face normal by the left-handed cross product points outwards.
        const Vector3 f = Vector3::Cross(v[static_cast<size_t>(base + 1)] - v[static_cast<size_t>(base)],
                                         v[static_cast<size_t>(base + 2)] - v[static_cast<size_t>(base)]);
        if (Vector3::Dot(f, nn) < 0) {
            std::swap(q[1], q[2]);
            std::swap(q[4], q[5]);
        }
        for (int i : q) tri.push_back(base + i);
    }
    mesh->SetVertices(v);
    mesh->SetNormals(n);
    mesh->SetUV(uv);
    mesh->SetTriangles(tri);
    return mesh;
}

inline std::shared_ptr<Material> StandardMaterial(const Color& c, float metallic = 0.0f, float smoothness = 0.3f) {
    auto m = std::make_shared<Material>("Standard");
    m->SetColor(c);
    m->SetFloat("_Metallic", metallic);
    m->SetFloat("_Glossiness", smoothness);
    return m;
}

inline GameObject* MeshObject(const std::string& name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material,
                              const Vector3& position, const Vector3& scale = Vector3::one) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(position);
    go->transform()->SetLocalScale(scale);
    go->AddComponent<MeshFilter>()->SetSharedMesh(std::move(mesh));
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(std::move(material));
    return go;
}

inline Camera* MainCamera(const Vector3& position, const Vector3& lookAt) {
    GameObject* go = GameObject::Create("Main Camera");
    go->SetTag("MainCamera");
    go->transform()->SetPosition(position);
    go->transform()->LookAt(lookAt);
    return go->AddComponent<Camera>();
}

inline Light* Sun(const Vector3& direction, float intensity = 1.0f, LightShadows shadows = LightShadows::Hard) {
    GameObject* go = GameObject::Create("Sun");
    go->transform()->SetForward(direction.normalized());
    Light* l = go->AddComponent<Light>();
    l->SetType(LightType::Directional);
    l->SetIntensity(intensity);
    l->SetShadows(shadows);
    return l;
}

struct Picture {
    int width = 0, height = 0;
    std::vector<Color32> px;  // bottom row first
    Color32 At(int x, int y) const {
        return px[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
    Color32 At(const Vector3& screenPoint) const {
        return At(static_cast<int>(screenPoint.x), static_cast<int>(screenPoint.y));
    }
};

inline Picture Grab() {
    Picture p;
    p.width = Screen::width();
    p.height = Screen::height();
    RenderBackend::Active().ReadPixels(0, 0, p.width, p.height, p.px);
    return p;
}

inline float Luma(const Color32& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

// A fresh engine with the desktop backend in a 640 x 360 window.
class WindowTest : public EngineFixture {
protected:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 360;

    void SetUp() override {
        if (Xvfb::Display().empty()) GTEST_SKIP() << "Xvfb is not available";
        EngineFixture::SetUp();
        DesktopOptions o;
        o.width = kWidth;
        o.height = kHeight;
        o.vsync = false;
        o.targetFrameRate = -1;
        o.title = "brimor test";
        started_ = DesktopBackend::Start(o);
        ASSERT_TRUE(started_) << LogText();
        // The X pointer is parked off the window, so that only the events a test sends move the mouse;
        // the window's first events (mapping, focus) are drained.
        SDL_WarpMouseGlobal(1279, 719);
        for (int i = 0; i < 5; ++i) {
            SDL_Delay(5);
            DesktopBackend::PumpEvents();
        }
    }
    void TearDown() override {
        if (Xvfb::Display().empty()) return;
        EngineFixture::TearDown();
        DesktopBackend::Stop();
    }
    // Frames as the client runs them: events, then the engine's frame (which draws).
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            DesktopBackend::PumpEvents();
            Engine::Tick();
        }
    }
    GLRenderBackend& R() { return *DesktopBackend::renderer(); }

    bool started_ = false;
};

}  // namespace testwin
