/*
 * Defines the table, whose entries are null until a sequence is stored.
 */
#include "app/ReinforcementSequences.h"

CReinforcementSequences gReinforcementSequences;
