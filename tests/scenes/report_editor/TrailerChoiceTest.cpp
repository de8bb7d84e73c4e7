// The trailer choice: the slots filled at load (recent trailers first), the filter lists, the
// rules and their toasts, the checked-out question, and an accepted choice with its rebuild.
#include "scenes/report_editor/PendingFixture.h"

namespace {

// Keeps the order of the entries, so comparing the result with a list checks the sorting as well
// as the content. The blank entry is included as an empty text.
std::vector<std::string> texts(const platform::ui::Dropdown& drop) {
    std::vector<std::string> out;
    for (const auto& option : drop.options()) out.push_back(option->text);
    return out;
}

}  // namespace

// Works on the editor the base fixture provides as e, mostly by changing vehicle rows in the
// database, rebuilding a slot's list with InitLic1 or InitLic2 and then choosing by entry text. A
// database change shows in a dropdown only after such a rebuild, so the order of these steps
// matters.
class TrailerChoice : public PendingFixture {
protected:
    // The demo trailers TR-501 (201) to TR-504 (204) and the dolly D-701 (301) in service, TR-505
    // (205) checked out by driver2, TR-506 (206) out of service.
    void rename(int id, const std::string& name) {
        // The name is in devices while status, driver and deletion are in vehicle; the same id
        // addresses a trailer in both tables.
        exec("update devices set name = '" + name + "' where id = " + std::to_string(id));
    }

    // Positions shift with names, recent trailers and filters, so tests look them up by text at
    // the moment of use. A missing text fails the test but still returns 0, the blank entry,
    // because a function with a return value cannot use ASSERT.
    int indexOf(const platform::ui::Dropdown& drop, const std::string& text) {
        const auto all = texts(drop);
        const auto at = std::find(all.begin(), all.end(), text);
        EXPECT_NE(at, all.end()) << "no entry " << text;
        return at == all.end() ? 0 : static_cast<int>(at - all.begin());
    }

    // A choice in the slot's dropdown, as the user makes it, and the app at rest afterwards.
    void choose(int slot, const std::string& name) {
        VeskDropDown* drop = slot == 1 ? e->Tralier1Drop : e->Tralier2Drop;
        drop->setValue(indexOf(*drop, name));
        ASSERT_TRUE(waitForIdle());
    }

    // Joins the chosen entry, the text in the input field and the label, so that one comparison
    // shows whether the three agree. A filled slot reads "TR-502|TR-502|License TRL-7502", an
    // empty one "||Trailer Name.1".
    std::string shown(int slot) {
        return (slot == 1 ? e->Tralier1Drop : e->Tralier2Drop)->selectedOption()->text + "|" +
               (slot == 1 ? e->Tralier1Input : e->Tralier2Input)->text() + "|" +
               (slot == 1 ? e->Tralier1Name : e->Tralier2Name)->text();
    }
};

TEST_F(TrailerChoice, RecentTrailersComeFirstByPlateThenTheRestByNameIgnoringCase) {
    rename(201, "beta");
    rename(202, "Alpha");
    rename(203, "Gamma");
    rename(204, "Delta");
    rename(301, "epsilon");
    // The recent ids are given as 204, 202 but expected as 202, 204: their plates TRL-7502 and
    // TRL-7504 decide, not the order of this list.
    e->trailerids = {204, 202};
    e->InitLic1(-1);
    e->InitLic2(-1);
    // The mixed capitals prove that case is ignored: by character code "Gamma" and "TR-505" would
    // come before "beta". TR-505 is listed although it is checked out, while TR-506, out of
    // service, is absent.
    const std::vector<std::string> expected = {"", "Alpha", "Delta", "beta", "epsilon", "Gamma", "TR-505"};
    EXPECT_EQ(texts(*e->Tralier1Drop), expected);
    EXPECT_EQ(texts(*e->Tralier1DropTemp), expected);
    EXPECT_EQ(texts(*e->Tralier2Drop), expected);
    // Six records stand behind seven entries, because the blank entry has none. The first record
    // is therefore that of entry 1, "Alpha".
    ASSERT_EQ(e->licdata1.size(), 6u);
    EXPECT_EQ(e->licdata1.front().id, 202);
    EXPECT_EQ(e->Tralier1Drop->value(), 0);
    EXPECT_EQ(e->m_vehicleid1, -1);
    EXPECT_EQ(e->Tralier1Name->text(), "Trailer Name.1");
}

