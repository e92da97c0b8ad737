// The desktop renderer under Xvfb: a lit scene with UI rendered for a few hundred frames, then the
// picture read back where the camera and the layout put things.
#include <fstream>
#include <iterator>
#include <set>

#include "UIBuild.h"
#include "WindowFixture.h"
#include "engine/object/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask2D.h"

using namespace testwin;

namespace {

const Color kBoxRed(0.8f, 0.1f, 0.1f, 1.0f);

struct BasicScene {
    Camera* camera;
    GameObject* box;
    GameObject* ground;
    Light* sun;
};

BasicScene BuildScene() {
    BasicScene s;
    s.camera = MainCamera(Vector3(0, 3, -8), Vector3(0, 0.5f, 0));
    s.sun = Sun(Vector3(1.0f, -1.0f, 0.35f));
    s.ground = MeshObject("Ground", BoxMesh(Vector3(20, 0.1f, 20)), StandardMaterial(Color(0.55f, 0.55f, 0.55f)),
                          Vector3(0, -0.05f, 0));
    s.box = MeshObject("Box", BoxMesh(), StandardMaterial(kBoxRed), Vector3(0, 0.5f, 0));
    return s;
}

int DistinctColours(const Picture& p) {
    std::set<unsigned> seen;
    for (const Color32& c : p.px) seen.insert((unsigned(c.r) << 16) | (unsigned(c.g) << 8) | c.b);
    return static_cast<int>(seen.size());
}

bool Reddish(const Color32& c) { return c.r > 60 && c.r > 2 * c.g && c.r > 2 * c.b; }

}  // namespace

TEST_F(WindowTest, LitBoxOnGroundWithUIRendersWhereCameraAndLayoutPutThem) {
    BasicScene s = BuildScene();
    Canvas* canvas = MakeCanvas("Canvas");
    MakeImage(canvas->transform(), "Panel", 20, 20, 120, 60, Color(0, 0, 1, 1));
    Text* label = MakeLabel(canvas->transform(), "Title", 20, 300, 400, 50, "Brimor 123", 36, Color::white);

    Frames(300);
    const std::string file = ShotPath("desktop_scene.png");
    ASSERT_TRUE(DesktopBackend::SaveScreenshot(file));
    const Picture p = Grab();
    ASSERT_EQ(p.width, kWidth);
    ASSERT_EQ(p.height, kHeight);

    EXPECT_GT(DistinctColours(p), 100) << "the frame is flat";
    // The box where the camera projects it: its front face, lit or not, is red.
    const Vector3 front = s.camera->WorldToScreenPoint(Vector3(0, 0.5f, -0.5f));
    EXPECT_TRUE(Reddish(p.At(front))) << int(p.At(front).r) << "," << int(p.At(front).g) << "," << int(p.At(front).b);
    // The ground beside the box is not.
    const Vector3 beside = s.camera->WorldToScreenPoint(Vector3(-3, 0, -1));
    EXPECT_FALSE(Reddish(p.At(beside)));
    // The UI image is exactly its colour across its rect, and stops at its edge.
    EXPECT_EQ(p.At(80, 50), Color32(0, 0, 255, 255));
    EXPECT_EQ(p.At(21, 21), Color32(0, 0, 255, 255));
    EXPECT_NE(p.At(141, 50), Color32(0, 0, 255, 255));
    // Glyphs of the label: white ink inside its rect, and only a part of it.
    int ink = 0, total = 0;
    for (int y = 300; y < 350; ++y)
        for (int x = 20; x < 420; ++x, ++total)
            if (p.At(x, y).r > 230 && p.At(x, y).g > 230 && p.At(x, y).b > 230) ++ink;
    EXPECT_GT(ink, 300);
    EXPECT_LT(ink, total / 3);
    // Real advances: the laid-out line is as wide as the font's glyphs, not 0.5 x size each.
    EXPECT_NE(label->GetLayout().lines.at(0).width, 10 * 18.0f);

    // The file holds the same picture.
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Texture2D back;
    ASSERT_TRUE(back.LoadImage(bytes));
    EXPECT_EQ(back.width(), kWidth);
    EXPECT_EQ(back.GetPixels32()[50 * kWidth + 80], Color32(0, 0, 255, 255));
    EXPECT_EQ(R().lastFrame().frames, 300);
    EXPECT_TRUE(s.box->GetComponent<MeshRenderer>()->isVisible());
}

