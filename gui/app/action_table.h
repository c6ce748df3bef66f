#pragma once
// Named actions to handlers: the one place where a control's action name meets the operation
// it runs. One registration per action:
//
//   table.add("remove_job", [](AppContext& ctx, const ui::Message& m) {
//       if (auto id = m.arg_u64(0)) remove_job(ctx.cell, *id);
//   });
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "gui/ui/message.h"

namespace vesk {

template <typename Context>
class ActionTable {
public:
    using Handler = std::function<void(Context&, const ui::Message&)>;

    // A second registration of a name replaces the first.
    void add(std::string name, Handler handler) { handlers_[std::move(name)] = std::move(handler); }

    bool contains(std::string_view name) const { return handlers_.find(name) != handlers_.end(); }

    // Runs the message's action; false (and nothing run) when no action has that name.
    bool dispatch(Context& context, const ui::Message& message) const {
        auto it = handlers_.find(message.action);
        if (it == handlers_.end()) return false;
        it->second(context, message);
        return true;
    }

private:
    std::map<std::string, Handler, std::less<>> handlers_;
};

}  // namespace vesk
