/*
 * Puts a resource picture on an element and makes instances of two effect templates. The
 * RectTransform overload forwards to the Node overload, which loads the sprite once and hands it
 * to the first fitting component; a null element is ignored.
 */
#include "unreferenced/ResourcesTool.h"

#include <stdexcept>

#include "platform/Templates.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Texture.h"

namespace {

platform::Node* instance(const std::string& resourcePath) {
    // A null result becomes an exception here, so callers get a node they need not test.
    platform::Node* node = platform::instantiate(resourcePath);
    if (!node) throw std::runtime_error("the template " + resourcePath + " cannot be made");
    return node;
}

}  // namespace

void ResourcesTool::LoadAssetsImage(platform::RectTransform* tf, const std::string& path) {
    if (tf) LoadAssetsImage(&tf->node(), path);
}

void ResourcesTool::LoadAssetsImage(platform::Node* go, const std::string& path) {
    if (!go) return;
    std::shared_ptr<platform::ui::Sprite> picture = platform::ui::loadSprite(path);
    // A sprite without pixels is only a name: the resource is not there.
    if (picture && !picture->texture) picture = nullptr;
    if (auto* image = go->getComponent<platform::ui::Image>())
        image->setSprite(picture);
    else if (auto* raw = go->getComponent<platform::ui::RawImage>())
        raw->setTexture(picture ? picture->texture : nullptr);
}

platform::Node* ResourcesTool::GetYinYing() { return instance("Game3D/Effects/Yinying"); }

platform::Node* ResourcesTool::GetCylinder() { return instance("Game3D/Equipment/ClickCylinder"); }
