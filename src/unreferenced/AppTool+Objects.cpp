// Objects, materials and cursors of the earlier drawing editor's tools.
#include <malloc.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <stdexcept>

#include "data/FileTool.h"
#include "platform/SceneObjects.h"
#include "unreferenced/AppTool+Editor.h"

namespace AppTool {

using platform::Vec2;
using platform::Vec3;
using platform::ui::Color;

// The kind crosses into the trigger by its numeric value, so ActionEventType and EventKind must
// number their kinds alike; reordering either enum would bind handlers to other events.
void Eve_Bind(platform::Node* obj, VarnuEnum::ActionEventType type, EventHandler handler) {
    if (!obj) return;
    auto* trigger = obj->getComponent<platform::ui::EventTrigger>();
    if (!trigger) trigger = &obj->addComponent<platform::ui::EventTrigger>();
    trigger->add(static_cast<platform::ui::EventKind>(type), std::move(handler));
}

void EventBind(platform::Node* obj, VarnuEnum::ActionEventType type, EventHandler handler) {
    Eve_Bind(obj, type, std::move(handler));
}

void SetRotation(platform::Node* obj, float x, float y, float z) {
    if (!obj) return;
    auto* rotation = obj->getComponent<platform::LocalRotation>();
    if (!rotation) rotation = &obj->addComponent<platform::LocalRotation>();
    // Half a turn is added about y on every call, so SetRotationY(obj, 0) sets 180 degrees, not an
    // unturned object, and 90 sets 270.
    rotation->setEulerAngles({x, y + 180, z});
}

// All three angles are written each time: x and z go to 0 here, they are not kept from an earlier
// turn. SetRotationXy does the same to z.
void SetRotationY(platform::Node* obj, float y) { SetRotation(obj, 0, y, 0); }

void SetRotationXy(platform::Node* obj, float x, float y) { SetRotation(obj, x, y, 0); }

Color GetColor(const std::string& text, std::optional<float> alpha) {
    // Length decides along with the prefix: "0xFF8000" is hexadecimal and gives red 1, green 128 /
    // 255 and blue 0, while the shorter "0xFF" goes to the decimal branch, where parsing stops at
    // the "x" and the text is refused.
    const bool hex = text.size() == 8 && text.starts_with("0x");
    const char* first = text.data() + (hex ? 2 : 0);
    const char* last = text.data() + text.size();
    std::uint32_t bits = 0;
    bool ok = false;
    if (hex) {
        // std::from_chars takes no "0x" prefix in base 16, which is why first already stands past
        // it. The end check refuses trailing characters that are not hexadecimal digits.
        auto [end, ec] = std::from_chars(first, last, bits, 16);
        ok = ec == std::errc() && end == last;
    } else {
        // The decimal form is read as a signed 32-bit number, so "-1" is accepted and becomes all
        // bits set, which is white. A number above 2147483647 is out of range and ends in the
        // exception below.
        std::int32_t value = 0;
        auto [end, ec] = std::from_chars(first, last, value, 10);
        ok = ec == std::errc() && end == last && first != last;
        bits = static_cast<std::uint32_t>(value);
    }
    if (!ok) throw std::invalid_argument("\"" + text + "\" is not a colour number");
    return {static_cast<float>((bits >> 16) & 0xFF) / 255.0f, static_cast<float>((bits >> 8) & 0xFF) / 255.0f,
            static_cast<float>(bits & 0xFF) / 255.0f, alpha.value_or(1.0f)};
}

namespace {

// Folds a null object and an object without a mesh renderer into one null, so the material setters
// need a single check.
platform::MeshRenderer* rendererOf(platform::Node* obj) {
    return obj ? obj->getComponent<platform::MeshRenderer>() : nullptr;
}

void setColorOnMaterials(platform::Node* obj, const std::string& property, Color color) {
    auto* renderer = rendererOf(obj);
    if (!renderer) return;
    for (const auto& m : renderer->materials)
        if (m && m->name.find("LightShader") == std::string::npos) m->setColor(property, color);
}

}  // namespace

void SetMaterialAlpha(platform::Node* obj, float a) {
    auto* renderer = rendererOf(obj);
    platform::Material* m = renderer ? renderer->material() : nullptr;
    // The property is tested before color() is read, so a material without it is left alone here
    // instead of failing as it can in SetRendererVisiblity.
    if (!m || !m->hasColor(platform::Material::mainColorName)) return;
    m->setColor(m->color().withAlpha(a));
}

void SetMaterialColor(platform::Node* obj, Color color) {
    setColorOnMaterials(obj, platform::Material::mainColorName, color);
}

void SetMaterialColor(platform::Node* obj, const std::string& property, Color color) {
    if (property.empty()) return;
    setColorOnMaterials(obj, property, color);
}

void SetMaterialTexture(platform::Node* obj, const std::string& property, std::shared_ptr<platform::ui::Sprite> image) {
    if (property.empty()) return;
    auto* renderer = rendererOf(obj);
    if (platform::Material* m = renderer ? renderer->material() : nullptr) m->setTexture(property, std::move(image));
}

void SetRenderQueue(platform::Node* obj, int index) {
    auto* renderer = rendererOf(obj);
    if (platform::Material* m = renderer ? renderer->material() : nullptr) m->renderQueue = index;
}

// Each level handles the children of tf and then calls itself on them, which is why the node first
// passed in keeps its own renderer state.
void SetRendererVisiblity(platform::RectTransform* tf, bool show, float colorAlpha, float textAlpha) {
    if (!tf) return;
    for (platform::Node* c : tf->node().children()) {
        if (auto* renderer = c->getComponent<platform::MeshRenderer>()) {
            // Switching happens before the colour step and for "clickCylinder" nodes too; the name
            // test below only spares their colour. If the colour step throws, nodes already
            // visited stay changed and the rest are not reached.
            renderer->setEnabled(show);
            if (show && c->name().find("clickCylinder") == std::string::npos && !renderer->materials.empty()) {
                // Only the colour step is inside the try, not the recursive call, so a failure
                // deep in the tree is logged once and then passes through the outer levels without
                // being logged again.
                try {
                    const float a = c->getComponent<platform::TextMesh>() ? textAlpha : colorAlpha;
                    for (const auto& m : renderer->materials)
                        if (m) m->setColor(m->color().withAlpha(a));
                } catch (const std::exception& e) {
                    FileTool::FileLog(e, VarnuEnum::LogLevel::Error);
                    throw;
                }
            }
        }
        // The descent does not depend on the node having a renderer, so renderers below plain
        // grouping nodes are reached as well.
        SetRendererVisiblity(&c->rectTransform(), show, colorAlpha, textAlpha);
    }
}

void SetToCenter(platform::Node* obj) {
    if (!obj || !obj->parent()) return;
    const float parentHeight = obj->parent()->rectTransform().height();
    platform::RectTransform& r = obj->rectTransform();
    // The size is read before the pivot and position change and written back last, so the object
    // ends with the size it came with.
    const Vec2 size = r.size();
    r.setPivot({0.5f, 1});
    // With the pivot on the top edge, the offset places that edge. A parent 600 high and an object
    // 200 high give -(600 - 200) / 2 = -200, so the top edge lies 200 below the anchor.
    r.setAnchoredPosition({0, -(parentHeight - size.y) / 2});
    r.setSize(size);
}

void ScaleWithFactor(platform::Node* obj, float s) {
    if (!obj) return;
    // The factor multiplies the current scale, so calls compound: 2 and then 0.5 return to the
    // start. After SetGameMin the scale is zero and no factor brings it back; SetGameScale does.
    const Vec3 v = obj->localScale();
    obj->setLocalScale({v.x * s, v.y * s, v.z * s});
}

void ScaleWithFactor(platform::RectTransform* tf, float s) {
    if (tf) ScaleWithFactor(&tf->node(), s);
}

void SetGameMin(platform::Node* obj) {
    if (obj) obj->setLocalScale({0, 0, 0});
}

void SetGameMin(platform::RectTransform* tf) {
    if (tf) SetGameMin(&tf->node());
}

void SetGameScale(platform::Node* obj, Vec3 scale) {
    if (obj) obj->setLocalScale(scale);
}

void SetGameScale(platform::RectTransform* tf, Vec3 scale) {
    if (tf) SetGameScale(&tf->node(), scale);
}

VarnuEnum::ZoomType GetZoomType(Vec2 oldPoint1, Vec2 oldPoint2, Vec2 newPoint1, Vec2 newPoint2) {
    // Only the lengths count, not position or direction. Old points (0, 0) and (3, 4) are 5 apart,
    // new points (0, 0) and (6, 8) are 10 apart, so the result is Larger.
    auto distance = [](Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); };
    const float before = distance(oldPoint1, oldPoint2);
    const float after = distance(newPoint1, newPoint2);
    if (after > before) return VarnuEnum::ZoomType::Larger;
    // The comparison is exact with no tolerance, so the slightest change in distance already
    // counts as zooming.
    if (after == before) return VarnuEnum::ZoomType::Normal;
    return VarnuEnum::ZoomType::Smaller;
}

