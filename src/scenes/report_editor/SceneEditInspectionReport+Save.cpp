// The saves: draft, complete, amend, and the records they write.
#include "scenes/report_editor/SceneEditInspectionReport.h"

void SceneEditInspectionReport::onSave() {}
void SceneEditInspectionReport::onSaveDraft() {}
void SceneEditInspectionReport::OnSaveComplated() {}
