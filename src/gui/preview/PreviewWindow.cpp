#include "gui/preview/PreviewWindow.h"

#include "core/files/PathUtils.h"
#include "core/stamping/RunAndWait.h"
#include "core/stamping/RunChecks.h"
#include "core/stamping/StampText.h"
#include "core/stamping/ToolArguments.h"
#include "core/stamping/ToolProtocol.h"
#include "core/ui/ErrorReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QProcess>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

int firstChosenPage(const QString& pages, int pageCount) {
    if (pageCount < 1)
        return -1;
    if (pages == QLatin1String("all") || pages == QLatin1String("first") ||
        pages == QLatin1String("odd"))
        return 0;
    if (pages == QLatin1String("last"))
        return pageCount - 1;
    if (pages == QLatin1String("even"))
        return pageCount >= 2 ? 1 : -1;
    // A list "1,3-5,8-": the lowest page it names that the file has.
    long long lowest = -1;
    for (const QString& part : pages.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const long long first = part.section(QLatin1Char('-'), 0, 0).toLongLong(&ok);
        if (ok && first >= 1 && first <= pageCount && (lowest < 0 || first < lowest))
            lowest = first;
    }
    return lowest < 0 ? -1 : static_cast<int>(lowest - 1);
}

QImage renderPdfPage(const QString& path, int page, int width) {
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None || page < 0 ||
        page >= document.pageCount())
        return {};
    const QSizeF points = document.pagePointSize(page);
    if (points.width() <= 0 || points.height() <= 0)
        return {};
    const int height = static_cast<int>(std::lround(width * points.height() / points.width()));
    const QSize size(width, std::max(1, height));
    const QImage drawn = document.render(page, size);
    document.close();
    // The page's own background is transparent where it paints nothing: paper is white.
    QImage paper(size, QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage(0, 0, drawn);
    painter.end();
    return paper;
}

QImage renderPdfPageToFit(const QString& path, int page, const QSize& area) {
    QSizeF points;
    {
        QPdfDocument document;
        if (document.load(path) != QPdfDocument::Error::None || page < 0 ||
            page >= document.pageCount())
            return {};
        points = document.pagePointSize(page);
    }
    if (points.width() <= 0 || points.height() <= 0 || area.isEmpty())
        return {};
    const double byHeight = area.height() * points.width() / points.height();
    const int width = static_cast<int>(std::floor(std::min<double>(area.width(), byHeight)));
    return renderPdfPage(path, page, std::max(1, width));
}

PreviewWindow::PreviewWindow(std::function<QString()> chosenFile,
                             const StampSettingsProvider& settings, QWidget* parent)
    : QDialog(parent, Qt::Window), m_chosenFile(std::move(chosenFile)), m_settings(settings) {
    setObjectName(QStringLiteral("PreviewWindow"));
    setWindowTitle(QCoreApplication::translate("PreviewWindow", "Preview"));
    setModal(false);

    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("PreviewPicture"));
    m_picture->setAccessibleName(
        QCoreApplication::translate("PreviewWindow", "Preview of the stamped page"));
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setWordWrap(true);
    m_picture->setMinimumSize(kPageWidth / 2, kPageWidth * 297 / 210 / 2);
    m_picture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_warningText = new QLabel(this);
    m_warningText->setObjectName(QStringLiteral("PreviewWarnings"));
    m_warningText->setAccessibleName(
        QCoreApplication::translate("PreviewWindow", "Warnings about the stamped page"));
    m_warningText->setWordWrap(true);
    m_warningText->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_picture);
    layout->addWidget(m_warningText);

    m_debounce = new QTimer(this);
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(kDebounceMs);
    connect(m_debounce, &QTimer::timeout, this, &PreviewWindow::updateNow);

    m_process = new QProcess(this);
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    connect(m_process, &QProcess::finished, this, &PreviewWindow::toolFinished);
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            toolFinished();
    });
}

PreviewWindow::~PreviewWindow() {
    m_process->disconnect(this);
    m_process->kill();
    m_process->waitForFinished(1000);
}

void PreviewWindow::scheduleUpdate() {
    if (isVisible())
        m_debounce->start();
}

void PreviewWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_debounce->stop();
    updateNow();
}

// A hidden preview keeps no tool and no pages in the temp folder.
void PreviewWindow::hideEvent(QHideEvent* event) {
    m_debounce->stop();
    m_pending = false;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(1000);
    }
    forgetShownFile();
    m_tool.remove();
    QDialog::hideEvent(event);
}

bool PreviewWindow::provideTool() {
    if (m_tool.ok() && QFileInfo::exists(m_tool.toolPath()))
        return true;
    m_tool.remove();
    provisionTool(m_tool);
    if (!m_tool.ok()) {
        showMessageText(
            QCoreApplication::translate("PreviewWindow", "The preview cannot be made: %1")
                .arg(m_tool.error()));
        return false;
    }
    return true;
}

