#pragma once
#include <any>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "data/t_user.h"

// What the user settings and the password panel share: the user row handed in as a show
// parameter, and the write of some of its columns that puts the row object back as it was
// when the database refuses the change.
namespace UserRowSave {

// The show parameter "user": a shared row (changed in place, so the giver sees the change), a
// pointer to the giver's row (the same), or a row or optional row by value (a copy of the
// panel's own). Null when the parameter is missing, empty or of another kind.
std::shared_ptr<t_user> userFromParam(const std::any& value);

// Runs the update of `columns` of t_user keyed by "faccount", built from `row` with bound
// parameters. When it fails, `row` gets `before` back and false is the answer.
bool updateColumns(t_user& row, const t_user& before, std::string_view columns, const std::string& logTag);

// Whether the user's row has reached the server: the upload pass answers 0 once it has run,
// also when the server did not store what it sent (offline, a refused request), so the row's
// own upload mark tells.
bool rowUploaded(const std::optional<std::string>& account);

// Trims the blank character (only it) from both ends.
std::string trimBlanks(std::string_view text);

}  // namespace UserRowSave
