/*
 * Gives the entry dialogs a deferred layout pass, a pattern check and a message display. The
 * layout pass runs in two nested waits, the tip first and the panel second, so that the panel is
 * measured after the tip has its new size. The elements are held weakly across the waits, since a
 * dialog may close in between.
 */
#include "widgets/EditDialogSupport.h"

#include <regex>

#include "host/HostHooks.h"
#include "host/SceneBase.h"
#include "host/UiTool.h"
#include "host/UnDestoryWrapper.h"
#include "host/VeskViewApi.h"
#include "platform/EngineLog.h"
#include "platform/ui/Layout.h"

namespace EditDialogSupport {

void RefreshLayout(platform::Component* dialog, platform::ui::Text* tips, platform::Node* panel) {
    platform::Component* owner = HostHooks::Host();
    if (!owner) owner = dialog;
    const platform::Weak<platform::ui::Text> tipsRef(tips);
    const platform::Weak<platform::Node> panelRef(panel);
    const platform::Weak<platform::Component> ownerRef(owner);
    UiTool::RunMethodAsync(owner, [tipsRef, panelRef, ownerRef] {
        if (platform::ui::Text* t = tipsRef.get())
            if (auto* fitter = t->node().getComponent<platform::ui::ContentSizeFitter>()) {
                fitter->setLayoutHorizontal();
                fitter->setLayoutVertical();
            }
        // The second wait needs a living owner too; if it went during the first, the panel step is
        // dropped.
        platform::Component* o = ownerRef.get();
        if (!o) return;
        UiTool::RunMethodAsync0(o, [panelRef] {
            platform::Node* p = panelRef.get();
            if (!p) return;
            if (auto* fitter = p->getComponent<platform::ui::ContentSizeFitter>()) {
                fitter->setLayoutHorizontal();
                fitter->setLayoutVertical();
            }
            if (auto* group = p->getComponent<platform::ui::VerticalLayoutGroup>()) group->setChildrenAlongAxis(1);
            platform::ui::rebuildLayoutNow(*p);
        });
    });
}

// A pattern such as [0-9]{4} accepts "x20245", so a format that must cover the whole text needs ^
// and $.
bool ContainsMatch(const std::string& text, const std::string& pattern) {
    try {
        return std::regex_search(text, std::regex(pattern));
    } catch (const std::regex_error&) {
        platform::engineLog(platform::LogType::Error, "The entry format '" + pattern + "' is not a valid pattern");
        // An unusable pattern counts as a match, so it does not block every entry.
        return true;
    }
}

void Toast(platform::Component* dialog, const std::string& message) {
    // The scene takes the message only when it is a SceneBase; the return then keeps the message
    // from showing twice.
    if (UnDestoryWrapper* host = QorVar::unDestoryWrapper)
        if (auto* scene = dynamic_cast<SceneBase*>(host->CurrentScene.get())) {
            scene->alert(message, true, 80);
            return;
        }
    if (dialog && dialog->node().parent()) VeskViewApi::MessageView(message, dialog->node().parent(), true, 80);
}

}  // namespace EditDialogSupport