TEST_F(WindowTest, HardShadowsFollowTheQualitySettings) {
    BasicScene s = BuildScene();
    // Where the sun's ray over the box's top reaches the ground.
    const Vector3 d = s.sun->transform()->forward();
    const Vector3 top(0, 1.0f, 0);
    const Vector3 shadowAt = top + d * (-top.y / d.y);
    const Vector3 screen = s.camera->WorldToScreenPoint(shadowAt * 0.8f);  // well inside the shadow

    QualitySettings::SetShadows(ShadowQuality::Disable);
    Frames(2);
    const float lit = Luma(Grab().At(screen));
    EXPECT_FALSE(R().lastFrame().shadows);

    QualitySettings::SetShadows(ShadowQuality::HardOnly);
    Frames(2);
    const float shaded = Luma(Grab().At(screen));
    EXPECT_TRUE(R().lastFrame().shadows);
    EXPECT_GT(R().lastFrame().shadowCasters, 0);
    EXPECT_LT(shaded, lit * 0.75f) << "lit " << lit << " shaded " << shaded;

    // A light that casts none leaves the ground lit whatever the quality says.
    s.sun->SetShadows(LightShadows::None);
    Frames(1);
    EXPECT_NEAR(Luma(Grab().At(screen)), lit, 2.0f);
    DesktopBackend::SaveScreenshot(ShotPath("desktop_no_shadows.png"));
}

TEST_F(WindowTest, MaterialsEmissionGlassAtlasAndFog) {
    Camera* cam = MainCamera(Vector3(0, 0, -10), Vector3(0, 0, 0));
    cam->SetClearFlags(CameraClearFlags::SolidColor);
    cam->SetBackgroundColor(Color::black);
    RenderSettings::SetAmbientMode(AmbientMode::Flat);
    RenderSettings::SetAmbientLight(Color(0.2f, 0.2f, 0.2f));

    // Two black boxes; only the one with the keyword glows.
    auto glow = StandardMaterial(Color::black);
    glow->SetColor("_EmissionColor", Color(0, 1, 0));
    glow->EnableKeyword("_EMISSION");
    auto dull = StandardMaterial(Color::black);
    dull->SetColor("_EmissionColor", Color(0, 1, 0));
    GameObject* a = MeshObject("Glow", BoxMesh(), glow, Vector3(-3, 2, 0));
    GameObject* b = MeshObject("Dull", BoxMesh(), dull, Vector3(-1.5f, 2, 0));

    // A 4 x 4 atlas; the quad shows cell (2, 1) through offset and scale.
    auto atlas = std::make_shared<Texture2D>(64, 64);
    atlas->SetFilterMode(FilterMode::Point);
    std::vector<Color32> cells(64 * 64);
    auto cellColour = [](int cx, int cy) {
        return Color32(static_cast<uint8_t>(40 + cx * 60), static_cast<uint8_t>(40 + cy * 60), 90, 255);
    };
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) cells[static_cast<size_t>(y * 64 + x)] = cellColour(x / 16, y / 16);
    atlas->SetPixels32(cells);
    atlas->Apply();
    auto tiled = std::make_shared<Material>("Unlit/Texture");
    tiled->SetMainTexture(atlas.get());
    tiled->SetMainTextureScale(Vector2(0.25f, 0.25f));
    tiled->SetMainTextureOffset(Vector2(0.5f, 0.25f));
    GameObject* c = MeshObject("Atlas", BoxMesh(), tiled, Vector3(1.5f, 2, 0));

    // An opaque white board behind a blue glass pane.
    auto board = std::make_shared<Material>("Unlit/Color");
    board->SetColor(Color::white);
    MeshObject("Board", BoxMesh(Vector3(2, 2, 0.1f)), board, Vector3(0, -2, 1));
    auto glass = StandardMaterial(Color(0.1f, 0.3f, 1.0f, 0.4f), 0.0f, 0.9f);
    glass->SetFloat("_Mode", 3);
    GameObject* pane = MeshObject("Glass", BoxMesh(Vector3(1, 2, 0.05f)), glass, Vector3(-0.5f, -2, 0));

    Frames(3);
    Picture p = Grab();
    const Color32 glowPx = p.At(cam->WorldToScreenPoint(a->transform()->position() + Vector3(0, 0, -0.5f)));
    const Color32 dullPx = p.At(cam->WorldToScreenPoint(b->transform()->position() + Vector3(0, 0, -0.5f)));
    EXPECT_GT(glowPx.g, 200);
    EXPECT_LT(dullPx.g, 80);
    const Color32 cell = p.At(cam->WorldToScreenPoint(c->transform()->position() + Vector3(0, 0, -0.5f)));
    const Color32 want = cellColour(2, 1);
    EXPECT_NEAR(cell.r, want.r, 3);
    EXPECT_NEAR(cell.g, want.g, 3);
    EXPECT_NEAR(cell.b, want.b, 3);
    // Through the glass: the white board tinted blue; beside it: plain white.
    const Color32 behindGlass = p.At(cam->WorldToScreenPoint(Vector3(-0.6f, -2, -0.1f)));
    const Color32 plain = p.At(cam->WorldToScreenPoint(Vector3(0.7f, -2, 0.9f)));
    EXPECT_GT(plain.r, 250);
    EXPECT_LT(behindGlass.r, 200);
    EXPECT_GT(behindGlass.r, 80) << "the board must show through";
    EXPECT_GT(behindGlass.b, behindGlass.r);
    DesktopBackend::SaveScreenshot(ShotPath("desktop_materials.png"));

    // Fog: far beyond its end everything is the fog's colour.
    RenderSettings::SetFog(true);
    RenderSettings::SetFogMode(FogMode::Linear);
    RenderSettings::SetFogStartDistance(0.0f);
    RenderSettings::SetFogEndDistance(5.0f);
    RenderSettings::SetFogColor(Color(0.6f, 0.2f, 0.4f));
    Frames(1);
    const Color32 fogged = Grab().At(cam->WorldToScreenPoint(c->transform()->position() + Vector3(0, 0, -0.5f)));
    EXPECT_NEAR(fogged.r, 153, 3);
    EXPECT_NEAR(fogged.g, 51, 3);
    EXPECT_NEAR(fogged.b, 102, 3);
    (void)pane;
}

