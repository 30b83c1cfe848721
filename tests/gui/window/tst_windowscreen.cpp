// The main window on screens of any size and scale: it starts inside the screen's available
// area, every control can be reached, a larger window gives its room to the file list and the
// custom text, it can be maximised, and it comes back at the size and place it was left at.
// The screen and scale come from the test's environment (QT_QPA_PLATFORM=offscreen:size=…,
// QT_SCALE_FACTOR), so the same cases run on a small screen at scale 2 and on others.
#include "ScriptedDialogs.h"
#include "core/settings/SettingsStore.h"
#include "gui/filelist/FileList.h"
#include "gui/options/MoreOptionsDialog.h"
#include "gui/window/MainWindow.h"
#include "gui/window/ProgressBar.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestWindowScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<QTemporaryDir> programFolder;
    std::unique_ptr<MainWindow> form;

    MainWindow& start() {
        form.reset();
        form = std::make_unique<MainWindow>(programFolder->path());
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            qWarning("window not exposed");
        return *form;
    }
    const MainWindowControls& ui() const { return form->controls(); }
    QRect available() const { return form->screen()->availableGeometry(); }

private slots:
    void init() {
        QFile::remove(settingsLocation());
        dialogs = std::make_unique<ScriptedDialogs>();
        programFolder = std::make_unique<QTemporaryDir>();
        QVERIFY(programFolder->isValid());
    }
    void cleanup() {
        form.reset();
        dialogs.reset();
        programFolder.reset();
    }

    // The scale the environment asks for is the one the window is drawn at.
    void screenHasTheScaleAsked() {
        start();
        const QByteArray asked = qgetenv("QT_SCALE_FACTOR");
        const double scale = asked.isEmpty() ? 1.0 : asked.toDouble();
        QCOMPARE(form->devicePixelRatio(), scale);
        // The screen is the one the environment describes, in device pixels.
        const QByteArray screen = qgetenv("VELATRIX_TEST_SCREEN");
        if (!screen.isEmpty()) {
            const QSize device = form->screen()->geometry().size() * scale;
            QCOMPARE(QStringLiteral("%1x%2").arg(device.width()).arg(device.height()),
                     QString::fromLatin1(screen));
        }
    }

    void windowStartsInsideTheAvailableArea() {
        start();
        QVERIFY2(available().contains(form->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4 outside %5x%6")
                                .arg(form->frameGeometry().x())
                                .arg(form->frameGeometry().y())
                                .arg(form->frameGeometry().width())
                                .arg(form->frameGeometry().height())
                                .arg(available().width())
                                .arg(available().height())));
        QVERIFY(form->minimumWidth() <= available().width());
        QVERIFY(form->minimumHeight() <= available().height());
        QVERIFY(!form->menu().bar->visibleRegion().isEmpty());
    }

    // More Options opens inside the screen's free area with OK and Cancel in sight; its options
    // scroll where the screen is lower than they are tall, each can be brought into sight.
    void moreOptionsFitTheScreen() {
        start();
        form->menu().moreOptions->trigger();
        MoreOptionsDialog* dialog = form->moreOptionsDialog();
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QVERIFY2(available().contains(dialog->frameGeometry().topLeft()) &&
                     dialog->height() <= available().height() &&
                     dialog->width() <= available().width(),
                 qPrintable(QStringLiteral("%1x%2 on %3x%4")
                                .arg(dialog->width())
                                .arg(dialog->height())
                                .arg(available().width())
                                .arg(available().height())));
        const auto& c = dialog->controls();
        for (QWidget* button : std::initializer_list<QWidget*>{c.okButton, c.cancelButton}) {
            const QRect shown(button->mapTo(dialog, QPoint()), button->size());
            QVERIFY2(dialog->rect().contains(shown), qPrintable(button->accessibleName()));
        }
        auto* scroller = dialog->findChild<QScrollArea*>(QStringLiteral("MoreOptionsScroller"));
        QVERIFY(scroller);
        for (QWidget* control : std::initializer_list<QWidget*>{
                 c.pagesChoice, c.imageFile, c.stampList, c.addStamp, c.resultName}) {
            scroller->ensureWidgetVisible(control, 0, 0);
            QTRY_VERIFY2(!control->visibleRegion().isEmpty(), qPrintable(control->objectName()));
        }
        QTest::mouseClick(c.cancelButton, Qt::LeftButton);
    }

    // A window smaller than its controls scrolls them: each can be brought into sight.
    void everyControlCanBeReached() {
        start();
        auto* scroller = form->findChild<QScrollArea*>(QStringLiteral("ClientScroller"));
        QVERIFY(scroller);
        for (QWidget* control : std::initializer_list<QWidget*>{
                 ui().addFilesButton, ui().sampleFilesButton, ui().fontSizeBox, ui().startButton,
                 ui().progressBar, ui().helpButton}) {
            scroller->ensureWidgetVisible(control, 0, 0);
            QTRY_VERIFY2(!control->visibleRegion().isEmpty(), qPrintable(control->objectName()));
            const QRect shown(control->mapTo(form.get(), QPoint()), control->size());
            QVERIFY2(form->rect().intersects(shown), qPrintable(control->objectName()));
        }
    }

    void extraRoomGoesToTheListAndTheCustomText() {
        start();
        form->resize(1064, 600);
        QTRY_COMPARE(form->height(), 600);
        QApplication::processEvents();
        const QSize list = ui().fileList->size();
        const QSize text = ui().customTextBox->size();
        const QSize start = ui().startButton->size();
        form->resize(1364, 800);
        QTRY_COMPARE(form->size(), QSize(1364, 800));
        QApplication::processEvents();
        QCOMPARE(ui().fileList->height(), list.height() + 200);
        QCOMPARE(ui().customTextBox->height(), text.height() + 200);
        QVERIFY(ui().fileList->width() >= list.width() + 140);
        // The path column grows with the list.
        QTRY_COMPARE(ui().fileList->columnWidth(0), ui().fileList->viewport()->width());
        QVERIFY(ui().customTextBox->width() >= text.width() + 140);
        QCOMPARE(ui().startButton->height(), start.height()); // buttons keep their height
    }

    // However little room the screen leaves the window, no button cuts its caption: the
    // controls scroll instead.
    void buttonCaptionsAreWhole() {
        start();
        QApplication::processEvents();
        for (QPushButton* button : form->findChildren<QPushButton*>()) {
            if (!button->isVisible() || button->text().isEmpty())
                continue;
            const int needed = button->fontMetrics().horizontalAdvance(button->text());
            QVERIFY2(button->contentsRect().width() >= needed,
                     qPrintable(QStringLiteral("%1: %2 < %3")
                                    .arg(button->text())
                                    .arg(button->contentsRect().width())
                                    .arg(needed)));
        }
    }

    void maximiseFillsTheAvailableArea() {
        start();
        form->showMaximized();
        QTRY_VERIFY(form->isMaximized());
        // Within a pixel: fractional scales round the edges.
        QTRY_VERIFY(std::abs(form->frameGeometry().width() - available().width()) <= 1);
        QTRY_VERIFY(std::abs(form->frameGeometry().height() - available().height()) <= 1);
    }

    void geometryIsRememberedAcrossStarts() {
        start();
        const QRect wanted(available().topLeft() + QPoint(10, 20),
                           QSize(available().width() * 3 / 4, available().height() * 3 / 4));
        form->setGeometry(wanted);
        QTRY_COMPARE(form->geometry(), wanted);
        QVERIFY(form->close());
        QVERIFY(!readSetting(QStringLiteral("Window Geometry")).isEmpty());
        start();
        QCOMPARE(form->size(), wanted.size());
        // Within the pixel or two that a window system's frame rounding may move it.
        QVERIFY((form->pos() - wanted.topLeft()).manhattanLength() <= 4);
    }

    // A remembered size larger than the screen (another monitor, another scale) still starts
    // inside the available area.
    void rememberedGeometryLargerThanTheScreenIsBroughtBack() {
        start();
        form->setGeometry(QRect(-3000, -3000, 6000, 5000));
        QVERIFY(form->close());
        start();
        QVERIFY2(available().contains(form->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(form->frameGeometry().x())
                                .arg(form->frameGeometry().y())
                                .arg(form->frameGeometry().width())
                                .arg(form->frameGeometry().height())));
    }
};

QTEST_MAIN(TestWindowScreen)
#include "tst_windowscreen.moc"
