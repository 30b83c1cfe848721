/*
 * Shows the built-in user's guide in a dialog. The constructor picks the page for the current
 * locale through pagePath, reads it from the program's resources, appends a contact section and
 * puts the result into a text browser whose links open outside the program. A page that cannot be
 * read makes the constructor throw ui::StepError, so whoever creates the window must be ready for
 * it.
 */
#include "gui/help/HelpWindow.h"

#include "core/ui/ApplicationInfo.h"
#include "core/ui/ErrorReport.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QCoreApplication::translate("HelpWindow", "%1 Help").arg(ui::productName()));
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("HelpBrowser"));
    m_browser->setAccessibleName(windowTitle());
    // Links in the guide, the contact address included, open in the system's browser instead of
    // replacing the page.
    m_browser->setOpenExternalLinks(true);

    const QString path = pagePath();
    QFile page(path);
    if (!page.open(QIODevice::ReadOnly))
        throw ui::StepError(
            QCoreApplication::translate("HelpWindow", "The help page \"%1\" could not be read: %2")
                .arg(path, page.errorString()));
    QString html = QString::fromUtf8(page.readAll());
    const QString contact =
        QCoreApplication::translate("HelpWindow",
                                    "<h2>Questions?</h2><p>Please contact Team Brevanta at "
                                    "<a href=\"%1\">%1</a>.</p>")
            .arg(ui::contactPage().toHtmlEscaped());
    // Each "</body>" gets the contact section in front of it; a page without one gets no contact
    // section.
    html.replace(QStringLiteral("</body>"), contact + QStringLiteral("</body>"));
    m_browser->setHtml(html);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)
        ->setText(QCoreApplication::translate("HelpWindow", "Close"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_browser);
    layout->addWidget(buttons);
    resize(640, 600);
}

QString HelpWindow::pagePath(const QLocale& locale) {
    // help_de_AT.html, then help_de.html, then the English help.html: the most specific page
    // shipped for the language.
    const QString folder = QStringLiteral(":/velatrix/help/");
    const QString name = locale.name(); // "de_AT"
    // Tries the full locale name, then its language part: "de_AT" gives "de_AT" and then "de". A
    // name without "_" is tried twice under the same suffix, which changes nothing.
    for (const QString& suffix : {name, name.section(QLatin1Char('_'), 0, 0)}) {
        const QString page = folder + QStringLiteral("help_") + suffix + QStringLiteral(".html");
        if (!suffix.isEmpty() && QFile::exists(page))
            return page;
    }
    return folder + QStringLiteral("help.html");
}
