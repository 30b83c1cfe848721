#pragma once

#include "core/ui/WindowPointer.h"

#include <QList>

// The window's pointer state, as the main window keeps it, with every change remembered in
// order: the one pointer every test hands to the list, the folder walk and the run.
class TestPointer final : public platform::WindowPointer {
public:
    platform::PointerState state = platform::PointerState::Default;
    QList<platform::PointerState> history;

    platform::PointerState pointer() const override { return state; }
    void setPointer(platform::PointerState s) override {
        state = s;
        history.append(s);
    }
};
