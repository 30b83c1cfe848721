#pragma once

// The main window's mouse pointer. The hourglass marks work in progress: actions that must
// not run during such work read this state rather than a flag of their own.
namespace ui {

enum class PointerState { Default = 0, Hourglass = 11, Custom = 99 };

class WindowPointer {
public:
    virtual ~WindowPointer() = default;
    virtual PointerState pointer() const = 0;
    virtual void setPointer(PointerState state) = 0;
};

} // namespace ui
