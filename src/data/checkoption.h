#pragma once

// How the items of a new report on a checklist template start out; read from a template's
// options text and written to JSON as its number.
enum checkoption : int { Forced_no_check = 0, Forced_all_check = 1, Pre_checked = 2 };
