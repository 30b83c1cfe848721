/*
 * Stores each change of the main window's option controls in the settings store at once, and lets
 * the two groups of option buttons enable the inputs the chosen option uses. A stamp-kind button
 * that becomes selected runs stampKindReaction, which stores all five flags and then applies that
 * kind's row of kEnablingTable. A save-mode button runs saveModeReaction the same way. Each
 * reaction holds its own copy of the MainWindowControls record, so connectReactions must run after
 * every pointer in it is set.
 */
#include "gui/window/OptionReactions.h"

#include "core/settings/SettingsKeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <array>

namespace OptionReactions {
namespace {

// Which of the dependent inputs each stamp kind uses.
struct Enabling {
    // Each flag is the enabled state given to the input named in the column comment above the
    // table.
    StampKind kind;
    bool picker1, picker2, text2, text3, combo5, combo1;
};

// Each kind has exactly one row, so each of the six inputs is set once. CustomText turns all six
// off, and customTextBox is not in the table.
constexpr std::array<Enabling, 5> kEnablingTable = {{
    // kind                      Picker1 Picker2 stampTimeBox  dateTimeTimeBox  fileDateBox
    // fileDateLayoutBox
    {StampKind::Date, true, false, false, false, false, false},
    {StampKind::Time, false, false, true, false, false, false},
    {StampKind::DateAndTime, false, true, false, true, false, false},
    {StampKind::CustomText, false, false, false, false, false, false},
    {StampKind::FileProperty, false, false, false, false, true, true},
}};

// selectedStampKind tests the buttons in this order, so if two were checked, the earlier kind
// would win.
constexpr std::array<StampKind, 5> kKindOrder = {StampKind::Date, StampKind::Time,
                                                 StampKind::DateAndTime, StampKind::CustomText,
                                                 StampKind::FileProperty};

using settings::Key;

void storeFlag(Key key, const QRadioButton* button) {
    settings::writeFlag(key, button->isChecked());
}

// Stores a pick-only list's index whenever its selection changes to an entry.
void storeIndexOnChange(QComboBox* combo, Key key) {
    // Index -1 arrives when the list shows no selection, as a freshly filled list does. Skipping
    // it keeps the stored index from becoming -1.
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [key](int index) {
        if (index >= 0)
            settings::writeWholeNumber(key, index);
    });
}

void storeTextOnChange(QLineEdit* box, Key key) {
    // textChanged also fires for text the program sets, so a restore through setText is stored as
    // well.
    QObject::connect(box, &QLineEdit::textChanged, box,
                     [key](const QString& text) { settings::write(key, text); });
}

} // namespace

QRadioButton* stampKindButton(const MainWindowControls& ui, StampKind kind) {
    switch (kind) {
    case StampKind::Date:
        return ui.stampDateOption;
    case StampKind::Time:
        return ui.stampTimeOption;
    case StampKind::DateAndTime:
        return ui.stampDateTimeOption;
    case StampKind::CustomText:
        return ui.stampCustomTextOption;
    case StampKind::FileProperty:
        return ui.stampFilePropertyOption;
    }
    return nullptr;
}

std::optional<StampKind> selectedStampKind(const MainWindowControls& ui) {
    for (StampKind kind : kKindOrder) {
        if (stampKindButton(ui, kind)->isChecked())
            return kind;
    }
    return std::nullopt;
}

void applyStampKindEnabling(const MainWindowControls& ui, StampKind kind) {
    for (const Enabling& row : kEnablingTable) {
        if (row.kind != kind)
            continue;
        ui.stampDatePicker->setEnabled(row.picker1);
        ui.dateTimeDatePicker->setEnabled(row.picker2);
        ui.stampTimeBox->setEnabled(row.text2);
        ui.dateTimeTimeBox->setEnabled(row.text3);
        ui.fileDateBox->setEnabled(row.combo5);
        ui.fileDateLayoutBox->setEnabled(row.combo1);
    }
}

