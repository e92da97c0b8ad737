// Frames per second of the desktop renderer at 1280 x 720 (Mesa's software renderer under a private
// Xvfb when no display is set) with eight car-sized models, shadows and a HUD, and the CPU time per
// frame spent in our renderer. With the sandbox built, the same for the driving sandbox with 8 cars
// (whole frames: physics and cars included).
#include <benchmark/benchmark.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "backends/DesktopBackend.h"
#include "backends/GLRenderBackend.h"
#include "engine/object/Debug.h"
#include "engine/object/Engine.h"
#include "engine/object/GameObject.h"
#include "engine/object/QualitySettings.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderBackend.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#ifdef BRIMOR_BENCH_HAVE_SANDBOX
#include "engine/object/SceneManager.h"
#include "sandbox/SandboxScene.h"
#endif

namespace {

// A private X server when none is set, stopped at exit.
struct Display {
    // Stays -1 unless this process forks a server; a failed fork also gives -1.
    pid_t pid = -1;
    bool ok = false;
    Display() {
        // A display that is already set is used as it is. pid keeps its -1, so the destructor
        // leaves that server running.
        if (const char* d = std::getenv("DISPLAY"); d && *d) {
            ok = true;
            return;
        }
        // Picks a number from 900 to 989 by process id, so that parallel runs tend to get
        // different displays: process 12345 leaves remainder 15 and takes :915.
        const int n = 900 + static_cast<int>(getpid() % 90);
        std::string disp = ":";
        disp += std::to_string(n);
        pid = fork();
        if (pid == 0) {
            // The kernel sends the child SIGTERM when its parent dies, so the server does not
            // outlive a benchmark that crashes before its destructors run. The setting is kept
            // across execl.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            freopen("/dev/null", "w", stdout);
            freopen("/dev/null", "w", stderr);
            execl("/usr/bin/Xvfb", "Xvfb", disp.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
                  static_cast<char*>(nullptr));
            // Reached only if execl fails. _exit ends the forked copy without running the parent's
            // exit handlers or flushing its copied stdio buffers a second time.
            _exit(127);
        }
        std::string socket = "/tmp/.X11-unix/X";
        socket += std::to_string(n);
        // The socket file appearing is the sign that the server is up. The wait is at most 100 x
        // 50 ms, about 5 seconds, and ends at the first sighting.
        for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ok = std::filesystem::exists(socket);
        if (ok) setenv("DISPLAY", disp.c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    ~Display() {
        // The test matters: kill with -1 would signal every process this user may signal. waitpid
        // then blocks until the server has gone and reaps it.
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

// The static is built on the first call, so a server is started only once a benchmark asks for a
// screen. Later calls share it, and it is destroyed at normal program exit.
Display& Screen() {
    static Display d;
    return d;
}

// Builds a box centred on the origin. Each face has four vertices of its own, 24 in all, because a
// corner shared by three faces could not hold three different flat normals.
std::shared_ptr<Mesh> Box(const Vector3& size) {
    auto mesh = std::make_shared<Mesh>("Box");
    std::vector<Vector3> v, n;
    std::vector<int> tri;
    const Vector3 h = size * 0.5f;
    const Vector3 normals[6] = {Vector3::right, Vector3::left,    Vector3::up,
                                Vector3::down,  Vector3::forward, Vector3::back};
    for (const Vector3& nn : normals) {
        // a must not be parallel to the face normal, or the cross product below would be zero.
        // Faces pointing up or down therefore use right, the others up.
        const Vector3 a = std::fabs(nn.y) > 0.5f ? Vector3::right : Vector3::up;
        const Vector3 b = Vector3::Cross(nn, a);
        const int base = static_cast<int>(v.size());
        const Vector3 c(nn.x * h.x, nn.y * h.y, nn.z * h.z), ea(a.x * h.x, a.y * h.y, a.z * h.z),
            eb(b.x * h.x, b.y * h.y, b.z * h.z);
        // c is the face centre, ea and eb are its half edges, and the corners run round the rim so
        // that 0-1-2 and 0-2-3 cover the square. For size (2, 2, 2) and the right face they are
        // (1,-1,-1), (1,-1,1), (1,1,1), (1,1,-1).
        v.insert(v.end(), {c - ea - eb, c - ea + eb, c + ea + eb, c + ea - eb});
        for (int i = 0; i < 4; ++i) n.push_back(nn);
        const Vector3 f = Vector3::Cross(v[static_cast<size_t>(base + 1)] - v[static_cast<size_t>(base)],
                                         v[static_cast<size_t>(base + 2)] - v[static_cast<size_t>(base)]);
        // Chooses the order whose cross product points along the outward normal. In the right face
        // above, f is (-4, 0, 0), its dot product with the normal is -4, and the order becomes 0,
        // 2, 1.
        const bool flip = Vector3::Dot(f, nn) < 0;
        for (int i : flip ? std::vector<int>{0, 2, 1, 0, 3, 2} : std::vector<int>{0, 1, 2, 0, 2, 3})
            tri.push_back(base + i);
    }
    mesh->SetVertices(v);
    mesh->SetNormals(n);
    mesh->SetTriangles(tri);
    return mesh;
}

// A wheel: a cylinder along x, 32 segments.
std::shared_ptr<Mesh> Wheel(float radius, float width) {
    auto mesh = std::make_shared<Mesh>("Wheel");
    std::vector<Vector3> v;
    std::vector<int> tri;
    const int seg = 32;
    for (int i = 0; i < seg; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / seg;
        // Vertices come in pairs: 2i on the left rim and 2i + 1 on the right rim at the same
        // angle. The triangle indices below rely on this layout.
        v.emplace_back(-width / 2, radius * std::cos(a), radius * std::sin(a));
        v.emplace_back(width / 2, radius * std::cos(a), radius * std::sin(a));
    }
    for (int i = 0; i < seg; ++i) {
        // Wraps the last segment back to the first pair: i = 31 gives j = 0, which closes the tube
        // without duplicate vertices.
        const int j = (i + 1) % seg;
        tri.insert(tri.end(), {2 * i, 2 * j, 2 * i + 1, 2 * i + 1, 2 * j, 2 * j + 1});
        // Each cap is a fan around its rim vertex at i = 0, so no centre vertex is needed.
        // Segments 0 and 31 are left out because their triangles would use that vertex twice,
        // which leaves 30 triangles per cap.
        if (i > 0 && j > 0) tri.insert(tri.end(), {0, 2 * j, 2 * i, 1, 2 * i + 1, 2 * j + 1});
    }
    mesh->SetVertices(v);
    mesh->SetTriangles(tri);
    mesh->RecalculateNormals();
    return mesh;
}

// Adds one drawable object; a null parent makes it a root, as for the ground. Mesh and material
// are held by shared pointers, so one of each can serve many parts.
GameObject* Part(const std::string& name, Transform* parent, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat,
                 const Vector3& local) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(local);
    go->AddComponent<MeshFilter>()->SetSharedMesh(std::move(mesh));
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(std::move(mat));
    return go;
}

// Each call makes a separate material, so a result has to be passed around to be shared: the cars
// have one glass and one tire material between them but a body paint each.
std::shared_ptr<Material> Paint(const Color& c, float metallic, float smooth) {
    auto m = std::make_shared<Material>("Standard");
    m->SetColor(c);
    m->SetFloat("_Metallic", metallic);
    m->SetFloat("_Glossiness", smooth);
    return m;
}

// Fills an empty scene; call it after Open. Eight cars of six parts and the ground make 49 mesh
// renderers.
void BuildCars() {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform()->SetPosition(Vector3(0, 6, -22));
    cam->transform()->LookAt(Vector3(0, 0, 6));
    cam->AddComponent<Camera>();
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->SetForward(Vector3(0.5f, -1.0f, 0.4f).normalized());
    Light* l = sun->AddComponent<Light>();
    l->SetType(LightType::Directional);
    l->SetShadows(LightShadows::Hard);
    QualitySettings::SetShadows(ShadowQuality::HardOnly);

    // The slab is 1 thick and centred at -0.5, so its top lies at y = 0. Wheels of radius 0.33
    // centred at 0.33 just touch it.
    Part("Ground", nullptr, Box(Vector3(400, 1, 400)), Paint(Color(0.35f, 0.4f, 0.35f), 0, 0.1f), Vector3(0, -0.5f, 0));
    auto body = Box(Vector3(1.8f, 0.7f, 4.3f)), cabin = Box(Vector3(1.5f, 0.5f, 2.2f)), wheel = Wheel(0.33f, 0.23f);
    auto glass = Paint(Color(0.2f, 0.25f, 0.3f, 0.6f), 0, 0.95f);
    glass->SetFloat("_Mode", 3);
    auto tire = Paint(Color(0.08f, 0.08f, 0.08f), 0, 0.2f);
    for (int i = 0; i < 8; ++i) {
        GameObject* car = GameObject::Create("Car-" + std::to_string(i));
        // Two rows of four, using integer division for the row: car 5 is in column 1 of row 1, at
        // x = -3 and z = 9, turned by 100 degrees.
        car->transform()->SetPosition(
            Vector3(-9.0f + static_cast<float>(i % 4) * 6.0f, 0, static_cast<float>(i / 4) * 9.0f));
        car->transform()->SetRotation(Quaternion::Euler(0, 20.0f * static_cast<float>(i), 0));
        Part("Body", car->transform(), body,
             Paint(Color::HSVToRGB(static_cast<float>(i) / 8.0f, 0.8f, 0.8f), 0.6f, 0.7f), Vector3(0, 0.65f, 0));
        Part("Cabin", car->transform(), cabin, glass, Vector3(0, 1.25f, -0.2f));
        for (float x : {-0.8f, 0.8f})
            for (float z : {-1.3f, 1.3f}) Part("Wheel", car->transform(), wheel, tire, Vector3(x, 0.33f, z));
    }
    // A HUD: a speed panel, a bar and a label.
    GameObject* canvasGo = CreateUIObject("HUD");
    canvasGo->AddComponent<Canvas>();
    for (int i = 0; i < 6; ++i) {
        GameObject* img = CreateUIObject("Button-" + std::to_string(i), canvasGo->transform());
        // The cast relies on CreateUIObject giving its objects a RectTransform. A step of 110 with
        // a width of 100 leaves gaps of 10, and the last button starts at 570.
        static_cast<RectTransform*>(img->transform())
            ->SetLayout(Vector2(0, 0), Vector2(0, 0), Vector2(0, 0), Vector2(20.0f + 110.0f * i, 20),
                        Vector2(100, 100));
        img->AddComponent<Image>()->SetColor(Color(1, 1, 1, 0.4f));
    }
    GameObject* label = CreateUIObject("Speed", canvasGo->transform());
    static_cast<RectTransform*>(label->transform())
        ->SetLayout(Vector2(1, 1), Vector2(1, 1), Vector2(1, 1), Vector2(-20, -20), Vector2(300, 60));
    Text* t = label->AddComponent<Text>();
    t->SetText("<b>123</b> km/h");
    t->SetFontSize(40);
}

// Times whole frames of the scene that is already loaded. Open must have succeeded, since the
// figures come from the running desktop renderer; name is used only for the screenshot file.
void RunFrames(benchmark::State& state, const char* name) {
    double cpu = 0.0, wall = 0.0;
    long frames = 0;
    std::vector<Color32> px;
    for (auto _ : state) {
        DesktopBackend::PumpEvents();
        Engine::Tick();
        // The picture is really finished before the next frame is timed.
        RenderBackend::Active().ReadPixels(0, 0, 1, 1, px);
        // Read straight after the tick, while lastFrame still describes this frame. The sums
        // become per-frame averages after the loop.
        cpu += DesktopBackend::renderer()->lastFrame().cpuMilliseconds;
        wall += DesktopBackend::renderer()->lastFrame().wallMilliseconds;
        ++frames;
    }
    // kIsRate divides by the measured time, which is wall time because both benchmarks ask for
    // UseRealTime: 300 frames in 3 s give 100.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["render_cpu_ms"] = frames ? cpu / static_cast<double>(frames) : 0.0;
    state.counters["render_wall_ms"] = frames ? wall / static_cast<double>(frames) : 0.0;
    // Taken from the last frame only, not averaged like the times above.
    state.counters["draws"] = DesktopBackend::renderer()->lastFrame().drawCalls;
    // BRIMOR_BENCH_SCREENSHOT=<folder> keeps the last frame of each benchmark for a look.
    if (const char* dir = std::getenv("BRIMOR_BENCH_SCREENSHOT"); dir && *dir)
        DesktopBackend::SaveScreenshot(std::string(dir) + "/" + name + ".png");
}

bool Open() {
    // Comes first because Screen may have to start the server and set DISPLAY before the desktop
    // backend looks for it.
    if (!Screen().ok) return false;
    Debug::SetConsoleEnabled(false);
    EngineConfig config;
    config.deterministic = true;
    config.inMemoryPrefs = true;
    Engine::Init(config);
    DesktopOptions o;
    // Waiting for the display's refresh would cap the frame rate and hide the real cost of a
    // frame.
    o.vsync = false;
    o.targetFrameRate = -1;
    o.audio = false;
    o.title = "brimor bench";
    return DesktopBackend::Start(o);
}

void Close() {
    Engine::Shutdown();
    DesktopBackend::Stop();
    Debug::SetConsoleEnabled(true);
}

void BM_RenderEightCars(benchmark::State& state) {
    if (!Open()) {
        state.SkipWithError("no display");
        return;
    }
    BuildCars();
    // Five untimed frames keep one-off work of the first frames out of the averages.
    for (int i = 0; i < 5; ++i) Engine::Tick();
    RunFrames(state, "render_eight_cars");
    Close();
}
// At 20 ms a frame, 3 seconds is about 150 frames, which evens out single slow ones.
BENCHMARK(BM_RenderEightCars)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

#ifdef BRIMOR_BENCH_HAVE_SANDBOX
void BM_SandboxEightCars(benchmark::State& state) {
    if (!Open()) {
        state.SkipWithError("no display");
        return;
    }
    // The scene is registered before it is loaded by name, and the car count is set before the
    // load so that the scene is built with it.
    RegisterSandboxScene();
    SandboxScene::SetCarCount(8);
    SceneManager::LoadScene(SandboxScene::kSceneName);
    for (int i = 0; i < 30; ++i) Engine::Tick();
    RunFrames(state, "sandbox_eight_cars");
    Close();
}
BENCHMARK(BM_SandboxEightCars)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
#endif

}  // namespace