TEST_F(WindowTest, ResolutionFactorRendersTheViewSmallerAndTheUIAtFullSize) {
    BasicScene s = BuildScene();
    Canvas* canvas = MakeCanvas("Canvas");
    MakeImage(canvas->transform(), "Edge", 101, 101, 50, 50, Color(1, 1, 0, 1));
    QualitySettings::SetResolutionScalingFactor(0.5f);
    Frames(2);
    EXPECT_EQ(R().lastFrame().sceneWidth, kWidth / 2);
    EXPECT_EQ(R().lastFrame().sceneHeight, kHeight / 2);
    const Picture p = Grab();
    EXPECT_EQ(p.width, kWidth);
    EXPECT_TRUE(Reddish(p.At(s.camera->WorldToScreenPoint(Vector3(0, 0.5f, -0.5f)))));
    // The UI keeps its exact pixel edges.
    EXPECT_EQ(p.At(101, 101), Color32(255, 255, 0, 255));
    EXPECT_NE(p.At(100, 101), Color32(255, 255, 0, 255));

    QualitySettings::SetResolutionScalingFactor(1.0f);
    Frames(1);
    EXPECT_EQ(R().lastFrame().sceneWidth, kWidth);
}

TEST_F(WindowTest, CameraFieldOfViewAndRenderTexture) {
    BasicScene s = BuildScene();
    Frames(1);
    auto width = [&] {
        const Picture p = Grab();
        int n = 0;
        const int y = static_cast<int>(s.camera->WorldToScreenPoint(Vector3(0, 0.5f, -0.5f)).y);
        for (int x = 0; x < p.width; ++x) n += Reddish(p.At(x, y)) ? 1 : 0;
        return n;
    };
    const int wide = width();
    s.camera->SetFieldOfView(30.0f);
    Frames(1);
    const int narrow = width();
    EXPECT_GT(narrow, wide * 3 / 2) << "a narrower field of view magnifies";

    // A second camera drawing into a texture that a quad then shows.
    auto target = std::make_shared<RenderTexture>(64, 64);
    GameObject* rtCam = GameObject::Create("RT Camera");
    rtCam->transform()->SetPosition(Vector3(0, 0.5f, -3));
    Camera* second = rtCam->AddComponent<Camera>();
    second->SetTargetTexture(target.get());
    second->SetClearFlags(CameraClearFlags::SolidColor);
    second->SetBackgroundColor(Color(0, 1, 0));
    Frames(1);
    RenderTexture::SetActive(target.get());
    std::vector<Color32> px;
    ASSERT_TRUE(RenderBackend::Active().ReadPixels(0, 0, 64, 64, px));
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(px[63 * 64], Color32(0, 255, 0, 255));  // the top row looks over the ground
    EXPECT_TRUE(Reddish(px[32 * 64 + 32])) << "the box fills the middle of the texture";
}

