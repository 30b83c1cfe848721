// Drives the window's preview for bench/preview-latency.sh: the real window with one PDF in
// its list and the preview beside the controls; then, ROUNDS times, a change of the custom
// text, timed from the change to the moment the new picture is painted. Prints one line per
// round ("round N: MS ms") and the median. With VELATRIX_PREVIEW_LOG set, the preview logs
// its own steps as well.
//
//   preview_driver FILE.pdf [ROUNDS]
//
// With ROUNDS 0 it changes nothing itself: once the first picture shows, it gives the custom
// text box the keyboard focus, prints the screen rectangles of that box and of the picture
// ("textbox X Y W H", "picture X Y W H") and runs until it is ended, for a measurement from
// outside the program (bench/preview-screen-probe.c types into the box and watches the
// picture on the screen).

#include "gui/filelist/FileList.h"
#include "gui/preview/PreviewWindow.h"
#include "gui/window/MainWindow.h"
#include "gui/window/MainWindowControls.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// Ends `loop` when the preview's picture is painted with another pixmap than the one before.
class PaintWatch : public QObject {
public:
    qint64 before = 0; // the cache key of the pixmap shown before the change
    bool painted = false;
    QEventLoop* loop = nullptr;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            const QPixmap shown = static_cast<QLabel*>(watched)->pixmap();
            if (!shown.isNull() && shown.cacheKey() != before) {
                painted = true;
                if (loop)
                    loop->quit();
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: preview_driver FILE.pdf [ROUNDS]\n");
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    const int rounds = argc > 2 ? std::max(0, std::atoi(argv[2])) : 20;
    QTemporaryDir program;
    MainWindow window(program.path());
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    const MainWindowControls& ui = window.controls();
    ui.stampCustomTextOption->click();
    ui.customTextBox->setPlainText(QStringLiteral("Page %Page of %EndPage"));
    ui.fileList->Add(file);
    PreviewWindow& preview = *window.previewWindow();
    auto* picture = preview.findChild<QLabel*>(QStringLiteral("PreviewPicture"));
    PaintWatch watch;
    picture->installEventFilter(&watch);
    window.menu().preview->trigger();
    if (!QTest::qWaitFor([&] { return !preview.image().isNull() || !preview.message().isEmpty(); },
                         30000) ||
        preview.image().isNull()) {
        std::fprintf(stderr, "no first picture: %s\n", qPrintable(preview.message()));
        return 1;
    }
    QTest::qWait(200);

    if (rounds == 0) {
        window.activateWindow();
        ui.customTextBox->setFocus();
        ui.customTextBox->moveCursor(QTextCursor::End);
        const auto print = [](const char* name, QWidget* widget) {
            const QPoint at = widget->mapToGlobal(QPoint(0, 0));
            std::printf("%s %d %d %d %d\n", name, at.x(), at.y(), widget->width(),
                        widget->height());
        };
        print("textbox", ui.customTextBox);
        print("picture", picture);
        std::fflush(stdout);
        return app.exec();
    }

    QList<double> times;
    for (int round = 1; round <= rounds; ++round) {
        watch.before = picture->pixmap().cacheKey();
        watch.painted = false;
        QElapsedTimer clock;
        clock.start();
        ui.customTextBox->setPlainText(
            QStringLiteral("Round %1, page %Page of %EndPage").arg(round));
        // A plain event loop, as the program's own: it wakes the moment anything happens.
        QEventLoop loop;
        watch.loop = &loop;
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        if (!watch.painted)
            loop.exec();
        watch.loop = nullptr;
        const bool shown = watch.painted;
        const double ms = clock.nsecsElapsed() / 1e6;
        if (!shown) {
            std::fprintf(stderr, "round %d: no new picture\n", round);
            return 1;
        }
        std::printf("round %d: %.1f ms\n", round, ms);
        times.append(ms);
        QTest::qWait(100); // a pause between changes, as between keystrokes of a slow typist
    }
    std::sort(times.begin(), times.end());
    std::printf("median %.1f ms (min %.1f, max %.1f) over %lld rounds\n", times[times.size() / 2],
                times.first(), times.last(), static_cast<long long>(times.size()));
    return 0;
}
