/*
 * Edits one stamp in a dialog: the constructor builds the controls, fills them from the given
 * stamp (or a fresh text stamp) and then sets which controls are enabled. Changes to the kind, the
 * picture sizing and the own-angle box run updateEnabling again, while the browse and colour
 * buttons open their pickers through ui::dialogs(). The chosen colour lives in m_color rather than
 * in a control, and showColor paints the button from it. OK reads every control back into a copy
 * of the kept stamp through shownStamp; only a stamp with no problem replaces m_stamp and closes
 * the dialog, otherwise the problem is shown and the dialog stays open.
 */
#include "gui/options/StampEntryDialog.h"

#include "core/settings/OptionTable.h"
#include "core/stamping/Colors.h"
#include "core/stamping/MoreOptions.h"
#include "core/stamping/RunChecks.h"
#include "core/stamping/StampChoices.h"
#include "core/ui/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Indexes into the kind combo box, in the order its items are added in buildControls.
constexpr int kTextKind = 0;
constexpr int kPictureKind = 1;

// The QT_TRANSLATE_NOOP calls only mark strings for extraction; the lookup happens here, always
// under the "StampEntryDialog" context.
QString translated(const char* text) {
    return QCoreApplication::translate("StampEntryDialog", text);
}

// Returns the same control it was given, so it can wrap a `new` expression; the object name is
// what tests look a control up by.
template <typename Control> Control* named(Control* control, const char* name, const char* spoken) {
    control->setObjectName(QString::fromLatin1(name));
    control->setAccessibleName(translated(spoken));
    return control;
}

} // namespace

StampEntryDialog::StampEntryDialog(const std::optional<StampSettings>& stamp, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("StampEntryDialog"));
    setWindowTitle(translated(QT_TRANSLATE_NOOP("StampEntryDialog", "Stamp")));
    // The controls must exist before showStamp writes into them.
    buildControls();
    // Used only when no stamp is given, so a new entry starts as a text stamp.
    StampSettings fresh;
    fresh.stampKind = StampKind::CustomText;
    m_stamp = stamp.value_or(fresh);
    showStamp(m_stamp);
    // Called explicitly because showStamp may leave the kind at index 0, which emits no
    // currentIndexChanged, so the connected call would never run.
    updateEnabling();
}

