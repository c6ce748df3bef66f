#pragma once
// A lock on the project database held by another process: a forked child opens its own SQLite
// connection, takes the lock and keeps it until it is killed (or a minute has passed, should
// the test die first). Fork while this process has no connection open to the file: SQLite's
// per-process lock bookkeeping must start clean in the child.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace vesk::test {

class OtherProcessLock {
public:
    enum class Kind {
        Exclusive,  // BEGIN EXCLUSIVE: nobody else reads or writes
        Writing,    // BEGIN IMMEDIATE with a pending write: others read, nobody else writes
    };

    OtherProcessLock(const std::filesystem::path& db, Kind kind) {
        int ready[2];
        if (::pipe(ready) != 0) {
            ADD_FAILURE() << "pipe";
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            hold(db, kind, ready[1]);  // never returns
        }
        ::close(ready[1]);
        pollfd p{ready[0], POLLIN, 0};
        char answer = 0;
        if (pid_ < 0 || ::poll(&p, 1, 20000) != 1 || ::read(ready[0], &answer, 1) != 1 || answer != 'y')
            ADD_FAILURE() << "the other process did not take the lock";
        else
            held_ = true;
        ::close(ready[0]);
    }
    ~OtherProcessLock() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    OtherProcessLock(const OtherProcessLock&) = delete;
    OtherProcessLock& operator=(const OtherProcessLock&) = delete;

    bool held() const { return held_; }

private:
    [[noreturn]] static void hold(const std::filesystem::path& db, Kind kind, int ready) {
        sqlite3* connection = nullptr;
        const char* sql = kind == Kind::Exclusive
                              ? "BEGIN EXCLUSIVE; INSERT INTO app_state (key, value) VALUES ('held', 'x');"
                              : "BEGIN IMMEDIATE; INSERT INTO app_state (key, value) VALUES ('held', 'x');";
        bool ok = sqlite3_open_v2(db.c_str(), &connection, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                  sqlite3_exec(connection, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
        char answer = ok ? 'y' : 'n';
        (void)!::write(ready, &answer, 1);
        ::sleep(60);
        ::_exit(0);
    }

    pid_t pid_ = -1;
    bool held_ = false;
};

}  // namespace vesk::test
