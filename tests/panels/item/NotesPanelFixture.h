#pragma once
// The item panels over a real report editor: signed in as driver1 against the demo fleet, a
// new report of the power unit T-101 opened, and the editor's own panels from its template.
#include <string>
#include <vector>

#include "panels/item/HelpNotesDialog.h"
#include "panels/item/MaintenanceItemsControl.h"
#include "panels/item/NotesControl.h"
#include "scenes/report_editor/EditorFixture.h"

class NotesPanelFixture : public EditorFixture {
protected:
    SceneEditInspectionReport* e = nullptr;

    void SetUp() override {
        EditorFixture::SetUp();
        ASSERT_TRUE(signedInDirectly());
        ASSERT_TRUE(openEditor({{"vehicleid", 101}, {"isreadonly", 0}, {"inspectionid", std::string("-1")}}));
        e = editor();
        ASSERT_NE(e, nullptr);
    }

    // Frames until the app has rested and the panels' sliding is over (half a second).
    void settle() {
        step().seconds(0.6);
        ASSERT_TRUE(waitForIdle());
    }

    // The active children of a container whose names hold `kind`, in sibling order.
    static std::vector<platform::Node*> shownRows(platform::Node* container, const std::string& kind) {
        std::vector<platform::Node*> rows;
        if (!container) return rows;
        for (platform::Node* child : container->children())
            if (child->activeSelf() && child->name().find(kind) != std::string::npos) rows.push_back(child);
        return rows;
    }
};
