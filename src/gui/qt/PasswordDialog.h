#pragma once

#include "core/ui/Dialogs.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace gui {

// Asks for the password of one protected file: the password typed masked, and "Use this
// password for the remaining files". What is typed is never stored or logged; the line edit
// is cleared when the dialog closes.
class PasswordDialog final : public QDialog {
    Q_OBJECT
public:
    PasswordDialog(const QString& file, bool wrongBefore, QWidget* parent);
    ~PasswordDialog() override;

    // Shows the dialog and waits; nothing on cancel.
    std::optional<ui::PasswordAnswer> ask();

private:
    QLineEdit* m_password = nullptr;
    QCheckBox* m_forRemaining = nullptr;
};

} // namespace gui
