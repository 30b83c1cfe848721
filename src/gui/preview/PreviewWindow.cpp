#include "gui/preview/PreviewWindow.h"

#include "core/files/PathUtils.h"
#include "core/stamping/LiveToolWorker.h"
#include "core/stamping/RunAndWait.h"
#include "core/stamping/RunChecks.h"
#include "core/stamping/StampList.h"
#include "core/stamping/StampText.h"
#include "core/stamping/ToolArguments.h"
#include "core/stamping/ToolProtocol.h"
#include "core/ui/ErrorReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <utility>

namespace {

// The file VELATRIX_PREVIEW_LOG names, opened for appending on first use; null when unset.
FILE* timingLog() {
    static FILE* log = [] {
        const QByteArray path = qgetenv("VELATRIX_PREVIEW_LOG");
        return path.isEmpty() ? nullptr : std::fopen(path.constData(), "a");
    }();
    return log;
}

// One step of a picture, with the time it happened, for measuring from outside.
void logStep(const char* step) {
    FILE* log = timingLog();
    if (!log)
        return;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const double ms = std::chrono::duration<double, std::milli>(now).count();
    std::fprintf(log, "%.3f %s\n", ms, step);
    std::fflush(log);
}

// Page `page` of an open document, `width` pixels wide with the page's proportions, on white
// paper; null when the page cannot be drawn.
QImage renderDocumentPage(QPdfDocument& document, int page, int width) {
    if (page < 0 || page >= document.pageCount())
        return {};
    const QSizeF points = document.pagePointSize(page);
    if (points.width() <= 0 || points.height() <= 0)
        return {};
    const int height = static_cast<int>(std::lround(width * points.height() / points.width()));
    const QSize size(width, std::max(1, height));
    const QImage drawn = document.render(page, size);
    // The page's own background is transparent where it paints nothing: paper is white.
    QImage paper(size, QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage(0, 0, drawn);
    painter.end();
    return paper;
}

// The same page drawn as large as fits into `area` with the page's proportions.
QImage renderDocumentPageToFit(QPdfDocument& document, int page, const QSize& area) {
    if (page < 0 || page >= document.pageCount() || area.isEmpty())
        return {};
    const QSizeF points = document.pagePointSize(page);
    if (points.width() <= 0 || points.height() <= 0)
        return {};
    const double byHeight = area.height() * points.width() / points.height();
    const int width = static_cast<int>(std::floor(std::min<double>(area.width(), byHeight)));
    return renderDocumentPage(document, page, std::max(1, width));
}

} // namespace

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
        const long long first = part.section(QLatin1Char('-'), 0, 0).trimmed().toLongLong(&ok);
        if (ok && first >= 1 && first <= pageCount && (lowest < 0 || first < lowest))
            lowest = first;
    }
    return lowest < 0 ? -1 : static_cast<int>(lowest - 1);
}

int chosenPageCount(const QString& pages, int pageCount) {
    if (pageCount < 1)
        return 0;
    if (pages == QLatin1String("all"))
        return pageCount;
    if (pages == QLatin1String("first") || pages == QLatin1String("last"))
        return 1;
    if (pages == QLatin1String("odd"))
        return (pageCount + 1) / 2;
    if (pages == QLatin1String("even"))
        return pageCount / 2;
    // A list "1,3-5,8-": its ranges within the file, overlaps counted once.
    QList<std::pair<long long, long long>> ranges;
    for (const QString& part : pages.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const long long from = part.section(QLatin1Char('-'), 0, 0).trimmed().toLongLong(&ok);
        if (!ok || from < 1 || from > pageCount)
            continue;
        long long to = from;
        if (part.contains(QLatin1Char('-'))) {
            const QString end = part.section(QLatin1Char('-'), 1).trimmed();
            to = end.isEmpty() ? pageCount : end.toLongLong(&ok);
            if (!ok || to < from)
                continue;
        }
        ranges.append({from, std::min<long long>(to, pageCount)});
    }
    std::sort(ranges.begin(), ranges.end());
    long long count = 0, covered = 0; // pages up to `covered` are counted
    for (const auto& [from, to] : std::as_const(ranges)) {
        if (to > covered) {
            count += to - std::max(from - 1, covered);
            covered = to;
        }
    }
    return static_cast<int>(count);
}

