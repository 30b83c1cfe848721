/*
 * Builds and runs the modal password question for one protected file. The constructor lays out a
 * plain-text question, a masked line edit and a check box for the remaining files. ask() runs the
 * dialog, reads both answers and then clears the typed text. The destructor clears the field
 * again, so the text does not stay in the widget whether or not ask() was called.
 */
#include "gui/qt/PasswordDialog.h"

#include "core/ui/ApplicationInfo.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace gui {

PasswordDialog::PasswordDialog(const QString& file, bool wrongBefore, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("passwordDialog"));
    setWindowTitle(ui::applicationTitle());
    auto* layout = new QVBoxLayout(this);
    // The first wording is used when wrongBefore says a password already given did not open this
    // file; %1 is the file name exactly as it was passed in.
    auto* question = new QLabel(
        (wrongBefore ? QCoreApplication::translate(
                           "PasswordDialog",
                           "The password given does not open this file:\n%1\n\nType its password.")
                     : QCoreApplication::translate(
                           "PasswordDialog",
                           "This file is protected by a password:\n%1\n\nType its password."))
            .arg(file),
        this);
    question->setObjectName(QStringLiteral("passwordQuestion"));
    // Plain text, so a file name that contains markup characters shows exactly as typed.
    question->setTextFormat(Qt::PlainText);
    question->setWordWrap(true);
    layout->addWidget(question);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("passwordEdit"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setAccessibleName(QCoreApplication::translate("PasswordDialog", "Password"));
    question->setBuddy(m_password);
    layout->addWidget(m_password);
    m_forRemaining = new QCheckBox(
        QCoreApplication::translate("PasswordDialog", "&Use this password for the remaining files"),
        this);
    m_forRemaining->setObjectName(QStringLiteral("passwordForRemaining"));
    layout->addWidget(m_forRemaining);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Focus starts in the password field, so the user can type at once.
    m_password->setFocus(Qt::OtherFocusReason);
}

PasswordDialog::~PasswordDialog() {
    m_password->clear();
}

std::optional<ui::PasswordAnswer> PasswordDialog::ask() {
    const bool accepted = exec() == QDialog::Accepted;
    // Both answers are read before the field is cleared, and they are read on cancel too, so the
    // clearing happens on both paths.
    ui::PasswordAnswer answer{m_password->text(), m_forRemaining->isChecked()};
    m_password->clear();
    if (!accepted)
        return std::nullopt;
    return answer;
}

} // namespace gui
