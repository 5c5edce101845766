#pragma once

#include "records/RecordEvents.h"

#include <QObject>
#include <QScopedValueRollback>
#include <functional>

namespace qarn {

// Lets a window follow changes of the records made elsewhere (another window, another program),
// while its own commands, which refresh it at their own moment (after their messages), do not
// refresh it a second time in the middle.
class ChangeFollower {
public:
    // `refresh` runs on the signal unless one of the window's own commands is under way.
    template <typename Signal>
    void follow(RecordEvents& events, Signal signal, QObject* context, std::function<void()> refresh) {
        QObject::connect(&events, signal, context, [this, refresh = std::move(refresh)] {
            if (!ownChange_) refresh();
        });
    }

    // Held while one of the window's own commands runs.
    [[nodiscard]] QScopedValueRollback<bool> ownChange() { return QScopedValueRollback<bool>(ownChange_, true); }

private:
    bool ownChange_ = false;
};

}  // namespace qarn
