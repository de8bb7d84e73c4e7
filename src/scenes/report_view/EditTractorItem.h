#pragma once
#include "scenes/report_view/EditItemBase.h"

// The power-unit row of the three-unit base: unit 0 only, R on when D is on and repairer0 is
// not 0.
class EditTractorItem : public EditItemBase {
public:
    Change cToggleChangeCallback, dToggleChangeCallback, rToggleChangeCallback;
    Notes noteCallback;

    void BindData(const inspectionObjectItemData& data, Change cCallback, Change dCallback, Change rCallback,
                  Notes notesCallback);

    static void RegisterComponents();

protected:
    Change changeCallback(int unit, int mark) const override;
    Notes notesCallback() const override { return noteCallback; }
};