std::shared_ptr<platform::ui::Sprite> GetCurSorTexture(VarnuEnum::CursorSizeType type) {
    if (!_curSorTextures) _curSorTextures.emplace();
    const char* name = nullptr;
    const char* path = nullptr;
    switch (type) {
    case VarnuEnum::CursorSizeType::Size16X16:
        name = "Size16X16";
        path = "QOR/Icons/cursor/cursor_hand16";
        break;
    case VarnuEnum::CursorSizeType::Size8X8:
        name = "Size8X8";
        path = "QOR/Icons/cursor/cursor_hand8";
        break;
    default:
        return nullptr;
    }
    if (auto it = _curSorTextures->find(name); it != _curSorTextures->end()) return it->second;
    // Whatever the load returns is stored under the name, a null included, so later calls answer
    // from the map without loading again.
    auto picture = platform::loadPicture(path);
    (*_curSorTextures)[name] = picture;
    return picture;
}

Vec2 GetCurSorPoint(VarnuEnum::CursorSizeType type) {
    switch (type) {
    case VarnuEnum::CursorSizeType::Size16X16: return {8, 9};
    case VarnuEnum::CursorSizeType::Size8X8: return {12, 12};
    default: return {0, 0};
    }
}

void ReleaseResources() {
    // Unloading comes first so that the memory it frees can be handed back by malloc_trim. Cursor
    // pictures in _curSorTextures stay owned by that map throughout.
    platform::unloadUnusedResources();
    malloc_trim(0);
}

}  // namespace AppTool
