/*
 * Declares a three-unit row that overrides the base's binding and callback lookups, so the base's
 * code reaches the callbacks kept here through virtual calls.
 */
#pragma once
#include "scenes/report_view/EditItemBase.h"

// The three-unit row with callbacks of its own.
class EditTrailerItem : public EditItemBase {
public:
    // These hide the base's fields of the same names. Code that reads the fields through an
    // EditItemBase reference gets the base's set, which BindData here does not fill.
    Change cToggleChangeCallback, dToggleChangeCallback, rToggleChangeCallback;
    Change cToggleChangeCallback1, dToggleChangeCallback1, rToggleChangeCallback1;
    Change cToggleChangeCallback2, dToggleChangeCallback2, rToggleChangeCallback2;
    Notes noteCallback;

    void BindData(const inspectionObjectItemData& data, Change cCallback = nullptr, Change dCallback = nullptr,
                  Change rCallback = nullptr, Notes notesCallback = nullptr, Change cCallback1 = nullptr,
                  Change dCallback1 = nullptr, Change rCallback1 = nullptr, Change cCallback2 = nullptr,
                  Change dCallback2 = nullptr, Change rCallback2 = nullptr) override;
    int getLicCount() const override;

    static void RegisterComponents();

protected:
    Change changeCallback(int unit, int mark) const override;
    Notes notesCallback() const override { return noteCallback; }
};
