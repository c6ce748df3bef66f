#pragma once
// Thin RAII layer over the SQLite C API. Every statement of the project database is a fixed
// SQL text with positional parameters; values are only ever bound, never spliced into SQL, so
// no project name or folder path can change what a statement does.
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/result.h"

namespace vesk::sqlite {

// The connection's last error as a Database error ("database is locked", "file is not a
// database", …).
Error last_error(sqlite3* db);

// Runs SQL without parameters (the schema batch, transaction control). Several statements
// separated by ';' run in order; the first failure stops the batch.
Result<void> execute(sqlite3* db, const char* sql);

class Statement {
public:
    static Result<Statement> prepare(sqlite3* db, std::string_view sql);

    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Parameters are numbered from 1, as ?1, ?2, … in the SQL.
    Result<void> bind(int index, std::string_view text);
    Result<void> bind(int index, std::int64_t value);
    // A flag is stored as INTEGER 0 or 1. (Named apart so a string literal never binds as bool.)
    Result<void> bind_flag(int index, bool flag) { return bind(index, std::int64_t{flag ? 1 : 0}); }
    Result<void> bind(int index, const std::optional<std::string>& text);

    // True when a row is available, false when the statement has finished.
    Result<bool> step();
    // Steps a statement that returns no rows (or whose rows do not matter) to its end.
    Result<void> run();

    // Columns of the current row, numbered from 0. A NULL text column is absent.
    std::optional<std::string> text(int column) const;
    std::int64_t integer(int column) const;
    // Rows changed by the last completed INSERT, UPDATE or DELETE of this connection.
    std::int64_t changes() const;

private:
    Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

// A deferred transaction that rolls back when it goes out of scope without commit(), so every
// early return and every error path leaves the database as it was.
class Transaction {
public:
    static Result<Transaction> begin(sqlite3* db);

    Transaction(Transaction&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}
    Transaction& operator=(Transaction&&) = delete;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    Result<void> commit();

private:
    explicit Transaction(sqlite3* db) : db_(db) {}

    sqlite3* db_ = nullptr;  // null once committed or rolled back
};

}  // namespace vesk::sqlite
