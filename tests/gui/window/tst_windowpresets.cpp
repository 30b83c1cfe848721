// Presets in the real window: the list in the menu bar's corner and the Presets menu. Saving
// keeps the window's choices, choosing fills the controls again, the window opens with the
// preset chosen last, and Export… then Import… gives back the same choices, all through the
// real settings file in the test's own folder and the scripted dialogs.

#include "RunFixtures.h"
#include "ScriptedDialogs.h"

#include "app/PresetFile.h"
#include "core/settings/Presets.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"
#include "core/stamping/ToolArguments.h"
#include "gui/actions/ColorSwatch.h"
#include "gui/options/MoreOptionsDialog.h"
#include "gui/window/MainWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// What the controls show of the choices a preset holds.
struct Shown {
    QString kind; // the objectName of the chosen stamp kind's button
    QString text;
    // currentIndex() gives -1 only when a box has no current item, so these defaults last only
    // when no item is chosen.
    int position = -1;
    int font = -1;
    // The font size is kept as the box's edit text, so an entry such as "17.5" compares exactly.
    QString size;
    bool besideSource = false;
    QString folder;
    // The defaulted operator compares all seven fields. Tests use it to prove two Shown values
    // differ before comparing them through describe().
    bool operator==(const Shown&) const = default;
};

// The two-argument arg() fills %1 and %2 in one pass, so a kind or text that itself contains "%3"
// is not substituted again. Every field of both sides is printed when a QCOMPARE fails.
QString describe(const Shown& s) {
    return QStringLiteral("%1 | %2 | %3 | %4 | %5 | %6 | %7")
        .arg(s.kind, s.text)
        .arg(s.position)
        .arg(s.font)
        .arg(s.size)
        .arg(s.besideSource)
        .arg(s.folder);
}

// One value for every choice the window and More Options show: two of these that differ in
// every choice let a test see each control come back.
struct EveryChoice {
    // The kind is a function, not a button, because the buttons belong to a window that start()
    // builds later; setEveryChoice calls it on the current controls.
    QRadioButton* (*kind)(const MainWindowControls&);
    QString text;
    // date fills the stamp date picker and dateTimeDate fills the date-and-time picker.
    QDate date, dateTimeDate;
    // Times are typed as text into line edits, e.g. "07:08:09".
    QString time, dateTimeTime;
    bool milliseconds;
    // fileDate, fileDateLayout, position and font are combo box indexes.
    int fileDate, fileDateLayout, position, font;
    QString size;
    // The colour is queued for the scripted colour dialog before the colour button is clicked, and
    // it is read back as the swatch's number.
    QColor colour;
    bool besideSource;
    QString folderName; // below the test's folder
    // More Options
    int pagesChoice;
    QString pagesList;
    int opacity;
    std::optional<double> angle; // none: the position's own
    bool underneath;
    int edgeUnit; // 0 points, 1 millimetres
    // The distance is in the unit chosen by edgeUnit.
    double edgeDistance;
    QString batesPrefix;
    // existingResult is a combo index; batesStart and batesDigits are spin box values.
    int batesStart, batesDigits, existingResult;
    bool keepModifiedTime, keepFolderStructure;
    // Shown by everyShownChoice as "files at once".
    int jobs;
    QString resultName;
};

// Far from the defaults in every choice.
EveryChoice unusualChoices() {
    // The values follow the field order of EveryChoice, so a field added to the struct must be
    // added here and in otherChoices at the same place. Here angle 33.5 is set, which unchecks the
    // position's own angle.
    return {[](const MainWindowControls& c) { return c.stampDateTimeOption; },
            "Received\non %Date",
            QDate(2024, 2, 29),
            QDate(2031, 12, 31),
            "07:08:09",
            "23:59:58",
            true,
            2,
            2,
            9,
            7,
            "17.5",
            QColor(0x12, 0x34, 0x56),
            false,
            "unusual",
            5,
            "2-3,7-",
            35,
            33.5,
            true,
            1,
            12.0,
            "INV-",
            1000,
            6,
            2,
            true,
            true,
            1,
            "{n}-{name}"};
}

// Another value in every choice, most of them the defaults.
EveryChoice otherChoices() {
    // Every value must differ from unusualChoices in what everyShownChoice reads, since the test
    // requires each shown value to change. Here angle is none and shows "own", where the other
    // shows "33.50".
    return {[](const MainWindowControls& c) { return c.stampCustomTextOption; },
            "Draft",
            QDate(2023, 7, 4),
            QDate(2022, 1, 2),
            "11:00:00",
            "01:02:03",
            false,
            1,
            1,
            3,
            2,
            "36",
            QColor(0xff, 0, 0),
            true,
            "other",
            0,
            "",
            100,
            std::nullopt,
            false,
            0,
            50.0,
            "",
            1,
            0,
            1,
            false,
            false,
            3,
            "{folder}_{name}"};
}

} // namespace