void StampEntryDialog::buildControls() {
    auto* form = new QFormLayout;
    m_c.kind = named(new QComboBox(this), "StampEntryKind",
                     QT_TRANSLATE_NOOP("StampEntryDialog", "Kind of stamp"));
    m_c.kind->addItems({translated(QT_TRANSLATE_NOOP("StampEntryDialog", "Text")),
                        translated(QT_TRANSLATE_NOOP("StampEntryDialog", "Picture"))});
    form->addRow(translated(QT_TRANSLATE_NOOP("StampEntryDialog", "&Kind:")), m_c.kind);

    m_c.text = named(new QLineEdit(this), "StampEntryText",
                     QT_TRANSLATE_NOOP("StampEntryDialog", "Text to stamp"));
    // The line edit holds one line, so a line break is typed as the two characters backslash and
    // n; showStamp and shownStamp convert between the two forms.
    m_c.text->setToolTip(translated(QT_TRANSLATE_NOOP(
        "StampEntryDialog", "%Page is the page's number, %EndPage the number of pages, %Bates "
                            "a Bates number; \\n starts a new line.")));
    form->addRow(translated(QT_TRANSLATE_NOOP("StampEntryDialog", "&Text:")), m_c.text);

    auto* pictureRow = new QHBoxLayout;
    m_c.picture = named(new QLineEdit(this), "StampEntryPicture",
                        QT_TRANSLATE_NOOP("StampEntryDialog", "Picture file"));
    m_c.pictureBrowse =
        named(new QPushButton(QStringLiteral("..."), this), "StampEntryPictureBrowse",
              QT_TRANSLATE_NOOP("StampEntryDialog", "Choose the picture file"));
    pictureRow->addWidget(m_c.picture, 1);
    pictureRow->addWidget(m_c.pictureBrowse);
    // A separate label is needed because the field is a layout, and a layout cannot be a label's
    // buddy; without it the &P mnemonic would have no target.
    auto* pictureLabel =
        new QLabel(translated(QT_TRANSLATE_NOOP("StampEntryDialog", "&Picture:")), this);
    pictureLabel->setBuddy(m_c.picture);
    form->addRow(pictureLabel, pictureRow);

    auto* sizeRow = new QHBoxLayout;
    m_c.pictureSizing = named(new QComboBox(this), "StampEntryPictureSizing",
                              QT_TRANSLATE_NOOP("StampEntryDialog", "How the picture is sized"));
    // In the order of ImageSizing.
    m_c.pictureSizing->addItems(
        {translated(QT_TRANSLATE_NOOP("StampEntryDialog", "Its own size")),
         translated(QT_TRANSLATE_NOOP("StampEntryDialog", "Scaled by")),
         translated(QT_TRANSLATE_NOOP("StampEntryDialog", "Width in points")),
         translated(QT_TRANSLATE_NOOP("StampEntryDialog", "Height in points"))});
    // Its range is set in showStamp, before the value, so that large sizes are not clamped to the
    // spin box's default range.
    m_c.pictureSize = named(new QDoubleSpinBox(this), "StampEntryPictureSize",
                            QT_TRANSLATE_NOOP("StampEntryDialog", "Scale, width or height"));
    m_c.pictureSize->setDecimals(3);
    sizeRow->addWidget(m_c.pictureSizing);
    sizeRow->addWidget(m_c.pictureSize, 1);
    auto* sizeLabel =
        new QLabel(translated(QT_TRANSLATE_NOOP("StampEntryDialog", "Picture s&ize:")), this);
    sizeLabel->setBuddy(m_c.pictureSizing);
    form->addRow(sizeLabel, sizeRow);

    m_c.position = named(new QComboBox(this), "StampEntryPosition",
                         QT_TRANSLATE_NOOP("StampEntryDialog", "Position"));
    // The combo's index matches the index into StampChoices::positions(), which shownStamp uses to
    // look the position's name up again; the display text is translated under the "StampChoices"
    // context.
    for (const QString& position : StampChoices::positions())
        m_c.position->addItem(
            QCoreApplication::translate("StampChoices", position.toLatin1().constData()));
    form->addRow(translated(QT_TRANSLATE_NOOP("StampEntryDialog", "P&osition:")), m_c.position);

    m_c.font =
        named(new QComboBox(this), "StampEntryFont", QT_TRANSLATE_NOOP("StampEntryDialog", "Font"));
    m_c.font->addItems(StampChoices::fonts());
    form->addRow(translated(QT_TRANSLATE_NOOP("StampEntryDialog", "&Font:")), m_c.font);
    m_c.fontSize = named(new QLineEdit(this), "StampEntryFontSize",
                         QT_TRANSLATE_NOOP("StampEntryDialog", "Font size"));
    form->addRow(translated(QT_TRANSLATE_NOOP("StampEntryDialog", "Font si&ze:")), m_c.fontSize);
    // Its text and background are set by showColor, not here.
    m_c.color = named(new QPushButton(this), "StampEntryColor",
                      QT_TRANSLATE_NOOP("StampEntryDialog", "Colour of the text"));
    form->addRow(translated(QT_TRANSLATE_NOOP("StampEntryDialog", "&Colour:")), m_c.color);

    m_c.pages = named(new QLineEdit(this), "StampEntryPages",
                      QT_TRANSLATE_NOOP("StampEntryDialog", "Pages to stamp"));
    m_c.pages->setToolTip(translated(QT_TRANSLATE_NOOP(
        "StampEntryDialog", "all, first, last, odd, even, or page numbers and ranges such as "
                            "1,3-5,8-")));
    form->addRow(translated(QT_TRANSLATE_NOOP("StampEntryDialog", "Pa&ges:")), m_c.pages);
    m_c.opacity = named(new QSpinBox(this), "StampEntryOpacity",
                        QT_TRANSLATE_NOOP("StampEntryDialog", "Opacity in percent"));
    // Opacity and angle take their ranges from the option table, so the dialog accepts what the
    // option itself accepts.
    const settings::OptionInfo& opacity = settings::optionInfo(settings::Option::Opacity);
    m_c.opacity->setRange(static_cast<int>(opacity.low), static_cast<int>(opacity.high));
    m_c.opacity->setSuffix(QStringLiteral(" %"));
    form->addRow(translated(QT_TRANSLATE_NOOP("StampEntryDialog", "Opacit&y:")), m_c.opacity);

    auto* angleRow = new QHBoxLayout;
    // When checked, the stamp keeps no angle of its own and the angle spin box is disabled.
    m_c.positionAngle =
        named(new QCheckBox(translated(QT_TRANSLATE_NOOP("StampEntryDialog", "The position's own")),
                            this),
              "StampEntryPositionAngle",
              QT_TRANSLATE_NOOP("StampEntryDialog", "Use the position's own angle"));
    m_c.angle = named(new QDoubleSpinBox(this), "StampEntryAngle",
                      QT_TRANSLATE_NOOP("StampEntryDialog", "Angle in degrees"));
    const settings::OptionInfo& angle = settings::optionInfo(settings::Option::Angle);
    m_c.angle->setDecimals(angle.decimals);
    m_c.angle->setRange(angle.low, angle.high);
    m_c.angle->setSuffix(QStringLiteral("°"));
    angleRow->addWidget(m_c.positionAngle);
    angleRow->addWidget(m_c.angle, 1);
    auto* angleLabel =
        new QLabel(translated(QT_TRANSLATE_NOOP("StampEntryDialog", "&Angle:")), this);
    angleLabel->setBuddy(m_c.angle);
    form->addRow(angleLabel, angleRow);
    m_c.under = named(
        new QCheckBox(
            translated(QT_TRANSLATE_NOOP("StampEntryDialog", "&Under the page's content")), this),
        "StampEntryUnder", QT_TRANSLATE_NOOP("StampEntryDialog", "Stamp under the page's content"));
    form->addRow(m_c.under);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_c.okButton = buttons->button(QDialogButtonBox::Ok);
    m_c.cancelButton = buttons->button(QDialogButtonBox::Cancel);
    // The button texts are set explicitly so they are translated under this dialog's context.
    m_c.okButton->setText(translated(QT_TRANSLATE_NOOP("StampEntryDialog", "OK")));
    m_c.cancelButton->setText(translated(QT_TRANSLATE_NOOP("StampEntryDialog", "Cancel")));
    // accept is overridden below, so OK checks the stamp before the dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &StampEntryDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &StampEntryDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // Connected after the combo boxes are filled, so the items added while building do not trigger
    // updateEnabling early.
    connect(m_c.kind, &QComboBox::currentIndexChanged, this, &StampEntryDialog::updateEnabling);
    connect(m_c.pictureSizing, &QComboBox::currentIndexChanged, this,
            &StampEntryDialog::updateEnabling);
    connect(m_c.positionAngle, &QCheckBox::toggled, this, &StampEntryDialog::updateEnabling);
    connect(m_c.pictureBrowse, &QPushButton::clicked, this, &StampEntryDialog::choosePicture);
    connect(m_c.color, &QPushButton::clicked, this, &StampEntryDialog::chooseColor);
}