TEST_F(WindowTest, UIFillGroupAlphaMaskSpriteAndCanvasOrder) {
    MainCamera(Vector3(0, 0, -10), Vector3::zero)->SetClearFlags(CameraClearFlags::SolidColor);
    Camera::main()->SetBackgroundColor(Color::black);
    Canvas* low = MakeCanvas("Low", 0);
    Canvas* high = MakeCanvas("High", 5);
    // Made first but drawn on top: the higher order wins.
    MakeImage(high->transform(), "Red", 300, 200, 100, 100, Color(1, 0, 0, 1));
    MakeImage(low->transform(), "Green", 350, 250, 100, 100, Color(0, 1, 0, 1));

    Image* fill = MakeImage(low->transform(), "Fill", 20, 20, 200, 40, Color::white);
    fill->SetType(Image::Type::Filled);
    fill->SetFillMethod(Image::FillMethod::Horizontal);
    fill->SetFillOrigin(static_cast<int>(Image::OriginHorizontal::Left));
    fill->SetFillAmount(0.5f);
    Image* radial = MakeImage(low->transform(), "Radial", 20, 200, 100, 100, Color::white);
    radial->SetType(Image::Type::Filled);
    radial->SetFillMethod(Image::FillMethod::Radial360);
    radial->SetFillAmount(0.25f);

    GameObject* group = CreateUIObject("Group", low->transform());
    Place(group, 0, 0, 640, 360);
    group->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    MakeImage(group->transform(), "Half", 20, 100, 60, 60, Color::white);

    GameObject* view = CreateUIObject("Viewport", low->transform());
    Place(view, 500, 20, 100, 100);
    view->AddComponent<RectMask2D>();
    MakeImage(view->transform(), "Content", 0, 0, 300, 100, Color(0, 0, 1, 1));

    auto tex = std::make_shared<Texture2D>(2, 1);
    tex->SetFilterMode(FilterMode::Point);
    tex->SetPixels32({Color32(255, 0, 0, 255), Color32(0, 255, 0, 255)});
    tex->Apply();
    std::unique_ptr<Sprite> right = Sprite::Create(tex, Rect(1, 0, 1, 1), Vector2(0.5f, 0.5f));
    Image* sprite = MakeImage(low->transform(), "Sprite", 150, 100, 40, 40, Color::white);
    sprite->SetSprite(right.get());

    Frames(2);
    const Picture p = Grab();
    DesktopBackend::SaveScreenshot(ShotPath("desktop_ui.png"));
    EXPECT_EQ(p.At(370, 270), Color32(255, 0, 0, 255));  // overlap: the high canvas
    EXPECT_EQ(p.At(420, 320), Color32(0, 255, 0, 255));  // the low one elsewhere
    EXPECT_EQ(p.At(60, 40), Color32(255, 255, 255, 255));
    EXPECT_EQ(p.At(180, 40), Color32(0, 0, 0, 255));  // past the fill
    // A quarter of a clockwise sweep from the bottom: the lower-left quadrant only.
    EXPECT_EQ(p.At(45, 225), Color32(255, 255, 255, 255));
    EXPECT_EQ(p.At(95, 275), Color32(0, 0, 0, 255));
    EXPECT_NEAR(p.At(50, 130).r, 128, 2);                // half alpha over black
    EXPECT_EQ(p.At(550, 70), Color32(0, 0, 255, 255));   // inside the mask
    EXPECT_EQ(p.At(620, 70), Color32(0, 0, 0, 255));     // clipped
    EXPECT_EQ(p.At(170, 120), Color32(0, 255, 0, 255));  // the sprite's rect of its texture
}
