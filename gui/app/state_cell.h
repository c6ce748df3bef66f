#pragma once
// The reactive cell that holds the AppState on the user-interface thread. Every write ends by
// telling the view runtime, which re-renders on the loop's next idle turn.
//
//   cell.write([&](AppState& s) { s.selected = id; });
#include <functional>
#include <utility>

#include "gui/state/app_state.h"

namespace vesk {

class StateCell {
public:
    explicit StateCell(AppState initial = {}) : state_(std::move(initial)) {}
    StateCell(const StateCell&) = delete;
    StateCell& operator=(const StateCell&) = delete;

    const AppState& read() const { return state_; }

    template <typename F>
    decltype(auto) write(F&& change) {
        struct Notify {
            StateCell& cell;
            ~Notify() {
                ++cell.version_;
                if (cell.on_change_) cell.on_change_();
            }
        } notify{*this};
        return std::forward<F>(change)(state_);
    }

    // Counts writes; lets tests and the runtime see that something changed.
    unsigned long version() const { return version_; }

    void on_change(std::function<void()> fn) { on_change_ = std::move(fn); }

private:
    AppState state_;
    unsigned long version_ = 0;
    std::function<void()> on_change_;
};

}  // namespace vesk
