#include "gui/qt/QtDialogs.h"

#include "core/ui/ApplicationInfo.h"
#include "gui/qt/PasswordDialog.h"

#include <QApplication>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpacerItem>
#include <QUrl>

#include <algorithm>

namespace gui {

using namespace ui;

namespace {

QMessageBox::Icon toQtIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::Exclamation:
        return QMessageBox::Warning;
    case MessageIcon::Critical:
        return QMessageBox::Critical;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Texts keep the carriage returns of the program's messages; Qt's labels show a line break
// only for a line feed.
QString shownText(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
}

// Filter patterns such as "*.pdf" must match names in any letter case ("REPORT.PDF" is a PDF
// file too), as they do in the dialogs of Windows and macOS. The desktop dialogs of other
// systems (GTK's in particular) compare the pattern letter for letter, so there the program
// uses Qt's own dialog, which ignores letter case and shows the filter text as given.
QFileDialog::Options openFileOptions() {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return {};
#else
    return QFileDialog::DontUseNativeDialog;
#endif
}

// The narrowest a message box is made, in average character widths.
constexpr int kMinimumBoxCharacters = 48;

// The message as rich text: every character shown as typed (a file name like "<b>.pdf" too),
// line breaks kept, and web addresses made links.
QString richText(const QString& text) {
    static const QRegularExpression address(QStringLiteral(R"(\bhttps?://[^\s<>"]+)"));
    QString html;
    qsizetype done = 0;
    auto it = address.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        html += text.mid(done, match.capturedStart() - done).toHtmlEscaped();
        const QString url = match.captured().toHtmlEscaped();
        html += QStringLiteral("<a href=\"%1\">%1</a>").arg(url);
        done = match.capturedEnd();
    }
    html += text.mid(done).toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return QStringLiteral("<span style=\"white-space: pre-wrap\">%1</span>").arg(html);
}

class QtDialogs final : public Dialogs {
public:
    MessageAnswer messageBox(const QString& text, const QString& title, MessageIcon icon,
                             MessageButtons buttons) override {
        const auto box = createMessageBox(text, title, icon, buttons, QApplication::activeWindow());
        box->exec();
        const QAbstractButton* clicked = box->clickedButton();
        switch (buttons) {
        case MessageButtons::YesNo:
            return clicked == box->button(QMessageBox::Yes) ? MessageAnswer::Yes
                                                            : MessageAnswer::No;
        case MessageButtons::OkDetails:
            return clicked && clicked->objectName() == QLatin1String("DetailsButton")
                       ? MessageAnswer::Details
                       : MessageAnswer::Ok;
        case MessageButtons::Ok:
            break;
        }
        return MessageAnswer::Ok;
    }

    QStringList openFileNames(const QString& title, const QString& startFolder,
                              const QString& filter) override {
        return QFileDialog::getOpenFileNames(QApplication::activeWindow(), title, startFolder,
                                             filter, nullptr, openFileOptions());
    }

    QString saveFileName(const QString& title, const QString& startPath,
                         const QString& filter) override {
        return QFileDialog::getSaveFileName(QApplication::activeWindow(), title, startPath, filter,
                                            nullptr, openFileOptions());
    }

    QString browseForFolder(const QString& title, const QString& startFolder) override {
        return QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, startFolder,
                                                 QFileDialog::ShowDirsOnly);
    }

    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override {
        bool ok = false;
        const QString text = QInputDialog::getText(
            QApplication::activeWindow(), title.isEmpty() ? applicationTitle() : title,
            shownText(prompt), QLineEdit::Normal, defaultText, &ok);
        if (!ok)
            return std::nullopt;
        return text;
    }

    std::optional<PasswordAnswer> askPassword(const QString& file, bool wrongBefore) override {
        PasswordDialog dialog(file, wrongBefore, QApplication::activeWindow());
        return dialog.ask();
    }

    std::optional<QColor> chooseColor(const QColor& initial) override {
        const QColor chosen = QColorDialog::getColor(initial, QApplication::activeWindow());
        if (!chosen.isValid())
            return std::nullopt;
        return chosen;
    }

    void openFolderWindow(const QString& folder) override {
        if (QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
            return;
        // No file manager answered: say so, and where the folder is.
        messageBox(QCoreApplication::translate(
                       "QtDialogs", "No program to show folders is available on this system, so "
                                    "the folder could not be opened. It is:\n%1")
                       .arg(QDir::toNativeSeparators(folder)),
                   QCoreApplication::translate("QtDialogs", "Open Folder"),
                   ui::MessageIcon::Information, ui::MessageButtons::Ok);
    }
};

} // namespace

std::unique_ptr<QMessageBox> createMessageBox(const QString& text, const QString& title,
                                              ui::MessageIcon icon, ui::MessageButtons buttons,
                                              QWidget* parent) {
    const bool yesNo = buttons == MessageButtons::YesNo;
    const QString shownTitle = title.isEmpty() ? applicationTitle() : title;
    auto box = std::make_unique<QMessageBox>(
        toQtIcon(icon), shownTitle, QString(),
        yesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok, parent);
    if (buttons == MessageButtons::OkDetails) {
        // Its own button rather than QMessageBox's details area: the details are a list with
        // a command of its own, shown in a window beside the main window.
        QPushButton* details = box->addButton(QCoreApplication::translate("QtDialogs", "&Details…"),
                                              QMessageBox::ActionRole);
        details->setObjectName(QStringLiteral("DetailsButton"));
        box->setDefaultButton(QMessageBox::Ok);
        box->setEscapeButton(QMessageBox::Ok);
    }
    box->setTextFormat(Qt::RichText);
    box->setText(richText(shownText(text)));
    box->setTextInteractionFlags(Qt::TextBrowserInteraction); // select, copy, follow links
    // The title bar must show the whole title, and a short message must not make a box so
    // narrow that it looks like a fragment. The frame is not ours to measure: the title's
    // width plus room for the frame's buttons stands in for it.
    const QFontMetrics metrics(box->font());
    const int width = std::max(metrics.averageCharWidth() * kMinimumBoxCharacters,
                               metrics.horizontalAdvance(shownTitle) + 8 * metrics.height());
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    return box;
}

Dialogs& qtDialogs() {
    static QtDialogs dialogs;
    return dialogs;
}

void installQtDialogs() {
    ui::setInterfaceDialogs(&qtDialogs());
}

} // namespace gui
