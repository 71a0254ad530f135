// SPDX-License-Identifier: MIT
#include "history/sqlite_statement.h"

int CStatement::Prepare(sqlite3* db, const char* sql) {
    Finalize();
    return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr);
}

void CStatement::Finalize() {
    sqlite3_finalize(statement_);
    statement_ = nullptr;
}

CStatement& CStatement::Bind(int index, std::int64_t value) {
    sqlite3_bind_int64(statement_, index, value);
    return *this;
}

CStatement& CStatement::BindNull(int index) {
    sqlite3_bind_null(statement_, index);
    return *this;
}

CStatement& CStatement::Bind(int index, const std::string& text) {
    sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
    return *this;
}

int CStatement::Step() {
    const int result = sqlite3_step(statement_);
    if (result != SQLITE_ROW) {
        sqlite3_reset(statement_);
    }
    return result;
}

int CStatement::Run() {
    int result;
    while ((result = Step()) == SQLITE_ROW) {
    }
    return result;
}

void CStatement::Reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

std::string CStatement::Text(int column) const {
    const auto* text = sqlite3_column_text(statement_, column);
    return text != nullptr
               ? std::string(reinterpret_cast<const char*>(text),
                             static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
               : std::string();
}