void StampEntryDialog::showStamp(const StampSettings& s) {
    // The kind shown follows whether a picture file is set, not stampKind.
    const bool picture = !s.imageFile.isEmpty();
    m_c.kind->setCurrentIndex(picture ? kPictureKind : kTextKind);
    QString text = s.customText;
    // For example "Draft\nCopy" with a real line break is shown as Draft\nCopy, with a literal
    // backslash.
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    m_c.text->setText(text);
    m_c.picture->setText(QDir::toNativeSeparators(s.imageFile));
    // The sizing combo's items follow ImageSizing's order, so the enum value is the index.
    m_c.pictureSizing->setCurrentIndex(static_cast<int>(s.imageSizing));
    // Must come before setValue: a QDoubleSpinBox would clamp a size above its current maximum.
    m_c.pictureSize->setRange(0, 100000);
    m_c.pictureSize->setValue(s.imageSize);
    m_c.position->setCurrentIndex(s.positionIndex);
    // findText gives -1 for a font not in the list; in that case the first font is shown.
    m_c.font->setCurrentIndex(std::max<int>(0, m_c.font->findText(s.fontName)));
    m_c.fontSize->setText(s.fontSize);
    // Kept in a member because the colour button shows the value but cannot hold it.
    m_color = s.colorValue;
    showColor();
    m_c.pages->setText(s.pages);
    m_c.opacity->setValue(s.opacityPercent);
    // A stamp without an angle checks "The position's own", and the spin box then shows 0.
    m_c.positionAngle->setChecked(!s.angle);
    m_c.angle->setValue(s.angle.value_or(0));
    m_c.under->setChecked(s.underneath);
}

