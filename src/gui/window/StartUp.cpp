#include "gui/window/StartUp.h"

#include "core/settings/SettingsKeys.h"
#include "core/ui/ApplicationInfo.h"
#include "core/ui/ErrorReport.h"
#include "gui/actions/ColorSwatch.h"
#include "gui/filelist/FileList.h"
#include "gui/window/ControlLayout.h"
#include "gui/window/FixedLists.h"
#include "gui/window/OptionReactions.h"
#include "gui/window/PointerRule.h"
#include "gui/window/Skin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QWidget>

// The icon lives in a library's resources, which a static link registers only on request.
static void registerResources() {
    Q_INIT_RESOURCE(velatrix);
}

namespace StartUp {
namespace {

using settings::Key;

// Fills a list one item per step, from `firstLine` on in steps of two. Filling is not a
// change of selection: the list shows no selection afterwards, as a freshly filled list does,
// so the value restored next is a change and raises the list's reaction.
void fillList(const platform::GuardedProcedure& proc, int firstLine, QComboBox* combo,
              const QStringList& items) {
    const QSignalBlocker quiet(combo);
    int line = firstLine;
    for (const QString& item : items) {
        proc.step(line, [&] { combo->addItem(item); });
        line += 2;
    }
    combo->setCurrentIndex(-1);
}

// The stored index of a pick-only list, checked against the list.
void restoreIndex(QComboBox* combo, Key key) {
    const QString name = settings::storedName(key);
    const QString text = settings::read(key);
    const int index = settings::readWholeNumber(key);
    if (index < 0 || index >= combo->count()) {
        throw platform::StepError(
            QStringLiteral("The stored value \"%1\" of the setting \"%2\" is not an entry of the "
                           "list (0 to %3).")
                .arg(text, name)
                .arg(combo->count() - 1));
    }
    combo->setCurrentIndex(index);
}

QString currentTime() {
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

QIcon programIcon() {
    registerResources();
    return QIcon(QStringLiteral(":/velatrix/velatrix.png"));
}

void setOptionFlag(QRadioButton* button, bool selected) {
    if (selected) {
        button->setChecked(true);
        return;
    }
    if (!button->isChecked())
        return;
    // An exclusive button refuses to be cleared on its own; clear it outside the group rule.
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(true);
}

void prepareWindow(const MainWindowControls& ui, const Context& context) {
    const auto proc = platform::GuardedProcedure::ofMainWindow(QStringLiteral("Form_Load"));
    QWidget* window = context.window;

    proc.step(100, [&] { Skin::applySkin(window, context.programFolder); });
    proc.step(102, [&] {
        window->setWindowTitle(platform::productName());
        window->setWindowIcon(programIcon());
        platform::setApplicationTitle();
    });

    const QString handPath = QDir(context.programFolder).filePath(QStringLiteral("HAND-M.CUR"));
    bool handExists = false;
    proc.step(104, [&] { handExists = QFileInfo(handPath).isFile(); });
    if (handExists)
        proc.step(106, [&] { context.setCustomPointer(loadCursorFile(handPath)); });

    // The sample-files step runs at most twice: it records the samples only while none are
    // recorded, so the second time matters only when the first left the record empty.
    for (int line : {110, 130}) {
        proc.step(line, [&] {
            if (context.sampleFilesStep)
                context.sampleFilesStep();
        });
    }

    proc.step(132, [&] { ui.fileList->setHeaderLabels({QStringLiteral(" PDF File(s)")}); });
    proc.step(134, [&] {
        // The column keeps its own width rather than stretching over the list: the user drags
        // its edge to the right to reveal long names.
        ui.fileList->header()->setStretchLastSection(false);
        ui.fileList->setColumnWidth(0, ControlLayout::pixels(7000));
    });

    {
        // The size box keeps the text it shows while its list is filled.
        const QSignalBlocker quiet(ui.fontSizeBox);
        const QString shown = ui.fontSizeBox->currentText();
        proc.step(136, [&] { ui.fontSizeBox->addItems(FixedLists::fontSizes()); });
        ui.fontSizeBox->setEditText(shown);
    }
    proc.step(142, [&] {
        const QString size = settings::read(Key::FontSize);
        ui.fontSizeBox->setEditText(size);
        const QSignalBlocker quiet(ui.fontSizeBox);
        const int item = ui.fontSizeBox->findText(size);
        if (item >= 0)
            ui.fontSizeBox->setCurrentIndex(item); // the list opens at the size shown
    });

    fillList(proc, 144, ui.positionBox, FixedLists::positions());
    proc.step(166, [&] { restoreIndex(ui.positionBox, Key::PositionIndex); });
    const bool colourRead = proc.step(
        168, [&] { ui.colorSwatch->setColorValue(settings::readColourValue(Key::ColorValue)); });
    if (!colourRead) {
        // The swatch keeps its colour; storing it makes the stored colour usable again, so
        // that runs are not refused for a colour the window does not show.
        proc.step(168, [&] {
            settings::write(Key::ColorValue, QString::number(ui.colorSwatch->colorValue()));
        });
    }
    proc.step(170, [&] { ui.outputFolderBox->setText(settings::read(Key::OutputFolder)); });

    bool firstSaveMode = true;
    const bool backgroundRead =
        proc.step(172, [&] { firstSaveMode = settings::readNumber(Key::SaveMode) == 1; });
    if (backgroundRead) {
        if (firstSaveMode)
            proc.step(174, [&] { setOptionFlag(ui.saveToFolderOption, true); });
        else
            proc.step(176, [&] { setOptionFlag(ui.saveBesideOriginalOption, true); });
    }

    // The stamp kinds: step line, stored choice, option button.
    const struct {
        int line;
        Key key;
        QRadioButton* button;
    } kindFlags[] = {{178, Key::StampDateChosen, ui.stampDateOption},
                     {180, Key::StampTimeChosen, ui.stampTimeOption},
                     {182, Key::StampDateTimeChosen, ui.stampDateTimeOption},
                     {184, Key::StampCustomTextChosen, ui.stampCustomTextOption},
                     {186, Key::StampFilePropertyChosen, ui.stampFilePropertyOption}};
    for (const auto& flag : kindFlags) {
        proc.step(flag.line, [&] { setOptionFlag(flag.button, settings::readFlag(flag.key)); });
    }

    proc.step(188, [&] {
        const int state = settings::readWholeNumber(Key::ShowMilliseconds);
        if (state != 0 && state != 1) {
            throw platform::StepError(
                QStringLiteral("The stored value \"%1\" of the setting \"%2\" is not 0 or 1.")
                    .arg(settings::read(Key::ShowMilliseconds),
                         settings::storedName(Key::ShowMilliseconds)));
        }
        ui.showMillisecondsBox->setChecked(state == 1);
    });

    proc.step(190, [&] { ui.stampDatePicker->setDate(QDate::currentDate()); });
    proc.step(192, [&] { ui.dateTimeDatePicker->setDate(QDate::currentDate()); });
    proc.step(194, [&] { ui.stampTimeBox->setText(currentTime()); });
    proc.step(196, [&] { ui.dateTimeTimeBox->setText(currentTime()); });

    fillList(proc, 198, ui.fileDateBox, FixedLists::fileDates());
    proc.step(204, [&] { restoreIndex(ui.fileDateBox, Key::FileDateIndex); });

    fillList(proc, 206, ui.fileDateLayoutBox, FixedLists::fileDateLayouts());
    proc.step(214, [&] {
        const QString text = settings::read(Key::FileDateLayout);
        const int index =
            ui.fileDateLayoutBox->findText(text, Qt::MatchFixedString); // ignores case
        if (index < 0) {
            throw platform::StepError(
                QStringLiteral("The stored value \"%1\" of the setting \"%2\" is not an entry "
                               "of the list.")
                    .arg(text, settings::storedName(Key::FileDateLayout)));
        }
        ui.fileDateLayoutBox->setCurrentIndex(index);
    });

    proc.step(216, [&] {
        setOptionFlag(ui.saveToFolderOption, settings::readFlag(Key::SaveToFolderChosen));
    });
    proc.step(218, [&] {
        setOptionFlag(ui.saveBesideOriginalOption,
                      settings::readFlag(Key::SaveBesideOriginalChosen));
    });

    bool toFolder = true;
    proc.step(220, [&] { toFolder = ui.saveToFolderOption->isChecked(); });
    if (toFolder)
        proc.step(222, [&] { ui.outputFolderFrame->setEnabled(true); });
    else
        proc.step(224, [&] { ui.outputFolderFrame->setEnabled(false); });

    fillList(proc, 226, ui.fontBox, FixedLists::fonts());
    proc.step(254, [&] { restoreIndex(ui.fontBox, Key::FontIndex); });

    // The enabling of the stamp kinds holds for the selected kind from the start, also when the
    // restore selected the button the design already selects (which raises no reaction). A
    // list whose stored value could not be restored shows its first entry rather than none,
    // so that a stamp never goes out without a position, font, file date or layout. The entry
    // shown is stored (by the list's own reaction), so the bad value is reported once only.
    proc.step(256, [&] {
        if (const auto kind = OptionReactions::selectedStampKind(ui))
            OptionReactions::applyStampKindEnabling(ui, *kind);
        for (QComboBox* list : {ui.positionBox, ui.fontBox, ui.fileDateBox, ui.fileDateLayoutBox}) {
            if (list->currentIndex() < 0 && list->count() > 0)
                list->setCurrentIndex(0);
        }
    });
}

} // namespace StartUp
