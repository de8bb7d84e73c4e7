/*
 * Keeps line end caps in one process-wide list, searched by name, next to a weakly held camera
 * node. Setting a cap overwrites its namesake in place, so names stay unique and a replaced cap
 * keeps its position. List and camera sit in one Registry built on first use.
 */
#include "platform/LineCaps.h"

#include <algorithm>

#include "platform/MainThread.h"

namespace platform::lines {

namespace {

struct Registry {
    std::vector<EndCap> caps;
    Weak<Node> camera;
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

void setEndCap(EndCap cap) {
    VI_ASSERT_MAIN_THREAD();
    auto& caps = registry().caps;
    auto it = std::find_if(caps.begin(), caps.end(), [&](const EndCap& c) { return c.name == cap.name; });
    if (it != caps.end()) *it = std::move(cap);
    else caps.push_back(std::move(cap));
}

bool removeEndCap(const std::string& name) {
    VI_ASSERT_MAIN_THREAD();
    return std::erase_if(registry().caps, [&](const EndCap& c) { return c.name == name; }) != 0;
}

// The pointer leads into the registry's vector: use it before the next setEndCap or removeEndCap,
// which may move or drop the element.
const EndCap* endCap(const std::string& name) {
    for (const EndCap& c : registry().caps)
        if (c.name == name) return &c;
    return nullptr;
}

std::size_t endCapCount() { return registry().caps.size(); }

std::vector<std::string> endCapNames() {
    std::vector<std::string> out;
    for (const EndCap& c : registry().caps) out.push_back(c.name);
    return out;
}

void setCamera3D(Node* camera) { registry().camera = Weak<Node>(camera); }

Node* camera3D() { return registry().camera.get(); }

Node* mainCamera() { return nullptr; }

}  // namespace platform::lines