QImage renderPdfPage(const QString& path, int page, int width) {
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None)
        return {};
    return renderDocumentPage(document, page, width);
}

QImage renderPdfPageToFit(const QString& path, int page, const QSize& area) {
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None)
        return {};
    return renderDocumentPageToFit(document, page, area);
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
    m_picture->installEventFilter(this);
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

    m_worker = new LiveToolWorker(this);
    connect(m_worker, &LiveToolWorker::finished, this, &PreviewWindow::toolFinished);
    m_document = new QPdfDocument(this);
}

PreviewWindow::~PreviewWindow() {
    m_worker->disconnect(this);
    delete m_worker; // ends the tool before its folder goes
    m_worker = nullptr;
    m_document->close();
}

void PreviewWindow::setEarlierFiles(std::function<QStringList()> earlierFiles) {
    m_earlierFiles = std::move(earlierFiles);
}

void PreviewWindow::scheduleUpdate() {
    if (!isVisible())
        return;
    logStep("change");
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
    m_worker->stop();
    forgetShownFile();
    if (!m_output.isEmpty())
        QFile::remove(m_output);
    m_tool.remove();
    QDialog::hideEvent(event);
}

bool PreviewWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_picture && event->type() == QEvent::Paint && m_paintPending) {
        m_paintPending = false;
        logStep("painted");
    }
    return QDialog::eventFilter(watched, event);
}

bool PreviewWindow::provideTool() {
    if (m_tool.ok() && QFileInfo::exists(m_tool.toolPath()))
        return true;
    m_worker->stop();
    m_tool.remove();
    provisionTool(m_tool);
    if (!m_tool.ok()) {
        showMessageText(
            QCoreApplication::translate("PreviewWindow", "The preview cannot be made: %1")
                .arg(m_tool.error()));
        return false;
    }
    m_worker->setProgram(m_tool.toolPath());
    return true;
}

// The number of pages of a file, read once while its size and time stay the same; -1 when it
// cannot be read here (the tool then says why, or reads what this reader cannot).
int PreviewWindow::pageCountOf(const QString& path) {
    const QFileInfo info(path);
    PageCount& known = m_pageCounts[path];
    if (known.size == info.size() && known.modified == info.lastModified())
        return known.count;
    QPdfDocument document;
    known.count = document.load(path) == QPdfDocument::Error::None
                      ? static_cast<int>(document.pageCount())
                      : -1;
    known.size = info.size();
    known.modified = info.lastModified();
    return known.count;
}

// The Bates number of the chosen file's first chosen page in a run: the first number, plus
// the chosen pages of every file before it. Kept within what the run passes on.
qint64 PreviewWindow::batesStartFor(const StampSettings& settings) {
    qint64 number = settings.batesStart;
    const QStringList earlier = m_earlierFiles ? m_earlierFiles() : QStringList();
    for (const QString& file : earlier)
        number += chosenPageCount(settings.pages, std::max(0, pageCountOf(file)));
    return std::min<qint64>(number, INT_MAX);
}

void PreviewWindow::updateNow() {
    m_debounce->stop();
    m_worker->cancel(); // what it was making is out of date
    if (!m_output.isEmpty() && m_output != m_shownFile)
        QFile::remove(m_output);
    m_output.clear();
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
    // Only the page shown is stamped; a file this reader cannot count is stamped whole, and
    // the tool says what it makes of it.
    const int pageCount = pageCountOf(input);
    m_onlyPage = pageCount > 0 ? firstChosenPage(settings.pages, pageCount) : -1;
    if (pageCount > 0 && m_onlyPage < 0) {
        showMessageText(
            QCoreApplication::translate("PreviewWindow", "The pages \"%1\" choose no page of %2.")
                .arg(settings.pages, name));
        return;
    }
    if (text.text.contains(QLatin1String("%Bates")))
        settings.batesStart = static_cast<int>(batesStartFor(settings));
    if (!provideTool())
        return;
    // A fresh name for every call: the page drawn last stays open until the new one shows.
    m_input = input;
    m_pages = settings.pages;
    m_output =
        QDir(m_tool.directory()).filePath(QStringLiteral("preview-%1.pdf").arg(++m_outputNumber));
    // The further stamps, in a file of a fresh name too: the tool worker may keep what it
    // read from a file it has seen.
    if (!settings.stampList.isEmpty()) {
        QString error;
        settings.stampsFile =
            writeStampListFile(settings.stampList, m_tool.directory(),
                               QStringLiteral("stamp-list-%1.stamps").arg(m_outputNumber), &error);
        if (settings.stampsFile.isEmpty()) {
            showMessageText(error);
            return;
        }
    }
    m_wholeFileArguments = toolArguments(text.text, settings, input, m_output);
    QStringList arguments = m_wholeFileArguments;
    if (m_onlyPage >= 0)
        arguments << QStringLiteral("-only-page") << QString::number(m_onlyPage + 1);
    logStep("call");
    m_worker->call(arguments);
}