void stampKindReaction(const MainWindowControls& ui, StampKind kind) {
    // All five flags are written, not only the chosen one, because a button that becomes cleared
    // runs no reaction of its own.
    storeFlag(Key::StampDateChosen, ui.stampDateOption);
    storeFlag(Key::StampTimeChosen, ui.stampTimeOption);
    storeFlag(Key::StampDateTimeChosen, ui.stampDateTimeOption);
    storeFlag(Key::StampCustomTextChosen, ui.stampCustomTextOption);
    storeFlag(Key::StampFilePropertyChosen, ui.stampFilePropertyOption);
    applyStampKindEnabling(ui, kind);
}

void applySaveModeEnabling(const MainWindowControls& ui) {
    // Disabling the frame also disables the box and the button inside it.
    ui.outputFolderFrame->setEnabled(ui.saveToFolderOption->isChecked());
}

void saveModeReaction(const MainWindowControls& ui) {
    storeFlag(Key::SaveToFolderChosen, ui.saveToFolderOption);
    storeFlag(Key::SaveBesideOriginalChosen, ui.saveBesideOriginalOption);
    applySaveModeEnabling(ui);
}

void storeShownDates(const MainWindowControls& ui) {
    // Qt::ISODate writes yyyy-MM-dd, the form the start-up reads back with the same flag.
    settings::write(Key::StampDate, ui.stampDatePicker->date().toString(Qt::ISODate));
    settings::write(Key::DateTimeDate, ui.dateTimeDatePicker->date().toString(Qt::ISODate));
}

void connectReactions(const MainWindowControls& ui) {
    // An option button reacts when it becomes selected: a click on it, or the program
    // selecting it. Becoming unselected is the other button's reaction.
    for (StampKind kind : kKindOrder) {
        QRadioButton* button = stampKindButton(ui, kind);
        // The lambda copies the record of pointers, so it does not depend on the caller's record.
        // The button as context ends the connection when the button is destroyed.
        QObject::connect(button, &QRadioButton::toggled, button, [ui, kind](bool selected) {
            if (selected)
                stampKindReaction(ui, kind);
        });
    }
    for (QRadioButton* button : {ui.saveToFolderOption, ui.saveBesideOriginalOption}) {
        QObject::connect(button, &QRadioButton::toggled, button, [ui](bool selected) {
            if (selected)
                saveModeReaction(ui);
        });
    }

    QObject::connect(
        ui.showMillisecondsBox, &QCheckBox::toggled, ui.showMillisecondsBox,
        [](bool ticked) { settings::writeWholeNumber(Key::ShowMilliseconds, ticked ? 1 : 0); });

    storeIndexOnChange(ui.positionBox, Key::PositionIndex);
    storeIndexOnChange(ui.fontBox, Key::FontIndex);
    storeIndexOnChange(ui.fileDateBox, Key::FileDateIndex);
    QComboBox* layouts = ui.fileDateLayoutBox;
    QObject::connect(layouts, &QComboBox::currentIndexChanged, layouts, [layouts](int index) {
        if (index >= 0)
            settings::write(Key::FileDateLayout, layouts->itemData(index).toString());
    });

    // The size box stores its text on every edit and whenever an item is picked, even one
    // whose text equals what the box already shows.
    QComboBox* sizes = ui.fontSizeBox;
    QObject::connect(sizes, &QComboBox::editTextChanged, sizes,
                     [](const QString& text) { settings::write(Key::FontSize, text); });
    // editTextChanged stays silent when a picked item's text equals the text already shown, so
    // activated stores it in that case.
    QObject::connect(sizes, &QComboBox::activated, sizes,
                     [sizes](int) { settings::write(Key::FontSize, sizes->currentText()); });

    storeTextOnChange(ui.outputFolderBox, Key::OutputFolder);
    storeTextOnChange(ui.stampTimeBox, Key::StampTime);
    storeTextOnChange(ui.dateTimeTimeBox, Key::DateTimeTime);
    QPlainTextEdit* custom = ui.customTextBox;
    QObject::connect(custom, &QPlainTextEdit::textChanged, custom,
                     [custom] { settings::write(Key::CustomText, custom->toPlainText()); });
}

} // namespace OptionReactions
