#include "gui/window/StartUp.h"

#include "core/settings/SettingsKeys.h"
#include "core/stamping/StampChoices.h"
#include "core/ui/ApplicationInfo.h"
#include "core/ui/ErrorReport.h"
#include "gui/actions/ColorSwatch.h"
#include "gui/filelist/FileList.h"
#include "gui/filelist/PathDelegate.h"
#include "gui/window/ControlLayout.h"
#include "gui/window/OptionReactions.h"
#include "gui/window/PointerRule.h"
#include "gui/window/Skin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QWidget>

#include <optional>
#include <vector>

// The icon lives in a library's resources, which a static link registers only on request.
static void registerResources() {
    Q_INIT_RESOURCE(velatrix);
}

namespace StartUp {
namespace {

using settings::Key;

// How a control gets its value at start-up.
enum class Conversion {
    SizeText,        // the size box shows the stored text; its list opens at that size
    ListIndex,       // a pick-only list selects the stored index, checked against the list
    ItemText,        // a pick-only list selects the entry with the stored text, any letter case
    Colour,          // the swatch takes the stored colour value
    Text,            // a line edit shows the stored text
    SaveMode,        // 1 selects "save to this folder", any other number the original's folder
    OptionFlag,      // an option button is selected or cleared
    CheckState,      // a check box from 0 or 1
    TodaysDate,      // a date picker shows today; nothing is stored
    CurrentTime,     // a time box shows the time now (its reaction stores it)
    StoredDate,      // a date picker shows the stored date; none stored: today
    StoredTime,      // a time box shows the stored time; none stored: the time now
    FollowsSaveMode, // the output folder frame is usable only while "save to this folder" is on
};

// One step of the restore. Steps that choose between two controls or two states read at
// `line` and act at `whenTrueLine` or `whenFalseLine`; a step whose read may fail with a
// remedy runs the remedy at `errorLine`.
struct RestoreStep {
    int line;
    // None: the value comes from other controls. The start shows the clock's date and time;
    // choosing a preset restores their stored values (restoreChoices).
    std::optional<Key> key;
    QWidget* control;
    Conversion conversion;
    int errorLine = 0;                 // 0: no remedy
    int whenTrueLine = 0;              // SaveMode, FollowsSaveMode
    int whenFalseLine = 0;             // SaveMode, FollowsSaveMode
    int fillLine = 0;                  // a list filled before it is restored; 0: none
    QStringList items = QStringList{}; // the list's entries
};

// Fills a list before its value is restored. A pick-only list shows each value in the user's
// language and holds the value itself behind it (chosenValue). It takes one item per step, from
// `firstLine` on in steps of two. Filling is not a change of selection: the list shows no
// selection afterwards, as a freshly filled list does, so the value restored next is a change
// and raises the list's reaction. An editable list (the size box) is filled in one step and
// keeps the text it shows.
void fillList(const ui::GuardedProcedure& proc, int firstLine, QComboBox* combo,
              const QStringList& items) {
    const QSignalBlocker quiet(combo);
    if (combo->isEditable()) {
        const QString shown = combo->currentText();
        proc.step(firstLine, [&] { combo->addItems(items); });
        combo->setEditText(shown);
        return;
    }
    int line = firstLine;
    for (const QString& item : items) {
        proc.step(line, [&] { combo->addItem(StampChoices::shownText(item), item); });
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
        throw ui::StepError(QCoreApplication::translate(
                                "StartUp", "The stored value \"%1\" of the setting \"%2\" is "
                                           "not an entry of the list (0 to %3).")
                                .arg(text, name)
                                .arg(combo->count() - 1));
    }
    combo->setCurrentIndex(index);
}

// The stored value of a pick-only list, found in the list without regard to letter case.
void restoreItemText(QComboBox* combo, Key key) {
    const QString text = settings::read(key);
    const int index = combo->findData(text, Qt::UserRole, Qt::MatchFixedString); // ignores case
    if (index < 0) {
        throw ui::StepError(QCoreApplication::translate(
                                "StartUp", "The stored value \"%1\" of the setting \"%2\" is "
                                           "not an entry of the list.")
                                .arg(text, settings::storedName(key)));
    }
    combo->setCurrentIndex(index);
}

// The stored size is shown as typed; the list opens at that size when it holds it.
void restoreSizeText(QComboBox* combo, Key key) {
    const QString size = settings::read(key);
    combo->setEditText(size);
    const QSignalBlocker quiet(combo);
    const int item = combo->findText(size);
    if (item >= 0)
        combo->setCurrentIndex(item);
}

void restoreCheckState(QCheckBox* box, Key key) {
    const int state = settings::readWholeNumber(key);
    if (state != 0 && state != 1) {
        throw ui::StepError(
            QCoreApplication::translate(
                "StartUp", "The stored value \"%1\" of the setting \"%2\" is not 0 or 1.")
                .arg(settings::read(key), settings::storedName(key)));
    }
    box->setChecked(state == 1);
}

QString currentTime() {
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
}

// The colour of the swatch. When the stored colour cannot be read, the swatch keeps its
// colour, and storing it (at the row's error line) makes the stored colour usable again, so
// that runs are not refused for a colour the window does not show.
void restoreColour(const ui::GuardedProcedure& proc, const RestoreStep& step) {
    auto* swatch = static_cast<ColorSwatch*>(step.control);
    const bool read =
        proc.step(step.line, [&] { swatch->setColorValue(settings::readColourValue(*step.key)); });
    if (!read) {
        proc.step(step.errorLine,
                  [&] { settings::write(*step.key, QString::number(swatch->colorValue())); });
    }
}

// Reads a yes-or-no at the step's line, then acts at its when-true or when-false line. A
// failed read does neither.
template <typename Read, typename Act>
void chooseByValue(const ui::GuardedProcedure& proc, const RestoreStep& step, Read read, Act act) {
    bool value = false;
    if (!proc.step(step.line, [&] { value = read(); }))
        return;
    proc.step(value ? step.whenTrueLine : step.whenFalseLine, [&] { act(value); });
}

void runStep(const ui::GuardedProcedure& proc, const MainWindowControls& ui,
             const RestoreStep& step) {
    if (step.fillLine != 0)
        fillList(proc, step.fillLine, static_cast<QComboBox*>(step.control), step.items);
    auto* list = qobject_cast<QComboBox*>(step.control);
    switch (step.conversion) {
    case Conversion::SizeText:
        proc.step(step.line, [&] { restoreSizeText(list, *step.key); });
        return;
    case Conversion::ListIndex:
        proc.step(step.line, [&] { restoreIndex(list, *step.key); });
        return;
    case Conversion::ItemText:
        proc.step(step.line, [&] { restoreItemText(list, *step.key); });
        return;
    case Conversion::Colour:
        restoreColour(proc, step);
        return;
    case Conversion::Text:
        proc.step(step.line, [&] {
            static_cast<QLineEdit*>(step.control)->setText(settings::read(*step.key));
        });
        return;
    case Conversion::SaveMode:
        chooseByValue(
            proc, step, [&] { return settings::readNumber(*step.key) == 1; },
            [&](bool toFolder) {
                setOptionFlag(toFolder ? ui.saveToFolderOption : ui.saveBesideOriginalOption, true);
            });
        return;
    case Conversion::OptionFlag:
        proc.step(step.line, [&] {
            setOptionFlag(static_cast<QRadioButton*>(step.control), settings::readFlag(*step.key));
        });
        return;
    case Conversion::CheckState:
        proc.step(step.line,
                  [&] { restoreCheckState(static_cast<QCheckBox*>(step.control), *step.key); });
        return;
    case Conversion::TodaysDate:
        proc.step(step.line,
                  [&] { static_cast<QDateEdit*>(step.control)->setDate(QDate::currentDate()); });
        return;
    case Conversion::CurrentTime:
        proc.step(step.line,
                  [&] { static_cast<QLineEdit*>(step.control)->setText(currentTime()); });
        return;
    case Conversion::StoredDate:
        proc.step(step.line, [&] {
            const QDate stored = QDate::fromString(settings::read(*step.key), Qt::ISODate);
            static_cast<QDateEdit*>(step.control)
                ->setDate(stored.isValid() ? stored : QDate::currentDate());
        });
        return;
    case Conversion::StoredTime:
        proc.step(step.line, [&] {
            const QString stored = settings::read(*step.key);
            static_cast<QLineEdit*>(step.control)
                ->setText(stored.trimmed().isEmpty() ? currentTime() : stored);
        });
        return;
    case Conversion::FollowsSaveMode:
        chooseByValue(
            proc, step, [&] { return ui.saveToFolderOption->isChecked(); },
            [&](bool toFolder) { step.control->setEnabled(toFolder); });
        return;
    }
}

// The restore of the stored choices and of today's date and time, in start-up order.
std::vector<RestoreStep> restoreSteps(const MainWindowControls& ui) {
    using C = Conversion;
    return {
        {142, Key::FontSize, ui.fontSizeBox, C::SizeText, 0, 0, 0, 136, StampChoices::fontSizes()},
        {166, Key::PositionIndex, ui.positionBox, C::ListIndex, 0, 0, 0, 144,
         StampChoices::positions()},
        {168, Key::ColorValue, ui.colorSwatch, C::Colour, 168},
        {170, Key::OutputFolder, ui.outputFolderBox, C::Text},
        {172, Key::SaveMode, ui.saveOptionFrame, C::SaveMode, 0, 174, 176},
        {178, Key::StampDateChosen, ui.stampDateOption, C::OptionFlag},
        {180, Key::StampTimeChosen, ui.stampTimeOption, C::OptionFlag},
        {182, Key::StampDateTimeChosen, ui.stampDateTimeOption, C::OptionFlag},
        {184, Key::StampCustomTextChosen, ui.stampCustomTextOption, C::OptionFlag},
        {186, Key::StampFilePropertyChosen, ui.stampFilePropertyOption, C::OptionFlag},
        {188, Key::ShowMilliseconds, ui.showMillisecondsBox, C::CheckState},
        {190, Key::StampDate, ui.stampDatePicker, C::TodaysDate},
        {192, Key::DateTimeDate, ui.dateTimeDatePicker, C::TodaysDate},
        {194, Key::StampTime, ui.stampTimeBox, C::CurrentTime},
        {196, Key::DateTimeTime, ui.dateTimeTimeBox, C::CurrentTime},
        {204, Key::FileDateIndex, ui.fileDateBox, C::ListIndex, 0, 0, 0, 198,
         StampChoices::fileDates()},
        {214, Key::FileDateLayout, ui.fileDateLayoutBox, C::ItemText, 0, 0, 0, 206,
         StampChoices::fileDateLayouts()},
        {216, Key::SaveToFolderChosen, ui.saveToFolderOption, C::OptionFlag},
        {218, Key::SaveBesideOriginalChosen, ui.saveBesideOriginalOption, C::OptionFlag},
        {220, std::nullopt, ui.outputFolderFrame, C::FollowsSaveMode, 0, 222, 224},
        {254, Key::FontIndex, ui.fontBox, C::ListIndex, 0, 0, 0, 226, StampChoices::fonts()},
    };
}

// The same step when a preset is chosen: its dates and times are shown where the start shows
// the clock's.
RestoreStep withStoredDateAndTime(RestoreStep step) {
    if (step.conversion == Conversion::TodaysDate)
        step.conversion = Conversion::StoredDate;
    else if (step.conversion == Conversion::CurrentTime)
        step.conversion = Conversion::StoredTime;
    return step;
}

} // namespace

QIcon programIcon() {
    registerResources();
    return QIcon(QStringLiteral(":/velatrix/velatrix.png"));
}

QString chosenValue(const QComboBox* list) {
    return list->currentData().toString();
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

// The numbered steps of the window's start outside the restore table, as the error report names
// them.
namespace LoadStep {
constexpr int Skin = 100, Title = 102, FindHandPointer = 104, LoadHandPointer = 106,
              SampleFiles = 110, SampleFilesAgain = 130, ListHeader = 132, ListColumn = 134,
              ShowChoices = 256;
}

void restoreChoices(const MainWindowControls& ui) {
    const auto proc = ui::GuardedProcedure::ofMainWindow(QStringLiteral("PresetBox_Click"));
    for (const RestoreStep& step : restoreSteps(ui))
        runStep(proc, ui, withStoredDateAndTime(step));
    proc.step(LoadStep::ShowChoices, [&] {
        ui.customTextBox->setPlainText(settings::read(Key::CustomText));
        if (const auto kind = OptionReactions::selectedStampKind(ui))
            OptionReactions::applyStampKindEnabling(ui, *kind);
    });
}

void prepareWindow(const MainWindowControls& ui, const Context& context) {
    const auto proc = ui::GuardedProcedure::ofMainWindow(QStringLiteral("Form_Load"));
    QWidget* window = context.window;

    proc.step(LoadStep::Skin, [&] { Skin::applySkin(window, context.programFolder); });
    proc.step(LoadStep::Title, [&] {
        window->setWindowTitle(ui::productName());
        window->setWindowIcon(programIcon());
        ui::setApplicationTitle();
    });

    const QString handPath = QDir(context.programFolder).filePath(QStringLiteral("HAND-M.CUR"));
    bool handExists = false;
    proc.step(LoadStep::FindHandPointer, [&] { handExists = QFileInfo(handPath).isFile(); });
    if (handExists)
        proc.step(LoadStep::LoadHandPointer,
                  [&] { context.setCustomPointer(loadCursorFile(handPath)); });

    // The sample-files step runs at most twice: it records the samples only while none are
    // recorded, so the second time matters only when the first left the record empty.
    for (int line : {LoadStep::SampleFiles, LoadStep::SampleFilesAgain}) {
        proc.step(line, [&] {
            if (context.sampleFilesStep)
                context.sampleFilesStep();
        });
    }

    proc.step(LoadStep::ListHeader, [&] {
        ui.fileList->setHeaderLabels({QCoreApplication::translate("FileList", " PDF File(s)")});
    });
    proc.step(LoadStep::ListColumn, [&] { showPathsInListWidth(ui.fileList); });

    for (const RestoreStep& step : restoreSteps(ui))
        runStep(proc, ui, step);

    // The enabling of the stamp kinds holds for the selected kind from the start, also when the
    // restore selected the button the design already selects (which raises no reaction). A
    // list whose stored value could not be restored shows its first entry rather than none,
    // so that a stamp never goes out without a position, font, file date or layout. The entry
    // shown is stored (by the list's own reaction), so the bad value is reported once only.
    proc.step(LoadStep::ShowChoices, [&] {
        if (const auto kind = OptionReactions::selectedStampKind(ui))
            OptionReactions::applyStampKindEnabling(ui, *kind);
        for (QComboBox* list : {ui.positionBox, ui.fontBox, ui.fileDateBox, ui.fileDateLayoutBox}) {
            if (list->currentIndex() < 0 && list->count() > 0)
                list->setCurrentIndex(0);
        }
    });
}

} // namespace StartUp
