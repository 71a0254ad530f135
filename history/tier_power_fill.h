// SPDX-License-Identifier: MIT
#pragma once
// The power of the summaries a store kept before they had any, computed from its readings.

#include <sqlite3.h>

// Sets the power columns of every summary from the readings in its bucket, inside the
// transaction the caller holds; SQLITE_OK or the error. Memory stays small: readings come in
// time order, so a bucket is written once the readings have passed its end.
int FillTierPower(sqlite3* db);