// init() gives each test a fresh settings file, scripted dialogs and temporary folder. The window
// is built only when a test calls start().
class TestWindowPresets : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void savedPresetFillsTheControlsAgain();
    void theLastChosenPresetShowsAtTheNextStart();
    void renameAndDeleteKeepTheListRight();
    void unusableNamesAreRefusedAndAskedAgain_data();
    void unusableNamesAreRefusedAndAskedAgain();
    void everyChoiceComesBackWithItsPreset_data();
    void everyChoiceComesBackWithItsPreset();
    void aPresetWithoutDatesKeepsTheShownDates();
    void exportThenImportGivesTheSameChoices();
    void aDamagedPresetFileIsNamedAndChangesNothing();

private:
    MainWindow& start();
    // ui() and presetBox() dereference m_form, so they may be used only after start().
    const MainWindowControls& ui() const { return m_form->controls(); }
    QComboBox* presetBox() const { return m_form->menu().presetBox; }
    Shown shown() const;
    // Sets a recognisable set of choices through the controls, as a person would.
    void setChoices(const QString& text, int position, int font, const QString& size, bool beside);
    void choosePreset(const QString& name);
    // Sets every choice through the window's controls and More Options, as a person would.
    void setEveryChoice(const EveryChoice& choice);
    // What every control of the window and of More Options shows, by control.
    QMap<QString, QString> everyShownChoice();

    // cleanup() destroys these in the reverse of their declaration order: the window first, then
    // the dialogs and the folder.
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<MainWindow> m_form;
};

// The settings file is removed before each test, so presets and a last-used preset left by an
// earlier test never show.
void TestWindowPresets::init() {
    QFile::remove(settingsLocation());
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
}

// The window goes before the scripted dialogs and the folder it was given. Then the settings file
// it wrote is removed.
void TestWindowPresets::cleanup() {
    m_form.reset();
    m_dialogs.reset();
    m_work.reset();
    QFile::remove(settingsLocation());
}

// The old window is destroyed before the new one is made, so two windows never exist at once. A
// second start() in a test builds a window from the settings the first one left. A window that is
// not exposed only warns.
MainWindow& TestWindowPresets::start() {
    m_form.reset();
    m_form = std::make_unique<MainWindow>(m_work->path());
    m_form->show();
    if (!QTest::qWaitForWindowExposed(m_form.get()))
        qWarning("window not exposed");
    return *m_form;
}

// kind takes the objectName of the checked kind button and stays empty if none is checked.
Shown TestWindowPresets::shown() const {
    Shown s;
    for (QRadioButton* kind : {ui().stampDateOption, ui().stampTimeOption, ui().stampDateTimeOption,
                               ui().stampCustomTextOption, ui().stampFilePropertyOption}) {
        if (kind->isChecked())
            s.kind = kind->objectName();
    }
    s.text = ui().customTextBox->toPlainText();
    s.position = ui().positionBox->currentIndex();
    s.font = ui().fontBox->currentIndex();
    s.size = ui().fontSizeBox->currentText();
    s.besideSource = ui().saveBesideOriginalOption->isChecked();
    s.folder = ui().outputFolderBox->text();
    return s;
}

void TestWindowPresets::setChoices(const QString& text, int position, int font, const QString& size,
                                   bool beside) {
    // This always picks the custom-text kind, so every Shown built through setChoices has the same
    // kind.
    ui().stampCustomTextOption->click();
    ui().customTextBox->setPlainText(text);
    ui().positionBox->setCurrentIndex(position);
    ui().fontBox->setCurrentIndex(font);
    ui().fontSizeBox->setEditText(size);
    (beside ? ui().saveBesideOriginalOption : ui().saveToFolderOption)->click();
    if (!beside) {
        // setText() does not emit editingFinished, so the signal is called by hand, as when a
        // person leaves the box.
        ui().outputFolderBox->setText(m_work->path());
        ui().outputFolderBox->editingFinished();
    }
}

