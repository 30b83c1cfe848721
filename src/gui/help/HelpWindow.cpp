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
    m_browser->setOpenExternalLinks(true);

    QFile page(pagePath());
    if (!page.open(QIODevice::ReadOnly))
        throw ui::StepError(QStringLiteral("The help page \"%1\" could not be read: %2")
                                .arg(pagePath(), page.errorString()));
    QString html = QString::fromUtf8(page.readAll());
    const QString contact =
        QCoreApplication::translate("HelpWindow",
                                    "<h2>Questions?</h2><p>Please contact Team Brevanta at "
                                    "<a href=\"%1\">%1</a>.</p>")
            .arg(ui::contactPage().toHtmlEscaped());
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

QString HelpWindow::pagePath() {
    return QStringLiteral(":/velatrix/help/help.html");
}
