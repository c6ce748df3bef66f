/*
 * Ties SQLite statements and transactions to object lifetimes and turns failing calls into Result
 * errors. A statement is prepared, bound, then stepped, and its columns are read while a row is
 * current. Error text comes from the connection, so it is fetched right after the failing call,
 * before another call replaces it.
 */
#include "core/project_database/sqlite_statement.h"

#include <utility>

namespace vesk::sqlite {

Error last_error(sqlite3* db) {
    // A null handle only happens when SQLite could not even allocate one.
    return Error::database(db ? sqlite3_errmsg(db) : sqlite3_errstr(SQLITE_NOMEM));
}

Result<void> execute(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return fail(last_error(db));
    return {};
}

Result<Statement> Statement::prepare(sqlite3* db, std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    // Only the first statement in the text is compiled; the null last argument discards the
    // position of whatever follows it.
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return fail(last_error(db));
    }
    return Statement(db, stmt);
}

// The source is left with null handles, and finalizing a null statement does nothing, so the
// handle is released once.
Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    // Without this check, self-assignment would finalize the very statement it is meant to keep.
    if (this != &other) {
        sqlite3_finalize(stmt_);
        db_ = std::exchange(other.db_, nullptr);
        stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Result<void> Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT: SQLite copies the bytes, so the caller's buffer may go away.
    if (sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) !=
        SQLITE_OK)
        return fail(last_error(db_));
    return {};
}

Result<void> Statement::bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) return fail(last_error(db_));
    return {};
}

Result<void> Statement::bind(int index, const std::optional<std::string>& text) {
    // The explicit view selects the text overload; a plain std::string would convert to this
    // overload's parameter just as well.
    if (text) return bind(index, std::string_view(*text));
    if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) return fail(last_error(db_));
    return {};
}

Result<bool> Statement::step() {
    switch (sqlite3_step(stmt_)) {
        case SQLITE_ROW: return true;
        case SQLITE_DONE: return false;
        default: return fail(last_error(db_));
    }
}

Result<void> Statement::run() {
    // An error leaves the function from inside the condition, so the loop ends normally only once
    // the statement has finished.
    while (VESK_TRY(step())) {
    }
    return {};
}

std::optional<std::string> Statement::text(int column) const {
    // The type is asked first because fetching the text may convert the value, after which its
    // reported type is undefined.
    if (sqlite3_column_type(stmt_, column) == SQLITE_NULL) return std::nullopt;
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!bytes) return std::string();
    // The byte count is taken after the text call, so it measures the UTF-8 form, and it keeps any
    // zero bytes inside the value.
    return std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

std::int64_t Statement::changes() const { return sqlite3_changes64(db_); }

Result<Transaction> Transaction::begin(sqlite3* db) {
    // The object is created only after BEGIN succeeds, so a failed start never triggers a
    // ROLLBACK.
    VESK_TRY_VOID(execute(db, "BEGIN DEFERRED"));
    return Transaction(db);
}

Transaction::~Transaction() {
    // Errors are irrelevant here: if the rollback itself fails, SQLite has already ended the
    // transaction (or the connection is going away, which rolls it back too).
    if (db_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

Result<void> Transaction::commit() {
    VESK_TRY_VOID(execute(db_, "COMMIT"));
    // Clearing the handle disarms the destructor, and only after COMMIT has succeeded.
    db_ = nullptr;
    return {};
}

}  // namespace vesk::sqlite
