#pragma once

#include "core/stamping/StampSettings.h"
#include "core/stamping/ToolProvisioning.h"

#include "core/stamping/RunAndWait.h"
#include "core/stamping/RunOutcome.h"
#include <QDialog>

#include <QDateTime>
#include <QHash>
#include <QImage>

#include <functional>

class LiveToolWorker;
class QLabel;
class QPdfDocument;
class QTimer;

// The first page a pages text chooses in a file of `pageCount` pages, counted from 0; -1 when
// it chooses none of them (an even page of a one-page file, "5-" of a four-page file).
int firstChosenPage(const QString& pages, int pageCount);

// How many of a file's `pageCount` pages a pages text chooses, as the tool counts them.
int chosenPageCount(const QString& pages, int pageCount);

// Page `page` (from 0) of the PDF file at `path`, drawn `width` pixels wide with the page's
// proportions; a null image when the file or the page cannot be read.
QImage renderPdfPage(const QString& path, int page, int width);
// The same page drawn as large as fits into `area` with the page's proportions.
QImage renderPdfPageToFit(const QString& path, int page, const QSize& area);

// Stamp › Preview: a panel beside the main window's controls (or a window of its own, once
// detached) that shows the chosen file's first chosen page with the stamp exactly as a run
// makes it. It has the real stamping tool, with the arguments of a run, stamp that one page
// (-only-page: the page's codes, and the Bates number the run would give it after the chosen
// pages of the files before it in the list, as in the whole run) into its own private folder
// (the one a run's tool lives in), and draws the result; it never writes beside the source or
// into the output folder. The tool is a long-lived worker; a change cancels the call under way
// and makes a new picture kDebounceMs after the last change. A file that cannot be stamped
// shows the reason in plain words instead. The page is drawn as large as the preview's area
// allows, and drawn anew when the area changes.
//
// With VELATRIX_PREVIEW_LOG naming a file, the preview appends a line to it for each step of
// a picture ("TIME change", "call", "answer", "drawn", "painted"; TIME in milliseconds since
// the epoch, with fractions), to measure the time from a change to the picture on screen.
class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 30;
    static constexpr int kPageWidth = 420; // the least width the page is drawn at

    // `chosenFile` gives the file to show (empty: none); `settings` the stamp options.
    PreviewWindow(std::function<QString()> chosenFile, const StampSettingsProvider& settings,
                  QWidget* parent = nullptr);
    ~PreviewWindow() override;

    // The files a run stamps before the chosen one (their chosen pages take the Bates numbers
    // before the chosen file's); none when not set.
    void setEarlierFiles(std::function<QStringList()> earlierFiles);

    // The last picture drawn (null while a message shows) and the message shown (empty while
    // a picture shows).
    QImage image() const { return m_image; }
    QString message() const { return m_message; }
    // What the tool warned about for the page shown, in the words a run's summary uses.
    QList<ToolWarning> warnings() const { return m_warnings; }
    // The page shown, counted from 0; -1 with a message.
    int shownPage() const { return m_shownPage; }

public slots:
    // Something the preview depends on changed: a new picture follows after the pause, when the
    // window is shown.
    void scheduleUpdate();
    // Makes the picture now.
    void updateNow();

signals:
    // A new picture or message is shown.
    void updated();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void toolFinished(const RunAndWaitResult& result);
    void showMessageText(const QString& text);
    void showPage(const QString& resultPath, int resultPage, int sourcePage);
    bool provideTool();
    void drawShownPage();
    void forgetShownFile();
    int pageCountOf(const QString& path);
    qint64 batesStartFor(const StampSettings& settings);

    std::function<QString()> m_chosenFile;
    std::function<QStringList()> m_earlierFiles;
    const StampSettingsProvider& m_settings;
    QTimer* m_debounce = nullptr;
    QLabel* m_picture = nullptr;
    LiveToolWorker* m_worker = nullptr;
    ProvisionedTool m_tool;
    QString m_input; // of the call under way
    QString m_output;
    QString m_pages;
    int m_onlyPage = -1;              // the page the call stamps alone, from 0; -1: the whole file
    QStringList m_wholeFileArguments; // the call for the whole file, as a run makes it
    int m_outputNumber = 0;
    QPdfDocument* m_document = nullptr; // the stamped result drawn now, open while shown
    bool m_paintPending = false;        // a new picture is set and not yet painted
    // Page counts of files, read once while the file stays the same.
    struct PageCount {
        QDateTime modified;
        qint64 size = -1;
        int count = -1;
    };
    QHash<QString, PageCount> m_pageCounts;
    QImage m_image;
    QString m_message;
    QList<ToolWarning> m_warnings;
    QLabel* m_warningText = nullptr;
    int m_shownPage = -1;
    int m_shownResultPage = -1; // the page shown, in the stamped result
    QString m_shownFile;        // the stamped result drawn now, kept to redraw it at another size
};
