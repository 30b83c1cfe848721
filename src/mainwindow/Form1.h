#pragma once

#include <QWidget>

// The program's one window. It wires its controls to the actions of the subsystems; the
// logic itself lives in those subsystems.
class Form1 : public QWidget {
    Q_OBJECT
public:
    explicit Form1(QWidget* parent = nullptr);
};