void TestWindowPresets::choosePreset(const QString& name) {
    // QVERIFY2 in this helper returns only from the helper. A missing name fails the test, but the
    // caller's next lines still run.
    const int index = presetBox()->findText(name);
    QVERIFY2(index >= 0, qPrintable(name));
    presetBox()->setCurrentIndex(index);
    // setCurrentIndex() does not emit activated, which Qt sends only for a user's choice. The
    // signal is emitted by hand so the window reacts as it would to a person.
    emit presetBox()->activated(index);
}

void TestWindowPresets::setEveryChoice(const EveryChoice& choice) {
    choice.kind(ui())->click();
    ui().customTextBox->setPlainText(choice.text);
    ui().stampDatePicker->setDate(choice.date);
    ui().dateTimeDatePicker->setDate(choice.dateTimeDate);
    ui().stampTimeBox->setText(choice.time);
    ui().dateTimeTimeBox->setText(choice.dateTimeTime);
    ui().showMillisecondsBox->setChecked(choice.milliseconds);
    ui().fileDateBox->setCurrentIndex(choice.fileDate);
    ui().fileDateLayoutBox->setCurrentIndex(choice.fileDateLayout);
    ui().positionBox->setCurrentIndex(choice.position);
    ui().fontBox->setCurrentIndex(choice.font);
    ui().fontSizeBox->setEditText(choice.size);
    m_dialogs->nextColor(choice.colour);
    ui().colorButton->click();
    // The output folder first: "Keep the folder structure" is offered with it only.
    ui().saveToFolderOption->click();
    const QString folder = QDir(m_work->path()).filePath(choice.folderName);
    // The folder is created under the test's folder before it is typed in.
    QVERIFY(QDir().mkpath(folder));
    ui().outputFolderBox->setText(folder);
    emit ui().outputFolderBox->editingFinished();

    m_form->menu().moreOptions->trigger();
    MoreOptionsDialog* dialog = m_form->moreOptionsDialog();
    QVERIFY(dialog);
    const MoreOptionsDialog::Controls& more = dialog->controls();
    more.pagesChoice->setCurrentIndex(choice.pagesChoice);
    more.pagesList->setText(choice.pagesList);
    more.opacity->setValue(choice.opacity);
    // Checking positionAngle means the position's own angle. The angle box is set only when there
    // is an angle, so for none it keeps what it had.
    more.positionAngle->setChecked(!choice.angle);
    if (choice.angle)
        more.angle->setValue(*choice.angle);
    (choice.underneath ? more.under : more.over)->setChecked(true);
    more.edgeUnit->setCurrentIndex(choice.edgeUnit);
    more.edgeDistance->setValue(choice.edgeDistance);
    more.batesPrefix->setText(choice.batesPrefix);
    more.batesStart->setValue(choice.batesStart);
    more.batesDigits->setValue(choice.batesDigits);
    more.existingResult->setCurrentIndex(choice.existingResult);
    more.keepModifiedTime->setChecked(choice.keepModifiedTime);
    more.keepFolderStructure->setChecked(choice.keepFolderStructure);
    more.jobs->setValue(choice.jobs);
    more.resultName->setText(choice.resultName);
    // After OK the window must no longer hold the dialog. If it still does, the messages the
    // scripted dialogs recorded are printed to show why.
    more.okButton->click();
    QVERIFY2(!m_form->moreOptionsDialog(), qPrintable(m_dialogs->messageTexts().join("\n")));

    // Beside the source is chosen only after More Options closes, so keep folder structure was set
    // while the folder option was on.
    if (choice.besideSource)
        ui().saveBesideOriginalOption->click();
}