TEST_F(TrailerChoice, AStoredReportKeepsItsTrailerEvenOutOfService) {
    exec("update vehicle set status = 2 where vehicleid = 203");
    struct Case {
        const char* what;
        std::string reportId;
        std::optional<int> selid;
        bool offered;
        bool selected;
    };
    // The trailer out of service is expected in the list only if the report is stored and some
    // trailer is given, even another one as in the last case. A new report does not get it even
    // when it is asked for by id.
    const std::vector<Case> cases = {
        {"a new report", "-1", -1, false, false},
        {"a new report given the trailer", "-1", 203, false, false},
        {"a stored report without a trailer", "1001101234567", -1, false, false},
        {"a draft or a completed report with it", "1001101234567", 203, true, true},
        {"a stored report with another trailer", "1001101234567", 201, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        e->m_id = c.reportId;
        // A leftover text makes it visible that InitLic1 clears the field when it leaves the slot
        // empty.
        e->Jur1Text->setText("stale");
        e->InitLic1(c.selid);
        const auto all = texts(*e->Tralier1Drop);
        EXPECT_EQ(std::find(all.begin(), all.end(), "TR-503") != all.end(), c.offered);
        if (c.selected) {
            EXPECT_EQ(shown(1), "TR-503|TR-503|License TRL-7503");
            EXPECT_EQ(e->m_vehicleid1, 203);
            EXPECT_EQ(e->Jur1Text->text(), "ON");
            EXPECT_EQ(e->H1Text->text(), "4");
            EXPECT_EQ(e->W1Text->text(), "2.6");
            ASSERT_TRUE(e->_trailer1Template);
            EXPECT_EQ(e->_trailer1Template->templateid, 3);
        } else if (c.selid != 201) {
            // The case given 201 reaches neither branch: it expects neither the values of TR-503
            // nor an empty slot, so only its list is checked.
            EXPECT_EQ(e->Tralier1Drop->value(), 0);
            EXPECT_EQ(e->m_vehicleid1, -1);
            EXPECT_EQ(e->Jur1Text->text(), "");
            EXPECT_FALSE(e->_trailer1Template);
        }
    }
}

TEST_F(TrailerChoice, TheFilterListShowsTheMatchesAndTheTrailerInForce) {
    rename(201, "Flat AB1");
    rename(202, "Tank 7");
    rename(203, "abx");
    // Marked as deleted, these three drop out of the list, which leaves just the renamed trailers
    // to filter.
    exec("update vehicle set delete_dt = '2024-01-01 00:00:00' where vehicleid in (204, 205, 301)");
    // Without recent trailers the order depends on the names alone.
    e->trailerids.clear();
    e->InitLic1(-1);
    e->ExpandTralier1Toggle->setIsOn(true);  // the slot shown, so its list can open
    step().frames(2);
    ASSERT_EQ(texts(*e->Tralier1Drop), (std::vector<std::string>{"", "abx", "Flat AB1", "Tank 7"}));
    struct Case {
        const char* what;
        const char* inForce;
        const char* typed;
        std::vector<std::string> entries;
        int selected;
    };
    // Matching ignores case and looks anywhere in the name, so "ab" finds both "abx" and "Flat
    // AB1". A trailer in force that does not match is still listed, right after the blank: with
    // "Tank 7" set, "ab" gives blank, "Tank 7", "abx", "Flat AB1" and entry 1 is selected. Typed
    // blanks are not trimmed, so " 7" finds "Tank 7".
    const std::vector<Case> cases = {
        {"no trailer set", "", "ab", {"", "abx", "Flat AB1"}, 0},
        {"Tank 7 set", "Tank 7", "ab", {"", "Tank 7", "abx", "Flat AB1"}, 1},
        {"the one in force matches", "abx", "AB", {"", "abx", "Flat AB1"}, 1},
        {"nothing typed", "", "", {"", "abx", "Flat AB1", "Tank 7"}, 0},
        {"nothing matches", "Tank 7", "zz", {"", "Tank 7"}, 1},
        {"blanks count", "", " 7", {"", "Tank 7"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set without notification, so the state of the case is in place without running the
        // handling of a real choice or of typing.
        e->Tralier1Drop->setValueWithoutNotify(indexOf(*e->Tralier1Drop, c.inForce));
        e->Tralier1Input->setTextWithoutNotify(c.typed);
        int called = 0;
        // The callback refers to the local counter, so it has to run before this iteration ends;
        // the frames stepped below see to that.
        e->ShowTempLic1([&called](std::any value) {
            EXPECT_EQ(std::any_cast<int>(value), 0);
            ++called;
        });
        EXPECT_EQ(texts(*e->Tralier1DropTemp), c.entries);
        EXPECT_EQ(e->Tralier1DropTemp->value(), c.selected);
        // The typed filter is already gone from the input, which shows the trailer in force again.
        EXPECT_EQ(e->Tralier1Input->text(), c.inForce);
        EXPECT_FALSE(e->Tralier1DropTemp->isExpanded());
        // The list opens with a delay: still closed after 0.2 seconds, open after 0.3. The
        // callback comes with the opening and runs once.
        step().seconds(0.2);
        EXPECT_EQ(called, 0);
        step().seconds(0.1);
        EXPECT_TRUE(e->Tralier1DropTemp->isExpanded());
        EXPECT_EQ(called, 1);
        // Nothing changed until an entry is chosen.
        EXPECT_EQ(e->Tralier1Drop->selectedOption()->text, c.inForce);
        // Closed again, because the next case expects its list not to be expanded right after the
        // call.
        e->Tralier1DropTemp->hide();
    }
}

TEST_F(TrailerChoice, AnAcceptedChoiceFillsTheSlotAndRebuildsTheGrid) {
    EXPECT_EQ(e->getLicCount(), 0);
    // Set directly instead of through choose(), which would wait for rest and miss the states in
    // between: first nothing changed, then the texts filled while the spinner is up.
    e->Tralier1Drop->setValue(indexOf(*e->Tralier1Drop, "TR-502"));
    EXPECT_EQ(e->m_vehicleid1, -1);  // after the current frame
    ASSERT_TRUE(runUntil([this] { return spinnerCount() == 1; }));
    EXPECT_EQ(shown(1), "TR-502|TR-502|License TRL-7502");
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(spinnerCount(), 0);
    EXPECT_EQ(e->m_vehicleid1, 202);
    EXPECT_EQ(e->Jur1Text->text(), "ON");
    ASSERT_TRUE(e->_trailer1Template);
    EXPECT_EQ(e->getLicCount(), 1);
    // Accepted because trailer 1 is set by now.
    choose(2, "TR-504");
    EXPECT_EQ(e->m_vehicleid2, 204);
    EXPECT_EQ(shown(2), "TR-504|TR-504|License TRL-7504");
    EXPECT_EQ(e->getLicCount(), 2);

    // Trailer 2 emptied: its label and fields go, the trailer-1 arrow stays.
    choose(2, "");
    EXPECT_EQ(e->m_vehicleid2, -1);
    EXPECT_EQ(shown(2), "||Trailer Name.2");
    EXPECT_EQ(e->W2Text->text(), "");
    EXPECT_FALSE(e->_trailer2Template);
    EXPECT_EQ(e->getLicCount(), 1);
    EXPECT_TRUE(e->Tralier1DropTempArrow->activeSelf());
    // Trailer 1 emptied: the arrow is hidden for good.
    choose(1, "");
    EXPECT_EQ(shown(1), "||Trailer Name.1");
    EXPECT_FALSE(e->Tralier1DropTempArrow->activeSelf());
    EXPECT_EQ(e->getLicCount(), 0);
    choose(1, "TR-501");
    EXPECT_FALSE(e->Tralier1DropTempArrow->activeSelf());
}

TEST_F(TrailerChoice, ARefusedChoiceShowsWhyAndPutsTheSlotBack) {
    choose(1, "TR-501");
    choose(2, "TR-502");
    e->m_vehicleid = 203;  // as if the power unit were TR-503
    // Both slots are remembered, since a refusal must leave the other slot alone as well as
    // restore its own.
    const std::string slot1 = shown(1), slot2 = shown(2);
    struct Case {
        const char* what;
        int slot;
        const char* choice;
        bool viaFilterList;
        const char* toast;
    };
    // Each rule is tried through the slot's own dropdown, and the three that compare trailers with
    // those in use also through the filter list, which has to refuse in the same way.
    const std::vector<Case> cases = {
        {"trailer 1 emptied under trailer 2", 1, "", false, SceneEditInspectionReport::kTrailer1NotEmptyText},
        {"the power unit as trailer 1", 1, "TR-503", false, SceneEditInspectionReport::kTrailerUsedAsTruckText},
        {"the power unit as trailer 2", 2, "TR-503", false, SceneEditInspectionReport::kTrailerUsedAsTruckText},
        {"trailer 2's trailer for slot 1", 1, "TR-502", false, SceneEditInspectionReport::kTrailerUsedAsTrailer2Text},
        {"trailer 1's trailer for slot 2", 2, "TR-501", false, SceneEditInspectionReport::kTrailerUsedAsTrailer1Text},
        {"the power unit in the filter list", 1, "TR-503", true, SceneEditInspectionReport::kTrailerUsedAsTruckText},
        {"trailer 2's in slot 1's filter list", 1, "TR-502", true, SceneEditInspectionReport::kTrailerUsedAsTrailer2Text},
        {"trailer 1's in slot 2's filter list", 2, "TR-501", true, SceneEditInspectionReport::kTrailerUsedAsTrailer1Text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Several cases expect the same text, so a toast left from the previous one could pass for
        // the new one.
        ASSERT_TRUE(waitForNoToast());
        if (c.viaFilterList) {
            (c.slot == 1 ? e->Tralier1Input : e->Tralier2Input)->setTextWithoutNotify("");
            // The input was emptied above, so the filter list offers all trailers and the wanted
            // one can be found in it.
            c.slot == 1 ? e->ShowTempLic1(nullptr) : e->ShowTempLic2(nullptr);
            VeskDropDown* list = c.slot == 1 ? e->Tralier1DropTemp : e->Tralier2DropTemp;
            list->setValue(indexOf(*list, c.choice));
        } else {
            VeskDropDown* drop = c.slot == 1 ? e->Tralier1Drop : e->Tralier2Drop;
            drop->setValue(indexOf(*drop, c.choice));
        }
        // Read before any frame is run: the refusal shows its toast within the choice itself.
        EXPECT_EQ(toast(), c.toast);
        ASSERT_TRUE(waitForIdle());
        EXPECT_EQ(shown(1), slot1);
        EXPECT_EQ(shown(2), slot2);
        EXPECT_EQ(e->m_vehicleid1, 201);
        EXPECT_EQ(e->m_vehicleid2, 202);
    }
}

TEST_F(TrailerChoice, TrailerTwoWaitsForTrailerOne) {
    // Checked out by another driver, TR-504 raises the question, while TR-503 goes straight to the
    // trailer-1 rule. The list is rebuilt afterwards to pick up the change.
    exec("update vehicle set status = 1, driver = 'driver2' where vehicleid = 204");
    e->InitLic2(-1);
    const std::string empty = shown(2);
    e->Tralier2Drop->setValue(indexOf(*e->Tralier2Drop, "TR-503"));
    EXPECT_TRUE(toastShows(SceneEditInspectionReport::kSetTrailer1FirstText));
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(shown(2), empty);
    EXPECT_EQ(e->m_vehicleid2, -1);
    // The same after "Yes" to the question about another driver's trailer.
    ASSERT_TRUE(waitForNoToast());
    e->Tralier2Drop->setValue(indexOf(*e->Tralier2Drop, "TR-504"));
    ASSERT_TRUE(waitForIdle());
    // The question comes first even though slot 1 is empty; the trailer-1 rule is applied only
    // after the answer.
    EXPECT_FALSE(boxMessage().empty());
    ASSERT_TRUE(answerBox("Yes"));
    EXPECT_TRUE(toastShows(SceneEditInspectionReport::kSetTrailer1FirstText));
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(shown(2), empty);
    EXPECT_EQ(e->m_vehicleid2, -1);
    EXPECT_EQ(spinnerCount(), 0);
}

TEST_F(TrailerChoice, AnotherDriversTrailerIsAskedForAndTheAccountComparedExactly) {
    struct Case {
        int status;
        const char* driver;
        bool asked;
    };
    // "Driver1" differs from "driver1" in one capital and is asked about, so the account is
    // compared with case. Status 3 with a different driver is not asked about: the driver's name
    // alone does not raise the question.
    for (const Case& c : {Case{1, "driver2", true}, Case{1, "Driver1", true}, Case{1, "driver1", false},
                          Case{3, "driver2", false}}) {
        SCOPED_TRACE(std::string(c.driver) + " status " + std::to_string(c.status));
        exec("update vehicle set status = " + std::to_string(c.status) + ", driver = '" + c.driver +
             "' where vehicleid = 202");
        e->InitLic1(-1);
        e->Tralier1Drop->setValue(indexOf(*e->Tralier1Drop, "TR-502"));
        ASSERT_TRUE(waitForIdle());
        if (c.asked) {
            EXPECT_EQ(boxMessage(), std::string("Trailer TR-502 has already been checked out by ") + c.driver +
                                        ".   Are you sure you want to check out this trailer?");
            ASSERT_TRUE(answerBox("No"));
            ASSERT_TRUE(waitForIdle());
            // "No" puts the slot back to blank, so choosing the same trailer again below is a real
            // change and asks anew.
            EXPECT_EQ(shown(1), "||Trailer Name.1");
            EXPECT_EQ(e->m_vehicleid1, -1);
            e->Tralier1Drop->setValue(indexOf(*e->Tralier1Drop, "TR-502"));
            ASSERT_TRUE(waitForIdle());
            ASSERT_TRUE(answerBox("Yes"));
            ASSERT_TRUE(waitForIdle());
        }
        // Cases with and without the question meet here and must end in the same filled slot.
        EXPECT_EQ(e->m_vehicleid1, 202);
        EXPECT_EQ(shown(1), "TR-502|TR-502|License TRL-7502");
        // Empties the slot for the next case, which chooses the same trailer again.
        choose(1, "");
    }
}

TEST_F(TrailerChoice, ANewTrailerOneDropsOnlyTheOldTrailerOnesPendingStates) {
    choose(1, "TR-501");
    choose(2, "TR-502");
    // Items of no template, so a rebuild of the grid leaves their widgets to the test: 51 of the
    // power unit, 53 a trailer item on the trailer part, trailer 1 and trailer 2.
    e->_tractorTruckList = {itemRow(51), itemRow(53, 1)};
    // The second number is the unit: 0 the power unit, 3 its trailer part, 1 and 2 the two
    // trailers. Item 53 is placed three times, so only the unit tells its states apart.
    for (auto [itemid, unit] : std::initializer_list<std::pair<int, int>>{{51, 0}, {53, 3}, {53, 1}, {53, 2}}) {
        auto data = rowState(itemid, unit);
        // A ticked row gives the save something to store; it comes back as checkC in the record.
        data->isChecked = true;
        ASSERT_NE(placeRow(itemid, unit, data), nullptr);
    }
    e->saveChangeForReport();
    // Picks out the two planted items, since the template's own rows may have stored states too.
    const auto mine = [this] {
        std::vector<std::string> keys;
        for (const std::string& key : recordKeys())
            if (key.ends_with("_51") || key.ends_with("_53")) keys.push_back(key);
        return keys;
    };
    ASSERT_EQ(mine().size(), 4u);
    // The same trailer again changes no pending state.
    e->Tralier1Drop->setValueAndNotify(e->Tralier1Drop->value());
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(mine().size(), 4u);
    choose(1, "TR-503");
    // Of the four keys only trailer 1's is gone. The power unit's, the trailer part's and trailer
    // 2's remain, though two of them belong to the same item 53.
    EXPECT_EQ(mine(), (std::vector<std::string>{"InspectionItem_1_51", "InspectionItem_2_53", "InspectionItem_2_2_53"}));
    EXPECT_TRUE(record("InspectionItem_2_2_53")->checkC);
    // Trailer 2 removed: its states go; trailer 1's widgets were stored again on the way, as
    // far as they are still there.
    choose(2, "");
    const std::vector<std::string> left = mine();
    // Guards the range of two taken from the list below.
    ASSERT_GE(left.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(left.begin(), left.begin() + 2),
              (std::vector<std::string>{"InspectionItem_1_51", "InspectionItem_2_53"}));
    // "_2_2_" marks trailer 2's states. "InspectionItem_2_53" of the trailer part does not contain
    // it.
    for (const std::string& key : left) EXPECT_EQ(key.find("_2_2_"), std::string::npos) << key;
}
