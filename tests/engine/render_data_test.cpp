/*
 * Exercises the data side of rendering and audio: camera projection, materials, meshes, textures,
 * WAV decoding, mixers, sources, resource loading and quality presets. Tests on the fixture get a
 * running engine with a render and an audio backend, build their objects, advance time with Step
 * or StepSeconds where a result depends on frames, and then read the state back. Files and audio
 * data are made in memory or in a temporary folder, so expected values can be worked out by hand.
 * The last test stands outside the fixture: it starts and stops the engine itself and reads a
 * bundle from the asset packs folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/object/GameObject.h"
#include "engine/object/QualitySettings.h"
#include "engine/object/Screen.h"
#include "engine/object/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "support/EngineFixture.h"

namespace fs = std::filesystem;

namespace {

// Adds the two backends to the engine fixture. The base SetUp runs first, and the backends are in
// place before a test body calls Step.
class RenderDataTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        RenderBackend::Install();
        AudioBackend::Install();
    }
    // The tag is what lets Camera::main() find this camera; a camera without it is passed over.
    Camera* MakeMainCamera(const Vector3& position, const Quaternion& rotation) {
        GameObject* go = GameObject::Create("Main Camera");
        go->SetTag("MainCamera");
        go->transform()->SetPositionAndRotation(position, rotation);
        return go->AddComponent<Camera>();
    }
};

// Compares each component on its own, so a failure names the axis. The default margin allows for
// float error in a projection and its inverse.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(RenderDataTest, CameraMapsWorldToScreenAndBack) {
    Camera* cam = MakeMainCamera({1, 2, -10}, Quaternion::Euler(10, 30, 0));
    ASSERT_EQ(Camera::main(), cam);
    EXPECT_FLOAT_EQ(cam->fieldOfView(), 60.0f);
    // The fixture's screen is 1280 by 720, which is why (640, 360) serves as the centre in the
    // tests below.
    EXPECT_FLOAT_EQ(cam->aspect(), 1280.0f / 720.0f);

    // Straight ahead lands in the middle of the screen, z being the distance along forward.
    const Vector3 ahead = cam->transform()->position() + cam->transform()->forward() * 7.0f;
    ExpectNear(cam->WorldToScreenPoint(ahead), {640, 360, 7});

    // Right and up in the world go right and up on the screen.
    const Vector3 s = cam->WorldToScreenPoint(ahead + cam->transform()->right() + cam->transform()->up());
    // Screen y grows upwards, so the origin is the bottom left corner.
    EXPECT_GT(s.x, 640);
    EXPECT_GT(s.y, 360);

    // The z of a screen or viewport point holds its depth, which is what makes the way back
    // unique: without it a pixel stands for a whole ray.
    for (const Vector3 p : {Vector3(3, 1, 4), Vector3(-2, 5, 20), Vector3(0, 0, 0)}) {
        const Vector3 screen = cam->WorldToScreenPoint(p);
        ExpectNear(cam->ScreenToWorldPoint(screen), p);
        ExpectNear(cam->ViewportToWorldPoint(cam->WorldToViewportPoint(p)), p);
    }

    const Vector3 behind = cam->transform()->position() - cam->transform()->forward() * 5.0f;
    // A point behind the camera keeps a negative depth and is not clamped, so callers can tell it
    // from one in front by the sign of z.
    EXPECT_NEAR(cam->WorldToScreenPoint(behind).z, -5.0f, 1e-3f);
}

TEST_F(RenderDataTest, RayThroughScreenCentreIsTheCameraForward) {
    Camera* cam = MakeMainCamera({4, 1, 2}, Quaternion::Euler(-20, 135, 0));
    const Ray ray = cam->ScreenPointToRay(Vector3(640, 360, 0));
    ExpectNear(ray.direction(), cam->transform()->forward(), 1e-4f);
    // The ray starts 0.3 units ahead of the camera along its forward axis, not at the camera's own
    // position.
    ExpectNear(ray.origin(), cam->transform()->position() + cam->transform()->forward() * 0.3f, 1e-4f);
    // A corner ray passes through the corner's world point.
    const Vector3 corner = cam->ScreenToWorldPoint(Vector3(0, 0, 50));
    // Since the ray does not begin at the camera, the expected direction is measured from the
    // ray's origin to the corner point at depth 50.
    const Ray c = cam->ScreenPointToRay(Vector3(0, 0, 0));
    ExpectNear((corner - c.origin()).normalized(), c.direction(), 1e-4f);

    // Orthographic rays run parallel, so even the corner ray points straight ahead.
    cam->SetOrthographic(true);
    ExpectNear(cam->ScreenPointToRay(Vector3(0, 0, 0)).direction(), cam->transform()->forward(), 1e-4f);
}

TEST_F(RenderDataTest, CameraMainNeedsTheTagAndAnEnabledCamera) {
    // The untagged camera adds to the total count but never becomes the main one.
    GameObject::Create("Other")->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* cam = MakeMainCamera({0, 0, 0}, Quaternion::identity);
    EXPECT_EQ(Camera::main(), cam);
    EXPECT_EQ(Camera::allCamerasCount(), 2);
    // Disabling takes effect at once, with no Step in between, and the untagged camera does not
    // step in as a replacement.
    cam->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(RenderDataTest, MaterialPropertiesCopyAndKeywordsSwitch) {
    Material skin("Standard");
    EXPECT_TRUE(skin.HasProperty("_Glossiness"));
    EXPECT_EQ(skin.color(), Color::white);
    skin.SetColor("_Color", Color(1, 0, 0, 1));
    skin.SetFloat("_Metallic", 0.8f);
    skin.SetMatrix("_CubeRot", Matrix4x4::Rotate(Quaternion::Euler(0, 90, 0)));
    skin.SetTextureOffset("_MainTex", {0.25f, 0.5f});
    skin.EnableKeyword("_EMISSION");

    Material paint("Standard");
    // Only paint sets this property, so the copy below shows that it merges into the target and
    // does not clear it first.
    paint.SetFloat("_Smoothness", 0.3f);
    EXPECT_FALSE(paint.HasProperty("_CubeRot"));
    // Values from skin overwrite those in paint, and properties paint lacked, such as the matrix,
    // are added. Texture offsets and keywords come along too.
    paint.CopyPropertiesFromMaterial(skin);
    EXPECT_EQ(paint.GetColor("_Color"), Color(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(paint.GetFloat("_Metallic"), 0.8f);
    EXPECT_FLOAT_EQ(paint.GetFloat("_Smoothness"), 0.3f);  // kept: the source has none
    EXPECT_EQ(paint.mainTextureOffset(), Vector2(0.25f, 0.5f));
    EXPECT_EQ(paint.GetMatrix("_CubeRot"), skin.GetMatrix("_CubeRot"));
    EXPECT_TRUE(paint.IsKeywordEnabled("_EMISSION"));

    // After the copy the two keyword sets are separate: switching one off here must leave skin as
    // it was.
    paint.DisableKeyword("_EMISSION");
    EXPECT_FALSE(paint.IsKeywordEnabled("_EMISSION"));
    EXPECT_TRUE(skin.IsKeywordEnabled("_EMISSION"));

    Material brake("Unlit/Transparent");
    EXPECT_FALSE(brake.HasProperty("_Color"));
    // Reading a colour the material does not have gives clear, with no exception; HasProperty is
    // the way to tell a missing colour from a stored one.
    EXPECT_EQ(brake.GetColor("_Color"), Color::clear);
    EXPECT_EQ(brake.renderQueue(), 3000);
}

TEST_F(RenderDataTest, RendererMaterialsAreCopiedOnceAndOnlyForThatRenderer) {
    auto body = std::make_shared<Material>("Standard");
    body->SetName("BodyPaint");
    auto* a = GameObject::Create("A")->AddComponent<MeshRenderer>();
    auto* b = GameObject::Create("B")->AddComponent<MeshRenderer>();
    a->SetSharedMaterials(std::vector<std::shared_ptr<Material>>{body, nullptr});
    b->SetSharedMaterial(body);

    // The first materials() call replaces the renderer's shared materials with its own copies.
    // Slot order and count stay the same, and an empty slot stays null.
    std::vector<Material*> own = a->materials();
    ASSERT_EQ(own.size(), 2u);
    EXPECT_NE(own[0], body.get());
    EXPECT_EQ(own[0]->name(), "BodyPaint (Instance)");
    EXPECT_EQ(own[1], nullptr);
    EXPECT_EQ(a->materials()[0], own[0]);  // the second read makes no new copy
    // From now on the renderer's shared material is the copy as well, so changes to BodyPaint no
    // longer reach renderer A.
    EXPECT_EQ(a->sharedMaterial(), own[0]);

    own[0]->SetColor(Color::blue);
    EXPECT_EQ(body->color(), Color::white);
    EXPECT_EQ(b->sharedMaterial(), body.get());
}

TEST_F(RenderDataTest, NullBackendMarksRenderersInTheMainCameraView) {
    MakeMainCamera({0, 0, 0}, Quaternion::identity);
    auto cube = std::make_shared<Mesh>("Cube");
    // Three vertices are enough to span -0.5 to 0.5 on every axis, so the mesh has the bounds of a
    // unit cube with a single triangle.
    cube->SetVertices({{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}});
    cube->SetTriangles({0, 1, 2});
    auto make = [&](const char* name, const Vector3& at) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(at);
        go->AddComponent<MeshFilter>()->SetSharedMesh(cube);
        return go->AddComponent<MeshRenderer>();
    };
    MeshRenderer* ahead = make("Ahead", {0, 0, 10});
    MeshRenderer* behind = make("Behind", {0, 0, -10});
    // Straight ahead, but further away than the camera's default view distance.
    MeshRenderer* beyond = make("Beyond", {0, 0, 1200});
    // Same place as Ahead, so only its layer can make the difference.
    MeshRenderer* masked = make("Masked", {0, 0, 10});
    masked->gameObject()->SetLayer(5);
    // Clears bit 5 and leaves the other bits set, so just layer 5 is hidden from the camera.
    Camera::main()->SetCullingMask(~(1 << 5));
    // Visibility is marked as part of a frame, so the flags mean something only after a Step; a
    // change to a renderer shows up after the next one.
    Step();
    EXPECT_TRUE(ahead->isVisible());
    EXPECT_FALSE(behind->isVisible());
    EXPECT_FALSE(beyond->isVisible());
    EXPECT_FALSE(masked->isVisible());
    ahead->SetEnabled(false);
    Step();
    EXPECT_FALSE(ahead->isVisible());
}

TEST_F(RenderDataTest, MeshRejectsTrianglesOutsideItsVertices) {
    Mesh m("Quad");
    m.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
    m.SetTriangles({0, 1, 2, 0, 2, 3});
    // Only indices 0 to 3 exist, so 9 makes the call fail as a whole: the six indices set before
    // stay, and the two good ones are not taken.
    m.SetTriangles({0, 1, 9});
    EXPECT_TRUE(Logged("Failed setting triangles. Some indices are referencing out of bounds vertices.")) << LogText();
    EXPECT_EQ(m.triangles().size(), 6u);
    m.RecalculateNormals();
    ExpectNear(m.normals()[0], {0, 0, -1});  // clockwise seen from -z faces -z
    EXPECT_EQ(m.bounds().center, Vector3(0.5f, 0.5f, 0));
}

TEST_F(RenderDataTest, TextureSurvivesPngEncodeAndDecode) {
    Texture2D tex(4, 4);
    std::vector<Color32> pixels;
    // Every channel stays within a byte up to i = 15: red reaches 240, green falls to 105, blue
    // reaches 45. Pixel 5 is fully transparent but has colour, which must survive the round trip,
    // so the encoder may not drop or premultiply it.
    for (int i = 0; i < 16; ++i)
        pixels.push_back(Color32(static_cast<std::uint8_t>(i * 16), static_cast<std::uint8_t>(255 - i * 10),
                                 static_cast<std::uint8_t>(i * 3), static_cast<std::uint8_t>(i == 5 ? 0 : 200 + i)));
    tex.SetPixels32(pixels);
    tex.Apply();
    const std::vector<std::uint8_t> png = tex.EncodeToPNG();
    ASSERT_GT(png.size(), 8u);
    // A PNG begins with an eight byte signature, of which the first four are compared.
    EXPECT_EQ(std::memcmp(png.data(), "\x89PNG", 4), 0);

    Texture2D back;
    ASSERT_TRUE(back.LoadImage(png));
    EXPECT_EQ(back.width(), 4);
    EXPECT_EQ(back.height(), 4);
    EXPECT_EQ(back.GetPixels32(), pixels);
    EXPECT_EQ(Color32(back.GetPixel(1, 0)), pixels[1]);  // row 0 is the bottom row both ways

    // A failed load must leave the texture untouched: same pixels, and no raised update count that
    // would announce new content.
    const std::uint32_t before = back.updateCount();
    EXPECT_FALSE(back.LoadImage(std::string("not an image")));
    EXPECT_EQ(back.updateCount(), before);
    EXPECT_EQ(back.GetPixels32(), pixels);
}

TEST_F(RenderDataTest, ScreenshotOfTheHeadlessFrameIsTheCameraBackground) {
    // Nothing else is in the scene, so every pixel of the frame shows the background.
    Camera* cam = MakeMainCamera({0, 0, 0}, Quaternion::identity);
    cam->SetBackgroundColor(Color(0, 1, 0, 0));
    Step();
    Texture2D shot(Screen::width(), Screen::height(), TextureFormat::RGB24);
    shot.ReadPixels(Rect(0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())), 0, 0);
    // RGB24 has no alpha channel, so the background's alpha of 0 reads back as 255.
    EXPECT_EQ(Color32(shot.GetPixel(10, 10)), Color32(0, 255, 0, 255));
}

// A RIFF/WAVE file: `fmtTag` 1 for PCM, 3 for float.
std::string Wav(int fmtTag, int channels, int rate, int bits, const std::string& data) {
    // WAV numbers are little-endian: u32(16) gives the bytes 10 00 00 00 in hex.
    auto u32 = [](std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](std::uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    // Bytes per frame, one sample for each channel: stereo at 16 bits gives 2 * 16 / 8 = 4.
    const int block = channels * bits / 8;
    std::string fmt = u16(static_cast<std::uint16_t>(fmtTag)) + u16(static_cast<std::uint16_t>(channels)) +
                      u32(static_cast<std::uint32_t>(rate)) + u32(static_cast<std::uint32_t>(rate * block)) +
                      u16(static_cast<std::uint16_t>(block)) + u16(static_cast<std::uint16_t>(bits));
    std::string body =
        "WAVE" + std::string("fmt ") + u32(16) + fmt + "data" + u32(static_cast<std::uint32_t>(data.size())) + data;
    // The RIFF size counts what follows it, from "WAVE" on, and leaves out its own eight byte
    // header. With 12 bytes of samples that is 4 + 24 + 8 + 12 = 48.
    return "RIFF" + u32(static_cast<std::uint32_t>(body.size())) + body;
}

TEST_F(RenderDataTest, WavDecodesPcmAndFloatSamples) {
    // Stereo 16-bit: frames (0, 16384), (-32768, 32767), (8192, -8192).
    std::string pcm16;
    // Low byte first: 16384 is 0x4000 and is written as 00 40.
    for (std::int16_t s : {0, 16384, -32768, 32767, 8192, -8192}) {
        pcm16 += static_cast<char>(s & 0xFF);
        pcm16 += static_cast<char>((s >> 8) & 0xFF);
    }
    auto clip = AudioClip::LoadWAV(Wav(1, 2, 22050, 16, pcm16), "Horn");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name(), "Horn");
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 22050);
    // samples() counts frames, not single values: six values over two channels make three.
    EXPECT_EQ(clip->samples(), 3);
    EXPECT_FLOAT_EQ(clip->length(), 3.0f / 22050.0f);
    std::vector<float> out(6);
    ASSERT_TRUE(clip->GetData(out, 0));
    // Samples are divided by 32768, so -32768 gives exactly -1 while the largest positive value
    // stays just under 1.
    EXPECT_EQ(out, (std::vector<float>{0.0f, 0.5f, -1.0f, 32767.0f / 32768.0f, 0.25f, -0.25f}));

    // 8-bit WAV samples are unsigned with 128 as silence: 0xC0 is 192, and (192 - 128) / 128 =
    // 0.5. The explicit length keeps the zero byte from ending the string early.
    auto eight = AudioClip::LoadWAV(Wav(1, 1, 8000, 8, std::string("\x80\x00\xC0", 3)));
    ASSERT_NE(eight, nullptr);
    EXPECT_EQ(eight->data(), (std::vector<float>{0.0f, -1.0f, 0.5f}));

    // Both values are exact in binary, so the decoded floats can be compared without a margin.
    const float f[2] = {0.75f, -0.125f};
    auto flt = AudioClip::LoadWAV(Wav(3, 1, 48000, 32, std::string(reinterpret_cast<const char*>(f), sizeof f)));
    ASSERT_NE(flt, nullptr);
    EXPECT_EQ(flt->data(), (std::vector<float>{0.75f, -0.125f}));
}

TEST_F(RenderDataTest, BadWavIsRefusedWithAnError) {
    // A valid RIFF header with nothing behind it: the size 4 covers just "WAVE". The length 12 is
    // given because the size field holds zero bytes.
    EXPECT_EQ(AudioClip::LoadWAV(std::string("RIFF\x04\x00\x00\x00WAVE", 12), "Empty"), nullptr);
    EXPECT_TRUE(Logged("[AudioClip] cannot read WAV \"Empty\": no format chunk.")) << LogText();
    EXPECT_EQ(AudioClip::LoadWAV(Wav(2, 1, 8000, 4, "xx"), "Adpcm"), nullptr);
    EXPECT_TRUE(Logged("[AudioClip] cannot read WAV \"Adpcm\": unsupported sample format 2/4 bit.")) << LogText();
    EXPECT_EQ(AudioClip::LoadWAV(std::string("MThd"), "Midi"), nullptr);
}

TEST_F(RenderDataTest, MixerSetsExposedParametersOnlyAndGroupsFollowThem) {
    AudioMixer* mixer = AudioMixer::Create("MainMixer");
    AudioMixerGroup* sfx = mixer->AddGroup("SoundEffects");
    AudioMixerGroup* music = mixer->AddGroup("Music");
    // Exposing a parameter with a group ties the name to that group's volume, so SetFloat changes
    // the gain the group reports.
    mixer->ExposeParameter("effectsVol", 0.0f, sfx);
    mixer->ExposeParameter("musicVol", 0.0f, music);
    EXPECT_EQ(AudioMixer::Find("MainMixer"), mixer);

    EXPECT_TRUE(mixer->SetFloat("effectsVol", -6.0f));
    float v = 0.0f;
    EXPECT_TRUE(mixer->GetFloat("effectsVol", v));
    EXPECT_FLOAT_EQ(v, -6.0f);
    // Decibels become a linear factor by 10^(dB / 20), so -6 dB is about 0.501.
    EXPECT_NEAR(sfx->EffectiveGain(), std::pow(10.0f, -6.0f / 20.0f), 1e-6f);

    // The odd starting value shows that a failed GetFloat leaves the output alone. SetFloat on an
    // unknown name fails too and does not create the parameter.
    v = 123.0f;
    EXPECT_FALSE(mixer->SetFloat("masterVol", -10.0f));
    EXPECT_FALSE(mixer->GetFloat("masterVol", v));
    EXPECT_FLOAT_EQ(v, 123.0f);

    EXPECT_TRUE(mixer->SetFloat("musicVol", -200.0f));  // volume parameters stop at -80 dB
    EXPECT_TRUE(mixer->GetFloat("musicVol", v));
    EXPECT_FLOAT_EQ(v, -80.0f);
    // The -80 dB floor counts as full silence: the gain is 0, not the 0.0001 the formula would
    // give.
    EXPECT_FLOAT_EQ(music->EffectiveGain(), 0.0f);

    const auto found = mixer->FindMatchingGroups("SoundEffects");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], sfx);
    // The Master group was not added above: the mixer brings it along as the parent of groups
    // added without one.
    EXPECT_EQ(found[0]->path(), "Master/SoundEffects");
}

TEST_F(RenderDataTest, MixerLoadsFromItsJsonDescription) {
    // effectsVol reaches its group through volumeParameter. No group names musicVol, yet being
    // listed under parameters is enough to expose it.
    auto mixer = AudioMixer::FromJson(
        R"({"groups":[{"name":"SoundEffects","volumeParameter":"effectsVol"},{"name":"Music","parent":"Master"}],
            "parameters":{"effectsVol":-3,"musicVol":0}})",
        "MainMixer");
    ASSERT_NE(mixer, nullptr);
    EXPECT_EQ(mixer->name(), "MainMixer");
    EXPECT_FLOAT_EQ(mixer->FindMatchingGroups("SoundEffects")[0]->volumeDecibels(), -3.0f);
    EXPECT_TRUE(mixer->SetFloat("musicVol", -1.0f));
    EXPECT_EQ(AudioMixer::FromJson("{groups", "Broken"), nullptr);
}

TEST_F(RenderDataTest, NonLoopingSourceStopsAtTheEndOfItsClip) {
    // 11025 frames at 22050 Hz.
    std::shared_ptr<AudioClip> clip = AudioClip::Create("Beep", 22050 / 2, 1, 22050);  // 0.5 s
    auto* source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    source->SetClip(clip);
    source->Play();
    StepSeconds(0.4f);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.4f, 0.02f);
    StepSeconds(0.15f);
    // 0.4 + 0.15 s passes the 0.5 s end, so the source stops and its position goes back to 0.
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.0f);

    source->SetLoop(true);
    source->Play();
    StepSeconds(1.2f);
    EXPECT_TRUE(source->isPlaying());
    // Two full loops take 1.0 of the 1.2 s, which leaves 0.2 s into the third. The margin allows
    // for time advancing in whole frames.
    EXPECT_NEAR(source->time(), 0.2f, 0.02f);

    // The listener's pause holds every source where it is; real time drives sources, not the time scale.
    AudioListener::SetPause(true);
    const float held = source->time();
    StepSeconds(0.3f);
    EXPECT_FLOAT_EQ(source->time(), held);
    AudioListener::SetPause(false);
    Time::SetTimeScale(0.0f);
    StepSeconds(0.1f);
    // About 0.2 + 0.1 = 0.3 s, still short of the loop point, so no wrap enters the sum.
    EXPECT_NEAR(source->time(), held + 0.1f, 0.02f);
}

TEST_F(RenderDataTest, ResourcesLoadsTexturesSpritesAndClips) {
    // mkdtemp writes the final name over the X characters, so the template must be a writable
    // array.
    char tmpl[] = "/tmp/brimor-render-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path root = tmpl;
    fs::create_directories(root / "Resources" / "UI");
    Texture2D tex(3, 2);
    tex.SetPixel(0, 0, Color::red);
    const auto png = tex.EncodeToPNG();
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before anything loads it.
    std::ofstream(root / "Resources" / "UI" / "Icon.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // 80 bytes of 0x80 are 80 silent mono frames; at 8000 Hz they last 0.01 s.
    std::ofstream(root / "Resources" / "Beep.wav", std::ios::binary) << Wav(1, 1, 8000, 8, std::string(80, '\x80'));

    const char* old = std::getenv("BRIMOR_CONTENT_DIR");
    // Copied now, because the later setenv may invalidate the pointer from getenv.
    const std::string saved = old ? old : "";
    setenv("BRIMOR_CONTENT_DIR", root.c_str(), 1);
    Texture2D* icon = Resources::Load<Texture2D>("UI/Icon");
    // The same path asked for as another type gives a sprite, whose rect spans the whole 3 by 2
    // picture.
    Sprite* sprite = Resources::Load<Sprite>("UI/Icon");
    AudioClip* beep = Resources::Load<AudioClip>("Beep");
    Texture2D* missing = Resources::Load<Texture2D>("UI/Nothing");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width(), 3);
    EXPECT_EQ(icon->GetPixel(0, 0), Color::red);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->rect(), Rect(0, 0, 3, 2));
    ASSERT_NE(sprite->texture(), nullptr);
    ASSERT_NE(beep, nullptr);
    EXPECT_FLOAT_EQ(beep->length(), 0.01f);
    EXPECT_EQ(missing, nullptr);
    // A null pointer means the variable was not set before, so it is removed again and not left
    // behind as an empty string.
    if (old)
        setenv("BRIMOR_CONTENT_DIR", saved.c_str(), 1);
    else
        unsetenv("BRIMOR_CONTENT_DIR");
    fs::remove_all(root);
}

TEST_F(RenderDataTest, QualityLevelAppliesItsPresetUntilChangedByHand) {
    QualitySettings::SetQualityLevel(0);
    EXPECT_EQ(QualitySettings::shadows(), ShadowQuality::Disable);
    QualitySettings::SetShadows(ShadowQuality::HardOnly);
    EXPECT_EQ(QualitySettings::shadows(), ShadowQuality::HardOnly);
    // A level past the end is clamped to the last one, and applying its preset replaces the shadow
    // setting made by hand above.
    QualitySettings::SetQualityLevel(99);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), static_cast<int>(QualitySettings::names().size()) - 1);
    EXPECT_EQ(QualitySettings::shadows(), ShadowQuality::All);
}

}  // namespace

// A bundle names its files with their extension; the image loaders must take them as they are.
TEST(BundleImages, ShippedBundleSpritesLoad) {
    Debug::SetConsoleEnabled(false);
    EngineConfig c;
    c.deterministic = true;
    c.inMemoryPrefs = true;
    // This test is not on the fixture, so it has to pair Init with the Shutdown below itself.
    Engine::Init(c);
    AssetBundle* bundle = AssetBundle::LoadFromFile(Resources::AssetPacksFolder() + "/ui_sprites/ui_sprites");
    ASSERT_NE(bundle, nullptr);
    Sprite* sprite = bundle->LoadAsset<Sprite>("Sprites/Garage-Badge.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_GT(sprite->rect().width, 0.0f);
    Engine::Shutdown();
    Debug::SetConsoleEnabled(true);
}