void PreviewWindow::toolFinished(const RunAndWaitResult& result) {
    logStep("answer");
    if (!toolSucceeded(result) && m_onlyPage >= 0) {
        // The pages counted here may not be the tool's (a damaged file is repaired by each
        // reader its own way): the whole file, stamped as a run stamps it, says what becomes
        // of it.
        m_onlyPage = -1;
        QFile::remove(m_output);
        logStep("call");
        m_worker->call(m_wholeFileArguments);
        return;
    }
    const QString output = m_output;
    m_output.clear();
    if (toolSucceeded(result) && QFileInfo::exists(output)) {
        m_warnings = readToolMessages(result, m_input).warnings;
        if (m_onlyPage >= 0) {
            showPage(output, 0, m_onlyPage);
        } else {
            QPdfDocument document;
            const int pageCount =
                document.load(output) == QPdfDocument::Error::None ? document.pageCount() : 0;
            document.close();
            const int page = firstChosenPage(m_pages, pageCount);
            if (page < 0)
                showMessageText(QCoreApplication::translate(
                                    "PreviewWindow", "The pages \"%1\" choose no page of %2.")
                                    .arg(m_pages, fileNamePart(m_input)));
            else
                showPage(output, page, page);
        }
    } else {
        showMessageText(QCoreApplication::translate("PreviewWindow", "%1 cannot be read: %2")
                            .arg(fileNamePart(m_input), toolFailureReason(result, m_input)));
    }
    if (output != m_shownFile)
        QFile::remove(output);
}

void PreviewWindow::forgetShownFile() {
    m_document->close();
    if (!m_shownFile.isEmpty())
        QFile::remove(m_shownFile);
    m_shownFile.clear();
    m_shownResultPage = -1;
}

void PreviewWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (!m_shownFile.isEmpty() && m_shownResultPage >= 0)
        drawShownPage();
}

// The page shown, as large as the picture's area allows, never narrower than kPageWidth / 2.
void PreviewWindow::drawShownPage() {
    const QSize area = m_picture->contentsRect().size();
    QImage drawn = renderDocumentPageToFit(*m_document, m_shownResultPage, area);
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

// Shows page `resultPage` of the stamped result, which is page `sourcePage` of the file. The
// result is opened once and stays open to draw it again at another size.
void PreviewWindow::showPage(const QString& resultPath, int resultPage, int sourcePage) {
    forgetShownFile();
    if (m_document->load(resultPath) != QPdfDocument::Error::None) {
        QFile::remove(resultPath);
        showMessageText(
            QCoreApplication::translate("PreviewWindow", "The stamped page cannot be drawn."));
        return;
    }
    m_shownFile = resultPath;
    m_shownResultPage = resultPage;
    m_image = renderDocumentPageToFit(*m_document, resultPage, m_picture->contentsRect().size());
    if (m_image.isNull()) {
        showMessageText(
            QCoreApplication::translate("PreviewWindow", "The stamped page cannot be drawn."));
        return;
    }
    m_message.clear();
    m_shownPage = sourcePage;
    QStringList warningLines;
    for (const ToolWarning& warning : std::as_const(m_warnings))
        warningLines.append(QCoreApplication::translate("PreviewWindow", "Warning: ") +
                            warning.text);
    m_warningText->setText(warningLines.join(QLatin1Char('\n')));
    m_warningText->setVisible(!warningLines.isEmpty());
    m_picture->setText(QString());
    m_picture->setPixmap(QPixmap::fromImage(m_image));
    m_paintPending = true;
    logStep("drawn");
    setWindowTitle(QCoreApplication::translate("PreviewWindow", "Preview – %1, page %2")
                       .arg(fileNamePart(m_input))
                       .arg(sourcePage + 1));
    emit updated();
}
