#pragma once
#include <functional>
#include <string>

#include "data/inspectionreportEx2.h"
#include "host/CellBase.h"
#include "platform/Node.h"
#include "platform/ui/Text.h"

// One report of the report list: its name, unit, category, creation time, status and repair
// state, with the buttons its status allows (view, PDF, form, edit, delete, confirm repairs).
// A pooled row: it is rebound whenever the list is rebuilt, in this visit or a later one, so
// every element it shows is set on each binding.
class ReportItem : public CellBase {
public:
    using RowCallBack = std::function<void(const inspectionreportEx2&)>;

    // ---- Template fields
    platform::ui::Text* IdText = nullptr;
    platform::ui::Text* VehicleNameText = nullptr;
    platform::ui::Text* CategoryText = nullptr;
    platform::ui::Text* DateText = nullptr;
    platform::ui::Text* StatusText = nullptr;
    platform::ui::Text* RepaireStatusText = nullptr;
    platform::Node* DocumentButton = nullptr;
    platform::Node* DocumentButton1 = nullptr;
    platform::Node* FormButton = nullptr;
    platform::Node* EditReportBtn = nullptr;
    platform::Node* DelReportBtn = nullptr;
    platform::Node* ConfirmRepairBtn = nullptr;
    platform::Node* FormBar = nullptr;
    platform::Node* ConfirmBar = nullptr;

    RowCallBack _documentCallback;
    RowCallBack _formCallback;
    RowCallBack _editCallback;
    RowCallBack _delCallback;
    RowCallBack _confirmCallback;
    inspectionreportEx2 _report;

    static constexpr const char* kDraftText = "Draft";
    static constexpr const char* kCompletedText = "Completed";
    static constexpr const char* kPendingRepairText = "Pending repair";
    static constexpr const char* kConfirmRepairText = "Confirm repair";
    static constexpr const char* kRepairedText = "Repaired";

    void BindData(const inspectionreportEx2& report, RowCallBack documentCallback, RowCallBack formCallback,
                  RowCallBack editCallback, RowCallBack delCallback, RowCallBack confirmCallback);

    static void RegisterComponents();

protected:
    void awake() override;
};
