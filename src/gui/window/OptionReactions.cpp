#include "gui/window/OptionReactions.h"

#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"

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
    StampKind kind;
    bool picker1, picker2, text2, text3, combo5, combo1;
};

constexpr std::array<Enabling, 5> kEnablingTable = {{
    // kind                      Picker1 Picker2 Text2  Text3  Combo5 Combo1
    {StampKind::Date, true, false, false, false, false, false},
    {StampKind::Time, false, false, true, false, false, false},
    {StampKind::DateAndTime, false, true, false, true, false, false},
    {StampKind::CustomText, false, false, false, false, false, false},
    {StampKind::FileProperty, false, false, false, false, true, true},
}};

constexpr std::array<StampKind, 5> kKindOrder = {StampKind::Date, StampKind::Time,
                                                 StampKind::DateAndTime, StampKind::CustomText,
                                                 StampKind::FileProperty};

void writeFlag(const QString& key, const QRadioButton* button) {
    WriteSetting(key, settings::flagText(button->isChecked()));
}

// Stores a pick-only list's index whenever its selection changes to an entry.
void storeIndexOnChange(QComboBox* combo, const QString& key) {
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [key](int index) {
        if (index >= 0)
            WriteSetting(key, QString::number(index));
    });
}

void storeTextOnChange(QLineEdit* box, const QString& key) {
    QObject::connect(box, &QLineEdit::textChanged, box,
                     [key](const QString& text) { WriteSetting(key, text); });
}

} // namespace

QRadioButton* stampKindButton(const Form1Controls& ui, StampKind kind) {
    switch (kind) {
    case StampKind::Date:
        return ui.Option3;
    case StampKind::Time:
        return ui.Option4;
    case StampKind::DateAndTime:
        return ui.Option5;
    case StampKind::CustomText:
        return ui.Option6;
    case StampKind::FileProperty:
        return ui.Option7;
    }
    return nullptr;
}

std::optional<StampKind> selectedStampKind(const Form1Controls& ui) {
    for (StampKind kind : kKindOrder) {
        if (stampKindButton(ui, kind)->isChecked())
            return kind;
    }
    return std::nullopt;
}

void applyStampKindEnabling(const Form1Controls& ui, StampKind kind) {
    for (const Enabling& row : kEnablingTable) {
        if (row.kind != kind)
            continue;
        ui.DateTimePicker1->setEnabled(row.picker1);
        ui.DateTimePicker2->setEnabled(row.picker2);
        ui.Text2->setEnabled(row.text2);
        ui.Text3->setEnabled(row.text3);
        ui.Combo5->setEnabled(row.combo5);
        ui.Combo1->setEnabled(row.combo1);
    }
}

void stampKindReaction(const Form1Controls& ui, StampKind kind) {
    writeFlag(settings::key::Option3, ui.Option3);
    writeFlag(settings::key::Option4, ui.Option4);
    writeFlag(settings::key::Option5, ui.Option5);
    writeFlag(settings::key::Option6, ui.Option6);
    writeFlag(settings::key::Option7, ui.Option7);
    applyStampKindEnabling(ui, kind);
}

void applySaveModeEnabling(const Form1Controls& ui) {
    ui.Frame6->setEnabled(ui.Option1->isChecked());
}

void saveModeReaction(const Form1Controls& ui) {
    writeFlag(settings::key::Option8, ui.Option1);
    writeFlag(settings::key::Option9, ui.Option2);
    applySaveModeEnabling(ui);
}

void connectReactions(const Form1Controls& ui) {
    // An option button reacts when it becomes selected: a click on it, or the program
    // selecting it. Becoming unselected is the other button's reaction.
    for (StampKind kind : kKindOrder) {
        QRadioButton* button = stampKindButton(ui, kind);
        QObject::connect(button, &QRadioButton::toggled, button, [ui, kind](bool selected) {
            if (selected)
                stampKindReaction(ui, kind);
        });
    }
    for (QRadioButton* button : {ui.Option1, ui.Option2}) {
        QObject::connect(button, &QRadioButton::toggled, button, [ui](bool selected) {
            if (selected)
                saveModeReaction(ui);
        });
    }

    QObject::connect(ui.Check1, &QCheckBox::toggled, ui.Check1, [](bool ticked) {
        WriteSetting(settings::key::Check1, ticked ? QStringLiteral("1") : QStringLiteral("0"));
    });

    storeIndexOnChange(ui.Combo2, settings::key::Position);
    storeIndexOnChange(ui.Combo3, settings::key::Combo3);
    storeIndexOnChange(ui.Combo5, settings::key::Combo5);
    QComboBox* layouts = ui.Combo1;
    QObject::connect(layouts, &QComboBox::currentIndexChanged, layouts, [layouts](int index) {
        if (index >= 0)
            WriteSetting(settings::key::Combo1, layouts->itemText(index));
    });

    // The size box stores its text on every edit and whenever an item is picked, even one
    // whose text equals what the box already shows.
    QComboBox* sizes = ui.Combo4;
    QObject::connect(sizes, &QComboBox::editTextChanged, sizes,
                     [](const QString& text) { WriteSetting(settings::key::Size, text); });
    QObject::connect(sizes, &QComboBox::activated, sizes,
                     [sizes](int) { WriteSetting(settings::key::Size, sizes->currentText()); });

    storeTextOnChange(ui.Text1, settings::key::OutputFolder);
    storeTextOnChange(ui.Text2, settings::key::StampTime1);
    storeTextOnChange(ui.Text3, settings::key::StampTime2);
    QPlainTextEdit* custom = ui.Text5;
    QObject::connect(custom, &QPlainTextEdit::textChanged, custom,
                     [custom] { WriteSetting(settings::key::Text5, custom->toPlainText()); });
}

} // namespace OptionReactions
