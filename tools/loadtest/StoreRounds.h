#pragma once
// The rounds of honest submitters: their figures, the database's files
// taken away under them, and the table checked afterwards against what was
// acknowledged.

#include "HonestClients.h"

#include <string>

// Runs the submitters; the names of the acknowledged submissions go to
// `acknowledgedFile`, a line each.
void submitRound(const CSubmitSettings& settings, const std::string& acknowledgedFile);

// Runs the submitters with the database's files removed half-way, or
// replaced by a copy of the database taken at the start (as a backup put
// back would be). Each name in the file is followed by whether its post was
// sent before or after the removal.
void removeRound(const CSubmitSettings& settings, const std::string& database, bool replace,
                 const std::string& acknowledgedFile);

// The table's rows and the acknowledged names missing from it, in all and
// for each mark that follows names in the file.
bool checkRound(const std::string& database, const std::string& acknowledgedFile);