// Fixed key names let two maps be compared key by key. Numbers keep two decimals and flags read
// "on" or "off", so equal choices give equal text.
QMap<QString, QString> TestWindowPresets::everyShownChoice() {
    QMap<QString, QString> shown;
    // With two decimals, 12.0 and 50.0 read "12.00" and "50.00".
    const auto number = [](double value) { return QString::number(value, 'f', 2); };
    const auto flag = [](bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); };
    for (QRadioButton* kind : {ui().stampDateOption, ui().stampTimeOption, ui().stampDateTimeOption,
                               ui().stampCustomTextOption, ui().stampFilePropertyOption}) {
        if (kind->isChecked())
            shown["stamp kind"] = kind->objectName();
    }
    shown["custom text"] = ui().customTextBox->toPlainText();
    shown["date"] = ui().stampDatePicker->date().toString(Qt::ISODate);
    shown["date of date and time"] = ui().dateTimeDatePicker->date().toString(Qt::ISODate);
    shown["time"] = ui().stampTimeBox->text();
    shown["time of date and time"] = ui().dateTimeTimeBox->text();
    shown["milliseconds"] = flag(ui().showMillisecondsBox->isChecked());
    shown["file date"] = QString::number(ui().fileDateBox->currentIndex());
    shown["file date layout"] = QString::number(ui().fileDateLayoutBox->currentIndex());
    shown["position"] = QString::number(ui().positionBox->currentIndex());
    shown["font"] = QString::number(ui().fontBox->currentIndex());
    shown["font size"] = ui().fontSizeBox->currentText();
    shown["colour"] = QString::number(ui().colorSwatch->colorValue());
    shown["beside the source"] = flag(ui().saveBesideOriginalOption->isChecked());
    shown["to the folder"] = flag(ui().saveToFolderOption->isChecked());
    shown["output folder"] = ui().outputFolderBox->text();

    m_form->menu().moreOptions->trigger();
    MoreOptionsDialog* dialog = m_form->moreOptionsDialog();
    // Without a dialog the map lacks every More Options key, and the test's comparison of keys
    // then fails.
    if (!dialog)
        return shown;
    const MoreOptionsDialog::Controls& more = dialog->controls();
    shown["pages"] =
        QString::number(more.pagesChoice->currentIndex()) + " " + more.pagesList->text();
    shown["opacity"] = QString::number(more.opacity->value());
    // The text is "own" when the position's angle is checked, otherwise the angle, e.g. "33.50".
    shown["angle"] = more.positionAngle->isChecked() ? "own" : number(more.angle->value());
    shown["underneath"] = flag(more.under->isChecked());
    shown["over"] = flag(more.over->isChecked());
    shown["edge distance"] =
        number(more.edgeDistance->value()) + " " + more.edgeUnit->currentText();
    shown["Bates prefix"] = more.batesPrefix->text();
    shown["Bates start"] = QString::number(more.batesStart->value());
    shown["Bates digits"] = QString::number(more.batesDigits->value());
    shown["existing result"] = QString::number(more.existingResult->currentIndex());
    shown["keep modified time"] = flag(more.keepModifiedTime->isChecked());
    shown["keep folder structure"] = flag(more.keepFolderStructure->isChecked());
    shown["files at once"] = QString::number(more.jobs->value());
    shown["result name"] = more.resultName->text();
    // Cancel closes the dialog so that reading it changes nothing.
    more.cancelButton->click();
    return shown;
}

// Every choice the window and More Options show is part of a preset: after every control was
// changed, choosing the preset shows each one as it was saved, in both directions (a preset's
// value that equals a default is written back as well).
void TestWindowPresets::everyChoiceComesBackWithItsPreset_data() {
    // With true, unusualChoices are saved and otherChoices overwrite them; with false, the
    // reverse. Each value is thus checked both as the saved one and as the overwritten one.
    QTest::addColumn<bool>("unusualSaved");
    QTest::newRow("unusual choices back over others") << true;
    QTest::newRow("other choices back over unusual ones") << false;
}

void TestWindowPresets::everyChoiceComesBackWithItsPreset() {
    QFETCH(bool, unusualSaved);
    const EveryChoice saved = unusualSaved ? unusualChoices() : otherChoices();
    const EveryChoice changed = unusualSaved ? otherChoices() : unusualChoices();
    start();
    setEveryChoice(saved);
    const QMap<QString, QString> before = everyShownChoice();
    // The queued input answers the name prompt that Save As… shows.
    m_dialogs->nextInput(QString("Everything"));
    m_form->menu().savePresetAs->trigger();

    setEveryChoice(changed);
    const QMap<QString, QString> meanwhile = everyShownChoice();
    // The keys must match and every value must differ, so a control the test fails to change shows
    // up here instead of passing unnoticed.
    QCOMPARE(meanwhile.keys(), before.keys());
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QVERIFY2(meanwhile.value(it.key()) != it.value(),
                 qPrintable("not changed by the test: " + it.key() + " = " + it.value()));

    choosePreset("Everything");
    const QMap<QString, QString> after = everyShownChoice();
    QStringList wrong;
    // All mismatches are gathered before failing, so one run names every control that did not come
    // back.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (after.value(it.key()) != it.value())
            wrong.append(QStringLiteral("%1: %2 instead of %3")
                             .arg(it.key(), after.value(it.key()), it.value()));
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("\n")));
    QVERIFY(m_dialogs->messageTexts().isEmpty());
}

