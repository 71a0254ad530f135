// SPDX-License-Identifier: MIT
#pragma once
// A prepared SQLite statement that finalizes itself, with the few calls the store makes.

#include <sqlite3.h>

#include <cstdint>
#include <string>

class CStatement {
  public:
    CStatement() = default;
    ~CStatement() { sqlite3_finalize(statement_); }
    CStatement(const CStatement&) = delete;
    CStatement& operator=(const CStatement&) = delete;

    // SQLITE_OK or the error of preparing `sql`.
    int Prepare(sqlite3* db, const char* sql);
    void Finalize();

    CStatement& Bind(int index, std::int64_t value);
    CStatement& BindNull(int index);
    CStatement& Bind(int index, const std::string& text);
    // SQLITE_ROW, SQLITE_DONE or an error; after DONE or an error the statement is reset.
    int Step();
    // Runs to the end, for a statement without rows; SQLITE_DONE or an error.
    int Run();
    void Reset();

    std::int64_t Int(int column) const { return sqlite3_column_int64(statement_, column); }
    bool IsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
    std::string Text(int column) const;

  private:
    sqlite3_stmt* statement_ = nullptr;
};
