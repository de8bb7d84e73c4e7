/*
 * Forwards a non-null view object to the engine's destroy and turns a std::exception thrown there
 * into a console line, so the caller carries on.
 */
#include "host/DeleteObjectUtil.h"

#include <exception>

#include "platform/EngineLog.h"

namespace DeleteObjectUtil {

void DestroyViewObject(platform::Node* go) {
    if (!go) return;
    try {
        go->destroy();
    } catch (const std::exception& e) {
        platform::consoleEcho(std::string("DestroyViewObject: ") + e.what());
    }
}

void DestroyViewObject(platform::RectTransform* tf) {
    if (tf) DestroyViewObject(&tf->node());
}

}  // namespace DeleteObjectUtil
