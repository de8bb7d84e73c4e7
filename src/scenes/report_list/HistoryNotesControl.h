#pragma once
#include <any>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "data/VeskCallBack.h"
#include "data/inspection_notesEx.h"
#include "host/SubPanel.h"
#include "platform/Routine.h"
#include "platform/ui/Text.h"

// The notes history of one vehicle, sliding in over the report list: first the notes of the
// local database, newest first; then, one press of the load-more element at a time and only
// online, the first and the second page of the vehicle's notes on the server, each replacing
// the list on screen. A third press only says there is no more. Main thread only.
class HistoryNotesControl : public SubPanel {
public:
    using ShowParams = std::map<std::string, std::any>;

    // ---- Template fields
    platform::ui::Text* LoadMoreText = nullptr;
    platform::Node* CurrentNotesContainer = nullptr;

    ShowParams _showParams;
    std::optional<int> m_vehicleid;
    std::vector<inspection_notesEx> _currentNoteList;
    std::vector<inspection_notesEx> _historyNoteList;
    // The last server page asked for: 1 when made, 0 after every show and hide.
    int type = 1;
    int loadedNoteCount = 0;
    static std::mutex LockLoadNote;
    VeskCallBack::CallBackFunction _saveEnd;

    static constexpr const char* kTitle = "Notes History";
    static constexpr const char* kNoMoreDataText = "no more data";
    static constexpr const char* kNetworkErrorText = "Network error";
    static constexpr const char* kRowPath = "Game2D/Controls/Report/HistoryNoteItem";
    static constexpr const char* kRowIdentifier = "cellHistoryNotesItem";
    static constexpr const char* kNotesTable = "v_notes_history3";
    static constexpr int kLastPage = 2;

    // Keys "vehicleid" (int or optional int) and "vehiclename" (text), each may be absent.
    void Show(ShowParams params, VeskCallBack::CallBackFunction callback);
    void Hide();
    // The show parameter of the key; an empty value when there are none or the key is missing.
    std::any getUrlParam(const std::string& key) const;

    // The load-more element's press.
    void LoadMore();
    // A server page's reply text (or "2", "3"), as the request hands it over.
    void OnPageReply(const std::string& reply);

    static void RegisterComponents();

protected:
    void awake() override;

private:
    platform::Routine buildRows(std::vector<inspection_notesEx> notes, int generation);
    void noteLoaded(int generation, size_t rows);
    // Each list build takes a new one; an older build stops at its next step.
    int generation_ = 0;
};