void StampEntryDialog::updateEnabling() {
    // Text controls and picture controls are never enabled together.
    const bool picture = m_c.kind->currentIndex() == kPictureKind;
    for (QWidget* textControl :
         {static_cast<QWidget*>(m_c.text), static_cast<QWidget*>(m_c.font),
          static_cast<QWidget*>(m_c.fontSize), static_cast<QWidget*>(m_c.color)})
        textControl->setEnabled(!picture);
    for (QWidget* pictureControl :
         {static_cast<QWidget*>(m_c.picture), static_cast<QWidget*>(m_c.pictureBrowse),
          static_cast<QWidget*>(m_c.pictureSizing)})
        pictureControl->setEnabled(picture);
    // With ImageSizing::Own the size is ignored, since shownStamp then uses 1.0, so the spin box
    // is disabled.
    m_c.pictureSize->setEnabled(picture && m_c.pictureSizing->currentIndex() !=
                                               static_cast<int>(ImageSizing::Own));
    m_c.angle->setEnabled(!m_c.positionAngle->isChecked());
}

void StampEntryDialog::choosePicture() {
    // The file dialog starts in the folder of the path already typed, or in its own default folder
    // when the field is blank.
    const QString current = m_c.picture->text().trimmed();
    const QStringList chosen = ui::dialogs().openFileNames(
        translated(QT_TRANSLATE_NOOP("StampEntryDialog", "Choose the Picture to Stamp")),
        current.isEmpty() ? QString() : QFileInfo(current).absolutePath(),
        translated(QT_TRANSLATE_NOOP("StampEntryDialog",
                                     "Pictures (*.png *.jpg *.jpeg *.svg *.pdf);;All files (*)")));
    // Cancelling leaves the typed path unchanged; of several chosen files only the first is used.
    if (!chosen.isEmpty())
        m_c.picture->setText(QDir::toNativeSeparators(chosen.first()));
}

void StampEntryDialog::chooseColor() {
    // The stored value is converted to a QColor for the picker and back again afterwards; a
    // cancelled or invalid choice leaves m_color as it was.
    const std::optional<QColor> chosen = ui::dialogs().chooseColor(colorFromValue(m_color));
    if (chosen && chosen->isValid()) {
        m_color = valueFromColor(*chosen);
        showColor();
    }
}

