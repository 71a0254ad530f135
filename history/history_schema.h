// SPDX-License-Identifier: MIT
#pragma once
// The store's tables, as docs/history.md describes them. Each change of layout raises the
// version kept in PRAGMA user_version.

constexpr int kHistorySchemaVersion = 2;

// The tables and the view of version 1; a new store is made with them and the migrations after
// them, in one transaction with the version.
extern const char* const kHistorySchemaSql;
// What turns a store of version 1 into one of version 2: the alarms and the energy totals.
extern const char* const kHistoryMigrationSql1To2;
