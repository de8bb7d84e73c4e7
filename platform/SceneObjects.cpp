/*
 * Looks up material properties, does the rotation maths of the 3-D scene and keeps one shared
 * cache of loaded pictures. The rotation functions build on a single quaternion product, and
 * screenPointToRay() uses them to turn its direction by the node's LocalRotation. Pictures enter
 * the cache through loadPicture() and stay until unloadUnusedResources() finds them unused.
 */
#include "platform/SceneObjects.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "platform/Application.h"
#include "platform/MainThread.h"

namespace platform {

ui::Color Material::color(const std::string& property) const {
    auto it = colors.find(property);
    if (it == colors.end())
        throw std::out_of_range("the material \"" + name + "\" has no colour \"" + property + "\"");
    return it->second;
}

std::shared_ptr<ui::Sprite> Material::texture(const std::string& property) const {
    auto it = textures.find(property);
    return it == textures.end() ? nullptr : it->second;
}

namespace {

// The product a * b turns by b first and then by a, so the order of the arguments matters.
Quaternion multiply(const Quaternion& a, const Quaternion& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// A quaternion holds the half angle, hence 360 and not 180: 90 degrees about y gives y = w =
// 0.707.
Quaternion aboutAxis(float degrees, int axis) {
    const float half = degrees * std::numbers::pi_v<float> / 360.0f;
    Quaternion q{0, 0, 0, std::cos(half)};
    (axis == 0 ? q.x : axis == 1 ? q.y : q.z) = std::sin(half);
    return q;
}

struct PictureCache {
    std::map<std::string, std::shared_ptr<ui::Sprite>> pictures;
    std::size_t loads = 0;
};

PictureCache& cache() {
    static PictureCache c;
    return c;
}

}  // namespace

Quaternion Quaternion::fromEuler(Vec3 d) {
    // z first, then x, then y: the later turn multiplies from the left.
    return multiply(aboutAxis(d.y, 1), multiply(aboutAxis(d.x, 0), aboutAxis(d.z, 2)));
}

Vec3 Quaternion::rotate(Vec3 v) const {
    const Quaternion p{v.x, v.y, v.z, 0};
    // The conjugate undoes the rotation only for a unit quaternion.
    const Quaternion conj{-x, -y, -z, w};
    const Quaternion r = multiply(multiply(*this, p), conj);
    return {r.x, r.y, r.z};
}

Ray SceneCamera::screenPointToRay(Vec2 point) const {
    const float width = static_cast<float>(std::max(1, screen().width()));
    const float height = static_cast<float>(std::max(1, screen().height()));
    // The point on the image plane one unit in front of the camera.
    const float halfHeight = std::tan(fieldOfView * std::numbers::pi_v<float> / 360.0f);
    // With a 200 x 100 screen and a 90 degree field, halfHeight is 1 and the point (200, 50) gives
    // (2, 0, 1).
    Vec3 d{(2 * point.x / width - 1) * halfHeight * width / height, (2 * point.y / height - 1) * halfHeight, 1};
    if (const auto* turned = node().getComponent<LocalRotation>()) d = turned->rotation().rotate(d);
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return {position, {d.x / length, d.y / length, d.z / length}};
}

float Quaternion::angle(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, hence the absolute value; rounding may push the dot above 1,
    // where acos gives NaN.
    const float dot = std::min(1.0f, std::abs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w));
    return 2.0f * std::acos(dot) * 180.0f / std::numbers::pi_v<float>;
}

std::shared_ptr<ui::Sprite> loadPicture(const std::string& resourcePath) {
    VI_ASSERT_MAIN_THREAD();
    auto& c = cache();
    if (auto it = c.pictures.find(resourcePath); it != c.pictures.end()) return it->second;
    auto picture = ui::loadSprite(resourcePath);
    ++c.loads;
    c.pictures[resourcePath] = picture;
    return picture;
}

std::size_t pictureLoads() { return cache().loads; }

std::size_t unloadUnusedResources() {
    VI_ASSERT_MAIN_THREAD();
    // A count of 1 is the cache's own reference; a null entry counts 0 and goes too.
    return std::erase_if(cache().pictures, [](const auto& entry) { return entry.second.use_count() <= 1; });
}

std::size_t cachedPictures() { return cache().pictures.size(); }

}  // namespace platform