void StampEntryDialog::showColor() {
    const QColor color = colorFromValue(m_color);
    m_c.color->setText(color.name());
    // The label text switches between white and black according to the colour's lightness, so it
    // stays readable, for example white text on #000000.
    m_c.color->setStyleSheet(QStringLiteral("background-color: %1; color: %2")
                                 .arg(color.name(), color.lightness() < 128
                                                        ? QStringLiteral("white")
                                                        : QStringLiteral("black")));
}

// The stamp the controls show, or why it cannot be stamped.
std::optional<StampSettings> StampEntryDialog::shownStamp(QString* problem) const {
    // What the dialog does not show (the distance from the edge) stays as it was.
    StampSettings s = m_stamp;
    // Both are cleared first, so a text stamp carries no picture file (showStamp would otherwise
    // show it as a picture) and an angle is set only when one is chosen below.
    s.imageFile.clear();
    s.angle.reset();
    const bool picture = m_c.kind->currentIndex() == kPictureKind;
    if (picture) {
        // The run reads the list from a folder of its own: the picture's path must not depend
        // on where it is read from.
        s.imageFile = QFileInfo(m_c.picture->text().trimmed()).absoluteFilePath();
        *problem = pictureProblem(m_c.picture->text().trimmed());
        // The combo's index is cast straight to ImageSizing, relying on the item order noted in
        // buildControls.
        s.imageSizing = static_cast<ImageSizing>(m_c.pictureSizing->currentIndex());
        s.imageSize = s.imageSizing == ImageSizing::Own ? 1.0 : m_c.pictureSize->value();
        // Only the first problem found is reported; for Own the fixed size 1.0 is never checked.
        if (problem->isEmpty() && !isUsableImageSize(s.imageSizing, s.imageSize) &&
            s.imageSizing != ImageSizing::Own)
            *problem = translated(QT_TRANSLATE_NOOP("StampEntryDialog",
                                                    "The picture's size %1 is out of range."))
                           .arg(s.imageSize);
    } else {
        s.stampKind = StampKind::CustomText;
        s.customText = m_c.text->text();
        // Turns the typed two-character \n back into a line break, the reverse of showStamp.
        s.customText.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        s.fontName = m_c.font->currentText();
        s.fontSize = m_c.fontSize->text().trimmed();
        s.colorValue = m_color;
        // Each branch assigns *problem before it is read, so the caller's string need not start
        // empty, but the pointer must not be null.
        if (showsNothing(s.customText))
            *problem = translated(QT_TRANSLATE_NOOP("StampEntryDialog",
                                                    "The text is empty: type the text to stamp."));
        else
            *problem = fontSizeProblem(s.fontSize);
    }
    s.positionIndex = m_c.position->currentIndex();
    // QList::value returns an empty name when the index is out of range, for example -1 when the
    // combo is empty.
    s.positionName = StampChoices::positions().value(s.positionIndex);
    const std::optional<QString> pages = normalizedPages(m_c.pages->text());
    // An unreadable pages text is reported only when nothing else is wrong.
    if (problem->isEmpty() && !pages)
        *problem =
            translated(QT_TRANSLATE_NOOP("StampEntryDialog", "\"%1\" is not a list of pages."))
                .arg(m_c.pages->text());
    s.pages = pages.value_or(QStringLiteral("all"));
    s.opacityPercent = m_c.opacity->value();
    // Mirrors showStamp: a checked "position's own" box leaves the angle unset.
    if (!m_c.positionAngle->isChecked())
        s.angle = m_c.angle->value();
    s.underneath = m_c.under->isChecked();
    // Every field is filled before this check, but any problem discards the stamp and leaves the
    // message in *problem.
    if (!problem->isEmpty())
        return std::nullopt;
    return s;
}

// Only a stamp without problems replaces m_stamp, so after a refused OK or after Cancel, stamp()
// still returns the stamp the dialog started with.
void StampEntryDialog::accept() {
    QString problem;
    const std::optional<StampSettings> shown = shownStamp(&problem);
    if (!shown) {
        ui::showMessage(problem);
        return;
    }
    m_stamp = *shown;
    QDialog::accept();
}
