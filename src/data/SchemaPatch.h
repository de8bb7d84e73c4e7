#pragma once
#include <string>
#include <vector>

// Brings a database file made by an older app version, or an older seed copy, up to the
// schema the code expects: each later change is probed for, and the packaged script of every
// change that is missing runs, all of them in one transaction.
namespace SchemaPatch {

enum class Probe { TableExist, ViewExist, HasTableColumn, HasViewColumn, HasViewSql };

// One change: the probe that finds it present, and the text resource that makes it.
struct Step {
    Probe probe;
    std::string object;
    // The column, or the view text fragment (quotes doubled, as the probe embeds it in SQL).
    std::string argument;
    std::string script;
};

// The changes in the order their scripts must run. A new change goes at the end.
const std::vector<Step>& steps();

// Whether the change of a step is in the database.
bool isPresent(const Step& step);

// The scripts of the missing changes, appended in step order; "" when nothing is missing.
// A script whose resource does not exist adds nothing.
std::string missingScripts();

enum class Result { UpToDate, Patched, Failed };

// Runs missingScripts() in one transaction. Failed means it was rolled back as a whole and
// the error logged; the next call tries again.
Result patchDatabase();

}  // namespace SchemaPatch
