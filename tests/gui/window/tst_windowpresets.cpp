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
#include "gui/window/MainWindow.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// What the controls show of the choices a preset holds.
struct Shown {
    QString kind; // the objectName of the chosen stamp kind's button
    QString text;
    int position = -1;
    int font = -1;
    QString size;
    bool besideSource = false;
    QString folder;
    bool operator==(const Shown&) const = default;
};

QString describe(const Shown& s) {
    return QStringLiteral("%1 | %2 | %3 | %4 | %5 | %6 | %7")
        .arg(s.kind, s.text)
        .arg(s.position)
        .arg(s.font)
        .arg(s.size)
        .arg(s.besideSource)
        .arg(s.folder);
}

} // namespace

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
    void exportThenImportGivesTheSameChoices();
    void aDamagedPresetFileIsNamedAndChangesNothing();

private:
    MainWindow& start();
    const MainWindowControls& ui() const { return m_form->controls(); }
    QComboBox* presetBox() const { return m_form->menu().presetBox; }
    Shown shown() const;
    // Sets a recognisable set of choices through the controls, as a person would.
    void setChoices(const QString& text, int position, int font, const QString& size, bool beside);
    void choosePreset(const QString& name);

    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<MainWindow> m_form;
};

void TestWindowPresets::init() {
    QFile::remove(settingsLocation());
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
}

void TestWindowPresets::cleanup() {
    m_form.reset();
    m_dialogs.reset();
    m_work.reset();
    QFile::remove(settingsLocation());
}

MainWindow& TestWindowPresets::start() {
    m_form.reset();
    m_form = std::make_unique<MainWindow>(m_work->path());
    m_form->show();
    if (!QTest::qWaitForWindowExposed(m_form.get()))
        qWarning("window not exposed");
    return *m_form;
}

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
    ui().stampCustomTextOption->click();
    ui().customTextBox->setPlainText(text);
    ui().positionBox->setCurrentIndex(position);
    ui().fontBox->setCurrentIndex(font);
    ui().fontSizeBox->setEditText(size);
    (beside ? ui().saveBesideOriginalOption : ui().saveToFolderOption)->click();
    if (!beside) {
        ui().outputFolderBox->setText(m_work->path());
        ui().outputFolderBox->editingFinished();
    }
}

void TestWindowPresets::choosePreset(const QString& name) {
    const int index = presetBox()->findText(name);
    QVERIFY2(index >= 0, qPrintable(name));
    presetBox()->setCurrentIndex(index);
    emit presetBox()->activated(index);
}

// Save As… keeps what the controls show; after other changes, choosing the preset shows it
// again, and a second preset keeps its own choices.
void TestWindowPresets::savedPresetFillsTheControlsAgain() {
    start();
    setChoices("Paid in full\nsecond line", 6, 3, "17", false);
    const Shown paid = shown();
    m_dialogs->nextInput(QString("Paid"));
    m_form->menu().savePresetAs->trigger();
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
    QCOMPARE(presetBox()->itemText(1), QString("Draft"));
}

void TestWindowPresets::theLastChosenPresetShowsAtTheNextStart() {
    start();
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
    QTest::newRow("too long") << QString(120, 'x') << "at most 100";
}

void TestWindowPresets::unusableNamesAreRefusedAndAskedAgain() {
    QFETCH(QString, name);
    QFETCH(QString, message);
    start();
    m_dialogs->nextInput(name);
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
    setChoices("Exported \"text\" it's", 7, 5, "23", false);
    const Shown exported = shown();
    const StampSettings before = m_form->readStampSettings();
    m_dialogs->nextInput(QString("Export me"));
    m_form->menu().savePresetAs->trigger();
    const QString file = QDir(m_work->path()).filePath("out.velatrix-preset");
    m_dialogs->nextSaveFileName(file);
    m_form->menu().exportPreset->trigger();
    QVERIFY(QFile::exists(file));
    QVERIFY(readPresetFile(file).error.isEmpty());

    setChoices("Something else", 1, 1, "9", true);
    m_dialogs->nextOpenFileNames({file});
    m_dialogs->nextInput(QString("Imported"));
    m_form->menu().importPreset->trigger();
    QCOMPARE(presetBox()->currentText(), QString("Imported"));
    QCOMPARE(describe(shown()), describe(exported));
    // What the tool would be given is the same too.
    const StampSettings after = m_form->readStampSettings();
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
    QCOMPARE(m_dialogs->shownOfKind("input").size(), 0);
    QCOMPARE(presets::presetNames(), QStringList{});
    QCOMPARE(describe(shown()), describe(before));
}

QTEST_MAIN(TestWindowPresets)
#include "tst_windowpresets.moc"
