#pragma once
#include <string>
#include <vector>

// Brings a database file made by an older app version, or an older seed copy, up to the
// schema the code expects: each later change is probed for, and the packaged script of every
// change that is missing runs, all of them in one transaction. Before that, a table of the
// packaged schema that the file lacks altogether (lost from an otherwise sound file) is made
// again in its newest form, with its indexes, in a transaction of its own.
namespace SchemaPatch {

enum class Probe { TableExist, ViewExist, HasTableColumn, HasViewColumn, HasViewSql, IndexExist };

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

// A table of the packaged schema: its CREATE TABLE followed by the CREATE INDEX statements on
// it, each ending in ";\n".
struct PackagedTable {
    std::string name;
    std::string sql;
};

// The tables of the packaged schema, in the order of the schema sources. Read from the text
// resources "schema/<file>" (resources/schema), which every platform can read, where the
// packaged seed database is a plain file only on some; both are the same schema, the seed is
// built from these sources. Empty (and logged) when the sources are missing or do not run.
std::vector<PackagedTable> packagedTables();

// The statements that make every packaged table the file lacks and no step makes (with its
// indexes), and then clear the pick dates of those tables, which come back empty and must be
// downloaded whole; "" when none is missing or the file's tables cannot be read.
std::string missingTables();

// The scripts of the missing changes, appended in step order; "" when nothing is missing.
// A script whose resource does not exist adds nothing.
std::string missingScripts();

enum class Result { UpToDate, Patched, Failed };

// Runs missingTables(), then missingScripts(), each in one transaction. Failed means the one
// that failed was rolled back as a whole and the error logged; the next call tries again.
Result patchDatabase();

}  // namespace SchemaPatch