void PreviewWindow::updateNow() {
    if (m_process->state() != QProcess::NotRunning) {
        m_pending = true; // one more picture when this call ends
        return;
    }
    m_pending = false;
    const QString input = m_chosenFile ? m_chosenFile() : QString();
    if (input.isEmpty()) {
        showMessageText(QCoreApplication::translate(
            "PreviewWindow", "Add a PDF file to the list to see the stamp on it."));
        return;
    }
    const QString name = fileNamePart(input);
    if (!QFileInfo(input).isFile()) {
        showMessageText(
            QCoreApplication::translate("PreviewWindow", "%1 cannot be read: file not found.")
                .arg(name));
        return;
    }
    StampSettings settings;
    try {
        settings = m_settings.readStampSettings();
    } catch (const ui::StepError& error) {
        showMessageText(
            QCoreApplication::translate("PreviewWindow", "The stamp settings cannot be read: %1")
                .arg(error.description()));
        return;
    }
    // The checks a run makes, but for the output folder: the preview writes into its own.
    if (const std::optional<RunProblem> problem = stampProblem(settings)) {
        showMessageText(problem->message);
        return;
    }
    const StampTextResult text = composeStampText(settings, input);
    if (!text.ok) {
        showMessageText(QStringLiteral("%1: %2").arg(name, text.error));
        return;
    }
    if (!provideTool())
        return;
    // A fresh name for every call: the page drawn last may still be open.
    m_input = input;
    m_pages = settings.pages;
    m_output =
        QDir(m_tool.directory()).filePath(QStringLiteral("preview-%1.pdf").arg(++m_outputNumber));
    m_process->setProgram(m_tool.toolPath());
    m_process->setArguments(toolArguments(text.text, settings, input, m_output));
    prepareToolProcess(*m_process);
    m_process->start();
}

void PreviewWindow::toolFinished() {
    const QString output = m_output;
    if (m_pending) {
        QFile::remove(output);
        updateNow();
        return;
    }
    RunAndWaitResult result;
    result.started = m_process->error() != QProcess::FailedToStart;
    if (result.started)
        collectProgramResult(*m_process, result);
    else
        result.startError = m_process->errorString();
    if (toolSucceeded(result) && QFileInfo::exists(output)) {
        m_warnings = readToolMessages(result, m_input).warnings;
        QPdfDocument document;
        const int pageCount =
            document.load(output) == QPdfDocument::Error::None ? document.pageCount() : 0;
        document.close();
        const int page = firstChosenPage(m_pages, pageCount);
        if (page < 0)
            showMessageText(QCoreApplication::translate("PreviewWindow",
                                                        "The pages \"%1\" choose no page of %2.")
                                .arg(m_pages, fileNamePart(m_input)));
        else
            showPage(output, page);
    } else {
        showMessageText(QCoreApplication::translate("PreviewWindow", "%1 cannot be read: %2")
                            .arg(fileNamePart(m_input), toolFailureReason(result, m_input)));
    }
    if (output != m_shownFile)
        QFile::remove(output);
}

void PreviewWindow::forgetShownFile() {
    if (!m_shownFile.isEmpty())
        QFile::remove(m_shownFile);
    m_shownFile.clear();
}

void PreviewWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (!m_shownFile.isEmpty() && m_shownPage >= 0)
        drawShownPage();
}

// The page shown, as large as the picture's area allows, never narrower than kPageWidth / 2.
void PreviewWindow::drawShownPage() {
    const QSize area = m_picture->contentsRect().size();
    QImage drawn = renderPdfPageToFit(m_shownFile, m_shownPage, area);
    if (drawn.isNull())
        return;
    m_image = drawn;
    m_picture->setPixmap(QPixmap::fromImage(m_image));
}

void PreviewWindow::showMessageText(const QString& text) {
    m_image = QImage();
    m_message = text;
    m_warnings.clear();
    m_warningText->hide();
    m_shownPage = -1;
    forgetShownFile();
    m_picture->setPixmap(QPixmap());
    m_picture->setText(text);
    emit updated();
}

void PreviewWindow::showPage(const QString& resultPath, int page) {
    m_image = renderPdfPageToFit(resultPath, page, m_picture->contentsRect().size());
    if (m_image.isNull()) {
        showMessageText(
            QCoreApplication::translate("PreviewWindow", "The stamped page cannot be drawn."));
        return;
    }
    if (m_shownFile != resultPath)
        forgetShownFile();
    m_shownFile = resultPath;
    m_message.clear();
    m_shownPage = page;
    QStringList warningLines;
    for (const ToolWarning& warning : std::as_const(m_warnings))
        warningLines.append(QCoreApplication::translate("PreviewWindow", "Warning: ") +
                            warning.text);
    m_warningText->setText(warningLines.join(QLatin1Char('\n')));
    m_warningText->setVisible(!warningLines.isEmpty());
    m_picture->setText(QString());
    m_picture->setPixmap(QPixmap::fromImage(m_image));
    setWindowTitle(QCoreApplication::translate("PreviewWindow", "Preview – %1, page %2")
                       .arg(fileNamePart(m_input))
                       .arg(page + 1));
    emit updated();
}
