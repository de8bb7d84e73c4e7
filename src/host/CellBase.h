#pragma once
#include <string>

#include "platform/Component.h"

// The base of pooled list rows (report rows, note-history rows, driver rows). A row is kept in
// its scene's pool by its identifier, the kind of row; a row that is not in use is free to be
// taken again, in this visit of the scene or in a later one.
class CellBase : public platform::Component {
public:
    virtual std::string CellIdentifier() const { return cellIdentifier_; }
    virtual void CellIdentifier(const std::string& identifier) { cellIdentifier_ = identifier; }
    // The row shows data in a list now.
    virtual bool IsUsing() const { return isUsing_; }
    virtual void IsUsing(bool using_) { isUsing_ = using_; }

    // A free row of the current scene's pool for the identifier; when there is none, a new
    // instance of the row template at defaultPath (a root of the active scene, for the caller to
    // re-parent), registered in the pool under the identifier. It is returned free: the caller
    // marks it used once it has bound its data. Without a current scene the new row is not
    // pooled. Null when the template cannot be built or has no CellBase on its root.
    static CellBase* InitWithIdentifier(const std::string& identifier, const std::string& defaultPath);

private:
    std::string cellIdentifier_;
    bool isUsing_ = false;
};
