// SPDX-License-Identifier: MIT
#pragma once
// The store's tables, as docs/history.md describes them. Each change of layout raises the
// version kept in PRAGMA user_version.

constexpr int kHistorySchemaVersion = 1;

// The tables and the view, made in one transaction with the version.
extern const char* const kHistorySchemaSql;
