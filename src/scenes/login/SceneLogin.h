#pragma once
#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "host/SceneBase.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "sync/LongMerge.h"

// The sign-in screen, the root of navigation. At its start it tidies the local data (schema
// patch, then the 14-day clean-up on a worker) and signs the stored user in again, or waits for
// Login. A sign-in goes to the server when the device is online and to the local user table
// when it is offline and a recent sign-in of the same account allows it; after it the first
// synchronisation runs and, unless that fails for a reason other than the network, the main
// menu opens. It also keeps the hidden test-server switch and test panel.
class SceneLogin : public SceneBase {
public:
    // ---- Template fields
    platform::ui::InputField* AccountInput = nullptr;
    platform::ui::InputField* PasswordInput = nullptr;
    platform::Node* LoginBtn = nullptr;
    platform::Node* TroubleBtn = nullptr;
    platform::ui::Text* StatusText = nullptr;
    platform::Node* TestPanel = nullptr;
    platform::ui::Dropdown* TestDropdown = nullptr;
    platform::ui::Toggle* Toggle1 = nullptr;
    platform::ui::Toggle* Toggle2 = nullptr;
    platform::ui::Toggle* Toggle3 = nullptr;
    platform::ui::Toggle* Toggle4 = nullptr;
    platform::ui::Toggle* Toggle5 = nullptr;

    // Passed to the first synchronisation as its full-sync flag.
    bool isDownLoad = true;
    // The navigation parameter "flag" the previous scene handed over (the menu's log-out gives
    // "0"); none when absent.
    std::optional<std::string> m_flag;

    void InitEnd() override;

    // Signs in by the navigation flag: absent, empty or above 0 fills the stored account and
    // password and signs in (unless the last synchronisation never ended); "0" only fills.
    void Autologin(const std::optional<std::string>& flag);
    // The sign-in decision and the network login.
    void Signin();
    // The offline login against the local user table.
    void LocalLogin();
    // The first synchronisation after a sign-in.
    void startsync();
    // The Login button.
    void LoginClicked();
    // The test-type dropdown: stores the type and sets the toggles by its row.
    void TestTypeChanged(int index);

    // Whether an earlier network sign-in may be reused offline: a "LastLoginTime" stored in the
    // sign-in's time form, the device offline, and "UserDataCacheDays" empty, 0 or less, or
    // whole days that reach from that time to now or beyond. A time in another form, or a day
    // count that is no whole number, allows nothing.
    static bool OfflineAllowance(const std::optional<std::string>& lastLoginTime,
                                 const std::optional<std::string>& userDataCacheDays, bool offline, const DateTime& now);
    // The local login may stand in for the network: the allowance holds and no account is
    // stored or the typed one is it (letter case aside).
    static bool MayLoginLocally(bool allowance, const std::optional<std::string>& storedAccount, const std::string& typed);
    // The five toggles' states for a test type (Toggle1 first); Toggle1 is then set again from
    // the stored all-data flag.
    static std::array<bool, 5> TogglesForTestType(int index);
    // What the first synchronisation's result code does: a toast, a status line (with its
    // colour tags) and whether the main menu opens.
    struct FirstSyncEffect {
        std::string toast;
        std::string status;
        bool toMenu = true;
    };
    static FirstSyncEffect FirstSyncResult(const std::string& code);

    // The toggles' states as the synchronisation's workers read them: copied here from the
    // toggles on the main thread, read from any thread.
    class MirroredToggles : public LongMerge::TestToggles {
    public:
        bool isOn(int toggle) const override {
            return toggle >= 1 && toggle <= 5 && on_[static_cast<std::size_t>(toggle)].load();
        }
        void set(int toggle, bool on) {
            if (toggle >= 1 && toggle <= 5) on_[static_cast<std::size_t>(toggle)] = on;
        }

    private:
        std::array<std::atomic<bool>, 6> on_{};
    };
    // The process's mirror, installed as the synchronisation's test toggles by the first login
    // scene; later scenes keep writing into it.
    static std::shared_ptr<MirroredToggles> TestToggleMirror();

    static void RegisterComponents();

protected:
    void start() override;
    void update() override;

private:
    void networkReply(const std::string& reply, const std::string& account, const std::string& password);
    void syncEnded(const std::string& code, const DateTime& startedAt);
    void setStatus(const std::string& text);
    void setToggleQuietly(platform::ui::Toggle* toggle, int number, bool on);
    platform::ui::Toggle* toggle(int number) const;
    void mirrorToggles();
    std::string typedAccount() const;
    std::string typedPassword() const;

    bool testPanelShown_ = false;
    std::array<platform::ScopedConnection, 6> toggleMirrors_;
    platform::ScopedConnection testTypeChanged_;
};
