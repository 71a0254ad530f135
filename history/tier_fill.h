// SPDX-License-Identifier: MIT
#pragma once
// The summaries of a store of an earlier layout computed again from its readings: before version 3
// they had no power, before version 4 a steady negative reading was summed as positive.

#include <sqlite3.h>

// Sets every column of every summary from the readings in its bucket, inside the
// transaction the caller holds; SQLITE_OK or the error. Memory stays small: readings come in
// time order, so a bucket is written once the readings have passed its end.
int FillTiers(sqlite3* db);