// A preset stored by an earlier version holds no dates: choosing it keeps the dates the
// window shows, not whatever the store held from an earlier save.
void TestWindowPresets::aPresetWithoutDatesKeepsTheShownDates() {
    start();
    ui().stampDatePicker->setDate(QDate(2020, 5, 6));
    m_dialogs->nextInput(QString("With a date"));
    m_form->menu().savePresetAs->trigger();
    // The "Earlier" preset is the current values without both date keys, saved straight through
    // presets::savePreset and not through the window.
    presets::Values earlier = presets::currentValues();
    earlier.remove(settings::storedName(settings::Key::StampDate));
    earlier.remove(settings::storedName(settings::Key::DateTimeDate));
    presets::savePreset("Earlier", earlier);
    // A new window is started, and choosePreset requires its list to hold "Earlier".
    m_form.reset();

    start();
    const QDate shown(2029, 8, 9);
    ui().stampDatePicker->setDate(shown);
    ui().dateTimeDatePicker->setDate(shown);
    choosePreset("Earlier");
    QCOMPARE(ui().stampDatePicker->date(), shown);
    QCOMPARE(ui().dateTimeDatePicker->date(), shown);
    // The preset that holds a date still sets it: 2020-05-06 replaces the 2029-08-09 shown.
    choosePreset("With a date");
    QCOMPARE(ui().stampDatePicker->date(), QDate(2020, 5, 6));
}

// Save As… keeps what the controls show; after other changes, choosing the preset shows it
// again, and a second preset keeps its own choices.
void TestWindowPresets::savedPresetFillsTheControlsAgain() {
    start();
    // Paid saves to a folder and Draft saves beside the source, so the two differ in every Shown
    // field; this is checked before they are compared.
    setChoices("Paid in full\nsecond line", 6, 3, "17", false);
    const Shown paid = shown();
    m_dialogs->nextInput(QString("Paid"));
    m_form->menu().savePresetAs->trigger();
    // After Save As… the new preset is the one chosen.
    QCOMPARE(presetBox()->currentText(), QString("Paid"));

    setChoices("Draft", 10, 9, "44", true);
    const Shown draft = shown();
    QVERIFY(!(draft == paid));
    m_dialogs->nextInput(QString("Draft"));
    m_form->menu().savePresetAs->trigger();

    choosePreset("Paid");
    QCOMPARE(describe(shown()), describe(paid));
    choosePreset("Draft");
    QCOMPARE(describe(shown()), describe(draft));
    // The preset is in the store, where a run reads it.
    QCOMPARE(settings::read(settings::Key::CustomText), QString("Draft"));
    QCOMPARE(presetBox()->count(), 3); // "(no preset)", Draft, Paid
    // Index 0 is "(no preset)", and Draft comes before Paid although Paid was saved first.
    QCOMPARE(presetBox()->itemText(1), QString("Draft"));
}

void TestWindowPresets::theLastChosenPresetShowsAtTheNextStart() {
    start();
    // Two presets are saved, then Kept is chosen, so the remembered preset is the one chosen last
    // and not the one saved last.
    setChoices("Remembered", 2, 1, "20", false);
    m_dialogs->nextInput(QString("Kept"));
    m_form->menu().savePresetAs->trigger();
    setChoices("Other", 3, 2, "30", false);
    m_dialogs->nextInput(QString("Other"));
    m_form->menu().savePresetAs->trigger();
    choosePreset("Kept");
    const Shown kept = shown();
    m_form.reset();

    start();
    // The new window shows Kept and its choices without any choosePreset.
    QCOMPARE(presetBox()->currentText(), QString("Kept"));
    QCOMPARE(describe(shown()), describe(kept));
}

void TestWindowPresets::renameAndDeleteKeepTheListRight() {
    start();
    m_dialogs->nextInput(QString("First"));
    m_form->menu().savePresetAs->trigger();
    m_dialogs->nextInput(QString("Second"));
    m_form->menu().savePresetAs->trigger();

    // Renaming onto a taken name asks first; "No" asks for another name.
    m_dialogs->nextInput(QString("First"));
    m_dialogs->nextMessageAnswer(ui::MessageAnswer::No);
    m_dialogs->nextInput(QString("Renamed"));
    m_form->menu().renamePreset->trigger();
    QCOMPARE(presets::presetNames(), (QStringList{"First", "Renamed"}));
    QCOMPARE(presetBox()->currentText(), QString("Renamed"));
    // The last-used preset follows the rename.
    QCOMPARE(presets::lastUsedPreset(), QString("Renamed"));

    // Delete asks; "No" keeps it.
    m_dialogs->nextMessageAnswer(ui::MessageAnswer::No);
    m_form->menu().deletePreset->trigger();
    QCOMPARE(presets::presetNames(), (QStringList{"First", "Renamed"}));
    m_dialogs->nextMessageAnswer(ui::MessageAnswer::Yes);
    m_form->menu().deletePreset->trigger();
    QCOMPARE(presets::presetNames(), QStringList{"First"});
    QCOMPARE(presetBox()->currentIndex(), 0);
    // With no preset chosen there is nothing to rename, delete or export.
    QVERIFY(!m_form->menu().renamePreset->isEnabled());
    QVERIFY(!m_form->menu().deletePreset->isEnabled());
    QVERIFY(!m_form->menu().exportPreset->isEnabled());
}

