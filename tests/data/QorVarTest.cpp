/*
 * Checks the comma-separated lists of failed attachments and a few scratch texts that QorVar keeps
 * in the preference store. The fixture replaces the store with one that counts writes, so the
 * tests see both the stored text and whether an update wrote at all. An update changes one of two
 * lists, for downloads or for uploads, each under its own key.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "TempDataFolder.h"
#include "data/QorVar.h"

namespace {

// Records every write, to show which updates rewrite the stored list.
class RecordingStore : public platform::MemoryPreferenceStore {
public:
    void set(const std::string& key, const std::string& value) override {
        ++writes;
        MemoryPreferenceStore::set(key, value);
    }
    int writes = 0;
};

}  // namespace

class QorVarTest : public TempDataFolderTest {
protected:
    void SetUp() override {
        TempDataFolderTest::SetUp();
        recording_ = std::make_shared<RecordingStore>();
        // Installed after the base set-up, so this store is the one in force when the test body
        // runs.
        platform::setPreferences(recording_);
    }
    // <absent> tells a missing key apart from an empty list, which is stored as an empty text.
    std::string download() const { return recording_->get("GlobalDownloadFailedAttachPaths").value_or("<absent>"); }
    std::string upload() const { return recording_->get("GlobalUploadFailedAttachPaths").value_or("<absent>"); }

    std::shared_ptr<RecordingStore> recording_;
};

TEST_F(QorVarTest, FailedListsAddOnceRemoveTheFirstOccurrenceAndRewriteOnlyOnChange) {
    // The steps build on each other, so their order counts. Adding b,c to a,b appends just c;
    // removing c,a from a,b,c leaves b. Removing x or adding a again changes nothing, and the
    // write count stays at 2.
    const struct {
        const char* paths;
        bool isAdd;
        const char* stored;
        int writes;
    } steps[] = {
        {"a,b", true, "a,b", 1},
        {"b,c", true, "a,b,c", 2},
        {"x", false, "a,b,c", 2},
        {"a", true, "a,b,c", 2},
        {"", true, "a,b,c", 2},
        {"c,a", false, "b", 3},
        {"b", false, "", 4},
    };
    for (const auto& step : steps) {
        QorVar::RefreshFailedAttachments(step.paths, true, step.isAdd);
        EXPECT_EQ(download(), step.stored) << step.paths;
        EXPECT_EQ(recording_->writes, step.writes) << step.paths;
    }
    EXPECT_EQ(upload(), "<absent>") << "the upload list is a list of its own";
}

TEST_F(QorVarTest, GetFailedAttachmentsSplitsTheChosenList) {
    EXPECT_TRUE(QorVar::GetFailedAttachments(false).empty());
    // An empty stored text must give no entries, not one empty name.
    recording_->set("GlobalUploadFailedAttachPaths", "");
    EXPECT_TRUE(QorVar::GetFailedAttachments(false).empty());

    QorVar::RefreshFailedAttachments("1photo.jpg,1photo_small.jpg", false, true);
    QorVar::RefreshFailedAttachments("remote/2.jpg", true, true);
    EXPECT_EQ(QorVar::GetFailedAttachments(false), (std::vector<std::string>{"1photo.jpg", "1photo_small.jpg"}));
    EXPECT_EQ(QorVar::GetFailedAttachments(true), (std::vector<std::string>{"remote/2.jpg"}));
}

TEST_F(QorVarTest, ConcurrentUpdatesLoseNoEntry) {
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < 25; ++i)
                QorVar::RefreshFailedAttachments("t" + std::to_string(t) + "-" + std::to_string(i), false, true);
        });
    for (auto& worker : workers) worker.join();
    // Four threads with 25 distinct names each make 100. An update working from a list read before
    // another's write would drop a name.
    EXPECT_EQ(QorVar::GetFailedAttachments(false).size(), 100u);
}

TEST_F(QorVarTest, ScratchTextsArePlainValuesUnderTheirKeys) {
    // With an argument this function stores the text despite its name; without one it returns it.
    QorVar::getGlobalTempChangeForReport("change");
    QorVar::setGlobalNewItems("items");
    QorVar::setGlobalOldSel("sel");
    QorVar::addGlobalTempNotesItems("notes");
    EXPECT_EQ(recording_->get("TempChange"), "change");
    EXPECT_EQ(recording_->get("NewInspectionItem"), "items");
    EXPECT_EQ(recording_->get("NewInspectionOldSel"), "sel");
    EXPECT_EQ(recording_->get("TempNotes"), "notes");
    EXPECT_EQ(QorVar::getGlobalTempChangeForReport(), "change");
    EXPECT_EQ(QorVar::getGlobalNewItems(), "items");
    EXPECT_EQ(QorVar::getGlobalOldSel(), "sel");
    EXPECT_EQ(QorVar::getGlobalTempNotesItems(), "notes");
}
