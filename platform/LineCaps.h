#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/Node.h"
#include "platform/Object.h"
#include "platform/ui/Texture.h"

// The line-drawing library's registry of named line end caps, and its camera for 3-D lines.
// Kept as data: the app has no 3-D view and draws no lines. Main thread only.
namespace platform::lines {

enum class EndCapType {
    Front,   // a cap at the front end only
    Back,    // at the back end only
    Both,    // the same cap at both ends
    Mirror,  // at both ends, the back one mirrored
};

struct EndCap {
    std::string name;
    EndCapType type = EndCapType::Mirror;
    float offsetFront = 0;
    float offsetBack = 0;
    float scaleFront = 0;
    float scaleBack = 0;
    std::shared_ptr<ui::Sprite> lineTexture;  // the line's picture
    std::shared_ptr<ui::Sprite> capTexture;   // the cap's picture
};

// Registers a cap, its values stored as given; a cap of the same name is replaced.
void setEndCap(EndCap cap);
// Removes the cap of that name; false when there is none.
bool removeEndCap(const std::string& name);
// The cap of that name, or null.
const EndCap* endCap(const std::string& name);
std::size_t endCapCount();
// The names in registration order.
std::vector<std::string> endCapNames();

// The camera 3-D lines are drawn for. The scene has no 3-D camera, so the slot stays empty
// unless a test puts a node there.
void setCamera3D(Node* camera);
Node* camera3D();
// The scene's main 3-D camera: none in this app.
Node* mainCamera();

}  // namespace platform::lines