void TestWindowPresets::unusableNamesAreRefusedAndAskedAgain_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << ""
                           << "needs a name";
    QTest::newRow("control character") << "a\tb"
                                       << "control characters";
    // 120 characters is more than the 100 the message names.
    QTest::newRow("too long") << QString(120, 'x') << "at most 100";
}

void TestWindowPresets::unusableNamesAreRefusedAndAskedAgain() {
    QFETCH(QString, name);
    QFETCH(QString, message);
    start();
    m_dialogs->nextInput(name);
    // The second prompt is answered as cancelled, so exactly two prompts are shown and nothing is
    // saved.
    m_dialogs->nextInput(std::nullopt); // then cancelled
    m_form->menu().savePresetAs->trigger();
    QCOMPARE(m_dialogs->shownOfKind("input").size(), 2);
    QVERIFY2(m_dialogs->messageTexts().join("\n").contains(message),
             qPrintable(m_dialogs->messageTexts().join("\n")));
    QCOMPARE(presets::presetNames(), QStringList{});
}

// Export… writes the preset file the batch reads; Import… of that file under another name
// gives the same choices in the controls.
void TestWindowPresets::exportThenImportGivesTheSameChoices() {
    start();
    // A double quote and an apostrophe in the text test how the preset file quotes it.
    setChoices("Exported \"text\" it's", 7, 5, "23", false);
    const Shown exported = shown();
    const StampSettings before = m_form->readStampSettings();
    m_dialogs->nextInput(QString("Export me"));
    m_form->menu().savePresetAs->trigger();
    const QString file = QDir(m_work->path()).filePath("out.velatrix-preset");
    // The scripted save dialog answers Export… with a file in the test's folder.
    m_dialogs->nextSaveFileName(file);
    m_form->menu().exportPreset->trigger();
    QVERIFY(QFile::exists(file));
    // readPresetFile() reads the exported file back without an error.
    QVERIFY(readPresetFile(file).error.isEmpty());

    // Every Shown field is changed, beside the source included, before the import.
    setChoices("Something else", 1, 1, "9", true);
    // Import… asks for the file first and then for the preset's name.
    m_dialogs->nextOpenFileNames({file});
    m_dialogs->nextInput(QString("Imported"));
    m_form->menu().importPreset->trigger();
    QCOMPARE(presetBox()->currentText(), QString("Imported"));
    QCOMPARE(describe(shown()), describe(exported));
    // What the tool would be given is the same too.
    const StampSettings after = m_form->readStampSettings();
    // Both argument lists are built with the same "IN" and "OUT" paths, so only the settings can
    // make them differ.
    QCOMPARE(toolArguments(after.customText, after, "IN", "OUT"),
             toolArguments(before.customText, before, "IN", "OUT"));
}

void TestWindowPresets::aDamagedPresetFileIsNamedAndChangesNothing() {
    start();
    setChoices("Unchanged", 4, 4, "14", false);
    const Shown before = shown();
    const QString file = QDir(m_work->path()).filePath("bad.velatrix-preset");
    QVERIFY(writeFile(file, "velatrix-stamps 1\n-add-text 'open quote\n"));
    m_dialogs->nextOpenFileNames({file});
    m_form->menu().importPreset->trigger();
    const QString said = m_dialogs->messageTexts().join("\n");
    QVERIFY2(said.contains("bad.velatrix-preset") && said.contains("line 2"), qPrintable(said));
    // No name is asked for, no preset is saved, and the controls keep what they showed.
    QCOMPARE(m_dialogs->shownOfKind("input").size(), 0);
    QCOMPARE(presets::presetNames(), QStringList{});
    QCOMPARE(describe(shown()), describe(before));
}

QTEST_MAIN(TestWindowPresets)
#include "tst_windowpresets.moc"
