// SPDX-License-Identifier: MIT
#pragma once
// The store's tables, as docs/history.md describes them. Each change of layout raises the
// version kept in PRAGMA user_version.

constexpr int kHistorySchemaVersion = 4;

// The tables and the view of version 1; a new store is made with them and the migrations after
// them, in one transaction with the version.
extern const char* const kHistorySchemaSql;
// What turns a store of version 1 into one of version 2: the alarms and the energy totals.
extern const char* const kHistoryMigrationSql1To2;
// What turns a store of version 2 into one of version 3: the power in the summaries, watts and
// volt-amperes apart. The summaries of readings already kept are filled in by the store.
extern const char* const kHistoryMigrationSql2To3;
// Version 4 changes no table: the summaries' voltage and current are signed as the readings are
// shown (a steady negative reading negative), computed again from the readings by the store.
