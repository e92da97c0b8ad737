#pragma once
#include <string>
#include <vector>

class GameObject;

// A handle to a loaded (or loading) scene. Compare by handle; an invalid scene has handle -1.
struct Scene {
    int handle = -1;

    bool IsValid() const;
    const std::string& name() const;
    const std::string& path() const;
    int buildIndex() const;
    bool isLoaded() const;
    int rootCount() const;
    std::vector<GameObject*> GetRootGameObjects() const;

    friend bool operator==(const Scene& a, const Scene& b) { return a.handle == b.handle; }
    friend bool operator!=(const Scene& a, const Scene& b) { return a.handle != b.handle; }
};

enum class LoadSceneMode { Single = 0, Additive = 1 };
