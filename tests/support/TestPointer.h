#pragma once

#include "core/ui/WindowPointer.h"

#include <QList>

// The window's pointer state, as the main window keeps it, with every change remembered in
// order: the one pointer every test hands to the list, the folder walk and the run.
class TestPointer final : public ui::WindowPointer {
public:
    ui::PointerState state = ui::PointerState::Default;
    QList<ui::PointerState> history;

    ui::PointerState pointer() const override { return state; }
    void setPointer(ui::PointerState s) override {
        state = s;
        history.append(s);
    }
};
