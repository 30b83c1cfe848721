#include "Dialogs.h"

#include "ApplicationInfo.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>

namespace platform {
namespace {

QMessageBox::Icon toQtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::Exclamation: return QMessageBox::Warning;
    case MessageIcon::Critical: return QMessageBox::Critical;
    case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// Texts keep the carriage returns of the program's messages; Qt's labels show a line break
// only for a line feed.
QString shownText(QString text)
{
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

class QtDialogs final : public Dialogs {
public:
    MessageAnswer messageBox(const QString& text, const QString& title, MessageIcon icon,
                             MessageButtons buttons) override
    {
        const bool yesNo = buttons == MessageButtons::YesNo;
        QMessageBox box(toQtIcon(icon), title.isEmpty() ? applicationTitle() : title,
                        shownText(text),
                        yesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok,
                        QApplication::activeWindow());
        box.setTextFormat(Qt::PlainText); // a file name like "<b>.pdf" shows as it is
        const int answer = box.exec();
        if (!yesNo)
            return MessageAnswer::Ok;
        return answer == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
    }

    QStringList openFileNames(const QString& title, const QString& startFolder,
                              const QString& filter) override
    {
        return QFileDialog::getOpenFileNames(QApplication::activeWindow(), title, startFolder,
                                             filter, nullptr, openFileOptions());
    }

    QString browseForFolder(const QString& title, const QString& startFolder) override
    {
        return QFileDialog::getExistingDirectory(QApplication::activeWindow(), title,
                                                 startFolder, QFileDialog::ShowDirsOnly);
    }

    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override
    {
        bool ok = false;
        const QString text = QInputDialog::getText(
            QApplication::activeWindow(), title.isEmpty() ? applicationTitle() : title,
            shownText(prompt), QLineEdit::Normal, defaultText, &ok);
        if (!ok)
            return std::nullopt;
        return text;
    }

    std::optional<QColor> chooseColor(const QColor& initial) override
    {
        const QColor chosen = QColorDialog::getColor(initial, QApplication::activeWindow());
        if (!chosen.isValid())
            return std::nullopt;
        return chosen;
    }

    void openFolderWindow(const QString& folder) override
    {
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    }
};

Dialogs* installed = nullptr;

} // namespace

Dialogs& dialogs()
{
    static QtDialogs qtDialogs;
    return installed ? *installed : qtDialogs;
}

void setDialogs(Dialogs* replacement) { installed = replacement; }

void showMessage(const QString& text)
{
    dialogs().messageBox(text, QString(), MessageIcon::None, MessageButtons::Ok);
}

bool askYesNo(const QString& text)
{
    return dialogs().messageBox(text, QString(), MessageIcon::Question, MessageButtons::YesNo) ==
           MessageAnswer::Yes;
}

} // namespace platform
