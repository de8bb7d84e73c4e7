#pragma once
#include <memory>
#include <vector>

#include "alternatives/SubCodeItem.h"
#include "data/SubcodeMMEx.h"
#include "data/VeskCallBack.h"
#include "host/SubPanel.h"
#include "platform/Routine.h"

// A plain picker of sub-code entries, one ticked row each. It lists the caller's own entries:
// a tick writes the entry's isChk and is tracked by item id (the first ticked entry of an item
// counts); OK moves the picker off to the right and empties its lists, the caller's list
// included. It is not slid in: Show expects it active where it is to be seen. Main thread only.
class SubCodeDialog : public SubPanel {
public:
    using EntryList = std::vector<std::shared_ptr<SubcodeMMEx>>;
    static constexpr const char* kRowTemplate = "Game2D/Controls/EditReport/SubCodeItem";

    // ---- Template fields
    platform::Node* OKBtn = nullptr;
    platform::Node* SubCodeTable = nullptr;

    // The entries shown: the caller's own list after Show.
    std::shared_ptr<EntryList> _itemList;
    // The ticked entries, at most one per item id.
    EntryList _selectitemList;
    // Kept from Show; the picker never reads or calls them.
    int _showType = 0;
    VeskCallBack::CallBackFunction _saveEnd;

    SubCodeDialog();

    void Show(std::shared_ptr<EntryList> datas, int showType, VeskCallBack::CallBackFunction saveEnd);
    void Hide();

    static void RegisterComponents();

protected:
    void awake() override;

private:
    platform::Routine loadRows();
    void onSelect(bool isOn, const std::shared_ptr<SubcodeMMEx>& item);
    platform::RoutineHandle loading_;
};
