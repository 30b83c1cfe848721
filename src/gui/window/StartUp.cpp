#include "gui/window/StartUp.h"

#include "gui/window/ControlLayout.h"
#include "gui/window/FixedLists.h"
#include "gui/window/OptionReactions.h"
#include "gui/window/PointerRule.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"
#include "gui/window/Skin.h"
#include "gui/actions/ColorSwatch.h"
#include "gui/filelist/FileList.h"
#include "core/ui/ApplicationInfo.h"
#include "core/ui/ErrorReport.h"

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

using settings::readKey;
namespace key = settings::key;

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
void restoreIndex(QComboBox* combo, const QString& name) {
    const QString text = readKey(name);
    const int index = settings::toWholeNumber(name, text);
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

void Form_Load(const Form1Controls& ui, const Context& context) {
    const auto proc = platform::GuardedProcedure::onForm1(QStringLiteral("Form_Load"));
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

    // The sample-files step runs at most twice: once more only when its first run left
    // "Snapshot" empty.
    for (int line : {110, 130}) {
        proc.step(line, [&] {
            if (readKey(key::Snapshot).isEmpty() && context.sampleFilesStep)
                context.sampleFilesStep();
        });
    }

    proc.step(132, [&] { ui.ListView1->setHeaderLabels({QStringLiteral(" PDF File(s)")}); });
    proc.step(134, [&] {
        // The column keeps its own width rather than stretching over the list: the user drags
        // its edge to the right to reveal long names.
        ui.ListView1->header()->setStretchLastSection(false);
        ui.ListView1->setColumnWidth(0, ControlLayout::pixels(7000));
    });

    {
        // The size box keeps the text it shows while its list is filled.
        const QSignalBlocker quiet(ui.Combo4);
        const QString shown = ui.Combo4->currentText();
        proc.step(136, [&] { ui.Combo4->addItems(FixedLists::fontSizes()); });
        ui.Combo4->setEditText(shown);
    }
    proc.step(142, [&] {
        const QString size = readKey(key::Size);
        ui.Combo4->setEditText(size);
        const QSignalBlocker quiet(ui.Combo4);
        const int item = ui.Combo4->findText(size);
        if (item >= 0)
            ui.Combo4->setCurrentIndex(item); // the list opens at the size shown
    });

    fillList(proc, 144, ui.Combo2, FixedLists::positions());
    proc.step(166, [&] { restoreIndex(ui.Combo2, key::Position); });
    const bool colourRead = proc.step(168, [&] {
        ui.Picture2->setColorValue(settings::toColourValue(key::Color, readKey(key::Color)));
    });
    if (!colourRead) {
        // The swatch keeps its colour; storing it makes the stored colour usable again, so
        // that runs are not refused for a colour the window does not show.
        proc.step(168,
                  [&] { WriteSetting(key::Color, QString::number(ui.Picture2->colorValue())); });
    }
    proc.step(170, [&] { ui.Text1->setText(readKey(key::OutputFolder)); });

    bool firstSaveMode = true;
    const bool backgroundRead = proc.step(172, [&] {
        firstSaveMode = settings::toNumber(key::BackgroundType, readKey(key::BackgroundType)) == 1;
    });
    if (backgroundRead) {
        if (firstSaveMode)
            proc.step(174, [&] { setOptionFlag(ui.Option1, true); });
        else
            proc.step(176, [&] { setOptionFlag(ui.Option2, true); });
    }

    const std::pair<int, QRadioButton*> kindFlags[] = {{178, ui.Option3},
                                                       {180, ui.Option4},
                                                       {182, ui.Option5},
                                                       {184, ui.Option6},
                                                       {186, ui.Option7}};
    for (const auto& [line, button] : kindFlags) {
        proc.step(line, [&, button = button] {
            const QString name = button->objectName(); // the key is the button's name
            setOptionFlag(button, settings::toFlag(name, readKey(name)));
        });
    }

    proc.step(188, [&] {
        const QString text = readKey(key::Check1);
        const int state = settings::toWholeNumber(key::Check1, text);
        if (state != 0 && state != 1) {
            throw platform::StepError(
                QStringLiteral("The stored value \"%1\" of the setting \"%2\" is not 0 or 1.")
                    .arg(text, key::Check1));
        }
        ui.Check1->setChecked(state == 1);
    });

    proc.step(190, [&] { ui.DateTimePicker1->setDate(QDate::currentDate()); });
    proc.step(192, [&] { ui.DateTimePicker2->setDate(QDate::currentDate()); });
    proc.step(194, [&] { ui.Text2->setText(currentTime()); });
    proc.step(196, [&] { ui.Text3->setText(currentTime()); });

    fillList(proc, 198, ui.Combo5, FixedLists::fileDates());
    proc.step(204, [&] { restoreIndex(ui.Combo5, key::Combo5); });

    fillList(proc, 206, ui.Combo1, FixedLists::fileDateLayouts());
    proc.step(214, [&] {
        const QString text = readKey(key::Combo1);
        const int index = ui.Combo1->findText(text, Qt::MatchFixedString); // ignores case
        if (index < 0) {
            throw platform::StepError(
                QStringLiteral("The stored value \"%1\" of the setting \"%2\" is not an entry "
                               "of the list.")
                    .arg(text, key::Combo1));
        }
        ui.Combo1->setCurrentIndex(index);
    });

    proc.step(216, [&] {
        setOptionFlag(ui.Option1, settings::toFlag(key::Option8, readKey(key::Option8)));
    });
    proc.step(218, [&] {
        setOptionFlag(ui.Option2, settings::toFlag(key::Option9, readKey(key::Option9)));
    });

    bool toFolder = true;
    proc.step(220, [&] { toFolder = ui.Option1->isChecked(); });
    if (toFolder)
        proc.step(222, [&] { ui.Frame6->setEnabled(true); });
    else
        proc.step(224, [&] { ui.Frame6->setEnabled(false); });

    fillList(proc, 226, ui.Combo3, FixedLists::fonts());
    proc.step(254, [&] { restoreIndex(ui.Combo3, key::Combo3); });

    // The enabling of the stamp kinds holds for the selected kind from the start, also when the
    // restore selected the button the design already selects (which raises no reaction). A
    // list whose stored value could not be restored shows its first entry rather than none,
    // so that a stamp never goes out without a position, font, file date or layout. The entry
    // shown is stored (by the list's own reaction), so the bad value is reported once only.
    proc.step(256, [&] {
        if (const auto kind = OptionReactions::selectedStampKind(ui))
            OptionReactions::applyStampKindEnabling(ui, *kind);
        for (QComboBox* list : {ui.Combo2, ui.Combo3, ui.Combo5, ui.Combo1}) {
            if (list->currentIndex() < 0 && list->count() > 0)
                list->setCurrentIndex(0);
        }
    });
}

} // namespace StartUp
