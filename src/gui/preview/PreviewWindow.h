#pragma once

#include "core/stamping/StampSettings.h"
#include "core/stamping/ToolProvisioning.h"

#include "core/stamping/RunOutcome.h"
#include <QDialog>

#include <QImage>

#include <functional>

class QLabel;
class QProcess;
class QTimer;

// The first page a pages text chooses in a file of `pageCount` pages, counted from 0; -1 when
// it chooses none of them (an even page of a one-page file, "5-" of a four-page file).
int firstChosenPage(const QString& pages, int pageCount);

// Page `page` (from 0) of the PDF file at `path`, drawn `width` pixels wide with the page's
// proportions; a null image when the file or the page cannot be read.
QImage renderPdfPage(const QString& path, int page, int width);
// The same page drawn as large as fits into `area` with the page's proportions.
QImage renderPdfPageToFit(const QString& path, int page, const QSize& area);

// Stamp › Preview: a panel beside the main window's controls (or a window of its own, once
// detached) that shows the chosen file's first chosen
// page with the stamp exactly as a run makes it. It runs the real stamping tool, with the
// arguments of a run, on that file into its own private folder (the one a run's tool lives
// in) and draws the result's page; it never writes beside the source or into the output
// folder. Every change it is told of (scheduleUpdate) makes a new picture 150 ms after the
// last change; a file that cannot be stamped shows the reason in plain words instead. The page
// is drawn as large as the preview's area allows, and drawn anew when the area changes.
class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 150;
    static constexpr int kPageWidth = 420; // the least width the page is drawn at

    // `chosenFile` gives the file to show (empty: none); `settings` the stamp options.
    PreviewWindow(std::function<QString()> chosenFile, const StampSettingsProvider& settings,
                  QWidget* parent = nullptr);
    ~PreviewWindow() override;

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

private:
    void toolFinished();
    void showMessageText(const QString& text);
    void showPage(const QString& resultPath, int page);
    bool provideTool();
    void drawShownPage();
    void forgetShownFile();

    std::function<QString()> m_chosenFile;
    const StampSettingsProvider& m_settings;
    QTimer* m_debounce = nullptr;
    QLabel* m_picture = nullptr;
    QProcess* m_process = nullptr;
    ProvisionedTool m_tool;
    bool m_pending = false; // a change came while the tool was running
    QString m_input;        // of the call running now
    QString m_output;
    QString m_pages;
    int m_outputNumber = 0;
    QImage m_image;
    QString m_message;
    QList<ToolWarning> m_warnings;
    QLabel* m_warningText = nullptr;
    int m_shownPage = -1;
    QString m_shownFile; // the stamped result drawn now, kept to redraw it at another size
};
