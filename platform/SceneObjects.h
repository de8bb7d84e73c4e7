#pragma once
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Node.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Texture.h"

// Scene objects beyond the canvas UI, kept as data: the app has no 3-D view, so nothing draws
// them. Code carried over from the earlier drawing editor turns, colours and hides them, and
// tests read back what it did. Main thread only.
namespace platform {

// A material: its name, named colour properties ("_Color" is the main colour), named texture
// properties and its drawing-order index.
struct Material {
    static constexpr const char* mainColorName = "_Color";

    std::string name;
    std::map<std::string, ui::Color> colors;
    std::map<std::string, std::shared_ptr<ui::Sprite>> textures;
    // -1: the order of its shader (none here).
    int renderQueue = -1;

    bool hasColor(const std::string& property) const { return colors.count(property) != 0; }
    // The colour of that property; std::out_of_range naming the material and the property when
    // the material has none.
    ui::Color color(const std::string& property = mainColorName) const;
    // Sets (or adds) the colour of that property.
    void setColor(const std::string& property, ui::Color c) { colors[property] = c; }
    void setColor(ui::Color c) { setColor(mainColorName, c); }
    void setTexture(const std::string& property, std::shared_ptr<ui::Sprite> picture) {
        textures[property] = std::move(picture);
    }
    std::shared_ptr<ui::Sprite> texture(const std::string& property) const;
};

// Shows a mesh with its materials; switched on and off with setEnabled().
class MeshRenderer : public Component {
public:
    std::vector<std::shared_ptr<Material>> materials;
    // The first material, or null.
    Material* material() const { return materials.empty() ? nullptr : materials.front().get(); }
};

// A text drawn in the 3-D scene, with the face it would be drawn in.
class TextMesh : public Component {
public:
    std::string text;
    ui::Color color;
    int fontSize = 14;
    ui::FontStyle fontStyle = ui::FontStyle::Normal;
    std::string font;
};

// A half-line in the 3-D scene: where it starts and its direction (a unit vector).
struct Ray {
    Vec3 origin;
    Vec3 direction;
};

// A rotation: a unit quaternion (x, y, z, w).
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    // From Euler angles in degrees, applied in the one order this platform uses: first about
    // the z axis, then about the x axis, then about the y axis (all fixed axes).
    static Quaternion fromEuler(Vec3 degrees);
    // The vector turned by this rotation.
    Vec3 rotate(Vec3 v) const;
    // Angle in degrees between two rotations (0 to 180).
    static float angle(const Quaternion& a, const Quaternion& b);
};

// The node's local rotation in the 3-D scene (the canvas rectangle has only its screen-axis
// angle). Kept as the Euler angles it was set with and the rotation they make.
class LocalRotation : public Component {
public:
    Vec3 eulerAngles() const { return euler_; }
    void setEulerAngles(Vec3 degrees) {
        euler_ = degrees;
        rotation_ = Quaternion::fromEuler(degrees);
    }
    const Quaternion& rotation() const { return rotation_; }

private:
    Vec3 euler_;
    Quaternion rotation_;
};

// A perspective camera of the 3-D scene: it stands at position and looks along its node's
// LocalRotation (none: along +z, with +y up) over the whole screen, fieldOfView degrees high.
class SceneCamera : public Component {
public:
    Vec3 position;
    float fieldOfView = 60;
    // The ray from the camera through the screen point (pixels from the bottom-left).
    Ray screenPointToRay(Vec2 point) const;
};

// Pictures loaded from the resources by resource path (ui::loadSprite), kept while anything
// holds them: a second load of the same path gives the same picture.
std::shared_ptr<ui::Sprite> loadPicture(const std::string& resourcePath);
// How many times loadPicture really loaded (a cached answer is not counted); for tests.
std::size_t pictureLoads();
// Drops every cached resource that nothing outside the cache holds any more; the number
// dropped.
std::size_t unloadUnusedResources();
// Pictures in the cache now.
std::size_t cachedPictures();

}  // namespace platform
