/*
 * Edits the stored stamp options that the main window does not show: pages, look, picture, further
 * stamps, numbers and how a run saves results. The constructor builds the controls, fills them
 * from the store and sets which are usable. Beside the controls the dialog keeps the edge distance
 * in points, the picture's sizing and size, and the further stamps' lines, so unit and sizing
 * changes never round or lose them; m_converting tells the value handlers to ignore changes the
 * code makes itself. shownOptions gathers everything; accept checks it, writes it and may hand a
 * preset text to the window.
 */
#include "gui/options/MoreOptionsDialog.h"

#include "app/PresetFile.h"
#include "core/settings/OptionTable.h"
#include "core/settings/SettingsKeys.h"
#include "core/stamping/MoreOptions.h"
#include "core/stamping/ResultName.h"
#include "core/stamping/RunChecks.h"
#include "core/stamping/RunPlan.h"
#include "core/ui/Dialogs.h"
#include "gui/options/StampEntryDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The pages choices in the order of the list; the last one takes the list box's text.
const char* const kPageKeywords[] = {"all", "first", "last", "odd", "even"};
// Equals the number of keywords, so the list choice's index is also what the keyword search gives
// when nothing matches: a stored "1,3-5" finds no keyword and gives 5.
constexpr int kPageListChoice = 5;

// Never less than one, whatever thread count is reported.
int processorCores() {
    return std::max(1, QThread::idealThreadCount());
}

// Sets the object name as given and the accessible name translated in this dialog's context, so
// callers mark `spoken` with QT_TRANSLATE_NOOP in that same context; returns the control so
// creating and naming fit one expression.
template <typename Control> Control* named(Control* control, const char* name, const char* spoken) {
    control->setObjectName(QString::fromLatin1(name));
    control->setAccessibleName(QCoreApplication::translate("MoreOptionsDialog", spoken));
    return control;
}

// The option's range on a spin box, and its help for a screen reader.
void takeRange(QSpinBox* box, settings::Option option) {
    const settings::OptionInfo& row = settings::optionInfo(option);
    // The table's bounds are converted to int for the integer box, so a fractional bound loses its
    // fraction.
    box->setRange(static_cast<int>(row.low), static_cast<int>(row.high));
    box->setAccessibleDescription(settings::helpText(option));
}

void takeRange(QDoubleSpinBox* box, settings::Option option) {
    const settings::OptionInfo& row = settings::optionInfo(option);
    // Decimals are set first because changing them can alter an existing range and value; the
    // range then keeps the precision the box shows.
    box->setDecimals(row.decimals);
    box->setRange(row.low, row.high);
    box->setAccessibleDescription(settings::helpText(option));
}

// The number of tool processes that "one per core" stands for, as the jobs box can show it.
int jobsPerCore() {
    const settings::OptionInfo& row = settings::optionInfo(settings::Option::ParallelJobs);
    // Clamped into the option's own range so the box can show it as it is: with a range of 1 to 8,
    // twelve cores give 8. shownOptions compares the box with this same number.
    return std::clamp(processorCores(), static_cast<int>(row.low), static_cast<int>(row.high));
}

// A PDF picture may be any of its pages; the other kinds have one.
bool isPdfPath(const QString& path) {
    // Trimmed so trailing spaces do not hide the extension; the comparison ignores case, so
    // "Scan.PDF" counts.
    return QFileInfo(path.trimmed()).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) ==
           0;
}

// How the list shows a further stamp: its kind, its text or picture, where it goes and, for a
// text, its font and size. A line this program cannot read is shown as it is.
QString stampCaption(const QString& line) {
    // Passes no place for a reason: an unreadable line is simply shown as written.
    const std::optional<StampSettings> stamp = stampFromLine(line, nullptr);
    if (!stamp)
        return line;
    // The position name is looked up as a source text of the "StampChoices" context, so it shows
    // translated when the stored name is that untranslated text.
    const QString where =
        QCoreApplication::translate("StampChoices", stamp->positionName.toLatin1().constData());
    // A picture stamp shows its file's name, without folders.
    if (!stamp->imageFile.isEmpty())
        return QCoreApplication::translate("MoreOptionsDialog", "Picture %1, %2")
            .arg(QFileInfo(stamp->imageFile).fileName(), where);
    QString text = stamp->customText;
    // Line breaks become spaces so a text of several lines stays one row of the list.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QCoreApplication::translate("MoreOptionsDialog", "Text \"%1\", %2, %3 %4")
        .arg(text, where, stamp->fontName, stamp->fontSize);
}

// The label of a row whose field is a layout: a form shows its "&" as the mnemonic only when it
// knows which control the label leads to.
QLabel* labelFor(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

// %Page and %EndPage stay as written for the stamping to fill in; translators may move them. Used
// for the preset's tooltip and as the text accept hands to the window.
QString MoreOptionsDialog::pageNumbersText() {
    return QCoreApplication::translate("MoreOptionsDialog", "Page %Page of %EndPage");
}

// `useCustomText` may be empty; accept then sets no custom text. Controls must exist before
// loading fills them, and updateEnabling runs last because some loaded values are set with no
// signal reaching it.
MoreOptionsDialog::MoreOptionsDialog(std::function<void(const QString&)> useCustomText,
                                     QWidget* parent)
    : QDialog(parent), m_useCustomText(std::move(useCustomText)) {
    setObjectName(QStringLiteral("MoreOptionsDialog"));
    setWindowTitle(QCoreApplication::translate("MoreOptionsDialog", "More Options"));
    buildControls();
    loadStoredOptions();
    updateEnabling();
}

// Builds the groups one after another and puts them in the scroll area in display order; the page,
// angle and unit handlers are connected at the end, before loadStoredOptions first sets the
// controls.
void MoreOptionsDialog::buildControls() {
    auto* pages = new QGroupBox(QCoreApplication::translate("MoreOptionsDialog", "Pages"), this);
    auto* pagesRow = new QHBoxLayout(pages);
    m_c.pagesChoice = named(new QComboBox(pages), "PagesChoice",
                            QT_TRANSLATE_NOOP("MoreOptionsDialog", "Pages to stamp"));
    // The first five items follow kPageKeywords and the last is kPageListChoice; loadStoredOptions
    // and shownOptions use the index directly.
    m_c.pagesChoice->addItems({QCoreApplication::translate("MoreOptionsDialog", "All pages"),
                               QCoreApplication::translate("MoreOptionsDialog", "First page"),
                               QCoreApplication::translate("MoreOptionsDialog", "Last page"),
                               QCoreApplication::translate("MoreOptionsDialog", "Odd pages"),
                               QCoreApplication::translate("MoreOptionsDialog", "Even pages"),
                               QCoreApplication::translate("MoreOptionsDialog", "These pages:")});
    m_c.pagesList = named(new QLineEdit(pages), "PagesList",
                          QT_TRANSLATE_NOOP("MoreOptionsDialog", "Page numbers and ranges"));
    m_c.pagesList->setPlaceholderText(QStringLiteral("1,3-5,8-"));
    m_c.pagesList->setToolTip(QCoreApplication::translate(
        "MoreOptionsDialog",
        "Page numbers and ranges separated by commas; \"8-\" means page 8 to the "
        "end."));
    pagesRow->addWidget(m_c.pagesChoice);
    pagesRow->addWidget(m_c.pagesList, 1);

    auto* look =
        new QGroupBox(QCoreApplication::translate("MoreOptionsDialog", "Appearance"), this);
    auto* lookForm = new QFormLayout(look);
    m_c.opacity = named(new QSpinBox(look), "Opacity",
                        QT_TRANSLATE_NOOP("MoreOptionsDialog", "Opacity in percent"));
    takeRange(m_c.opacity, settings::Option::Opacity);
    m_c.opacity->setSuffix(QStringLiteral(" %"));
    lookForm->addRow(QCoreApplication::translate("MoreOptionsDialog", "&Opacity:"), m_c.opacity);

    auto* angleRow = new QHBoxLayout;
    // When checked, shownOptions stores no angle at all, and updateEnabling disables the angle
    // box.
    m_c.positionAngle = named(
        new QCheckBox(QCoreApplication::translate("MoreOptionsDialog", "The position's own"), look),
        "PositionAngle", QT_TRANSLATE_NOOP("MoreOptionsDialog", "Use the position's own angle"));
    m_c.angle = named(new QDoubleSpinBox(look), "Angle",
                      QT_TRANSLATE_NOOP("MoreOptionsDialog", "Angle in degrees"));
    takeRange(m_c.angle, settings::Option::Angle);
    m_c.angle->setSuffix(QStringLiteral("°"));
    angleRow->addWidget(m_c.positionAngle);
    angleRow->addWidget(m_c.angle, 1);
    lookForm->addRow(
        labelFor(QCoreApplication::translate("MoreOptionsDialog", "&Angle:"), m_c.angle, look),
        angleRow);

    auto* layerRow = new QHBoxLayout;
    // Both buttons have the same parent and no other radio button shares it, so Qt's automatic
    // exclusivity makes them one choice.
    m_c.over = named(
        new QRadioButton(
            QCoreApplication::translate("MoreOptionsDialog", "O&ver the page's content"), look),
        "Over", QT_TRANSLATE_NOOP("MoreOptionsDialog", "Stamp over the page's content"));
    m_c.under = named(
        new QRadioButton(
            QCoreApplication::translate("MoreOptionsDialog", "&Under the page's content"), look),
        "Under", QT_TRANSLATE_NOOP("MoreOptionsDialog", "Stamp under the page's content"));
    layerRow->addWidget(m_c.over);
    layerRow->addWidget(m_c.under);
    lookForm->addRow(QCoreApplication::translate("MoreOptionsDialog", "Layer:"), layerRow);

    auto* distanceRow = new QHBoxLayout;
    m_c.edgeDistance =
        named(new QDoubleSpinBox(look), "EdgeDistance",
              QT_TRANSLATE_NOOP("MoreOptionsDialog", "Distance from the edge of the page"));
    takeRange(m_c.edgeDistance, settings::Option::EdgeDistance);
    // Index 0 is points and 1 millimetres, the same numbering m_shownUnit and showDistanceIn use.
    m_c.edgeUnit = named(new QComboBox(look), "EdgeDistanceUnit",
                         QT_TRANSLATE_NOOP("MoreOptionsDialog", "Unit of the distance"));
    m_c.edgeUnit->addItems({QCoreApplication::translate("MoreOptionsDialog", "points"),
                            QCoreApplication::translate("MoreOptionsDialog", "millimetres")});
    distanceRow->addWidget(m_c.edgeDistance, 1);
    distanceRow->addWidget(m_c.edgeUnit);
    lookForm->addRow(
        labelFor(QCoreApplication::translate("MoreOptionsDialog", "&Distance from the edge:"),
                 m_c.edgeDistance, look),
        distanceRow);

    // Built here but placed after the appearance group, in the list handed to the scroll area
    // below.
    QWidget* picture = buildPictureControls();
    QWidget* stampList = buildStampListControls();

    auto* numbers =
        new QGroupBox(QCoreApplication::translate("MoreOptionsDialog", "Numbers"), this);
    auto* numbersForm = new QFormLayout(numbers);
    m_c.pageNumbersPreset =
        named(new QPushButton(
                  QCoreApplication::translate("MoreOptionsDialog", "Stamp &Page Numbers"), numbers),
              "PageNumbersPreset", QT_TRANSLATE_NOOP("MoreOptionsDialog", "Stamp page numbers"));
    // The two presets are toggle buttons, not actions: they only take effect in accept.
    m_c.pageNumbersPreset->setCheckable(true);
    m_c.pageNumbersPreset->setToolTip(
        QCoreApplication::translate("MoreOptionsDialog", "On OK the custom text becomes \"%1\".")
            .arg(pageNumbersText()));
    numbersForm->addRow(m_c.pageNumbersPreset);
    m_c.batesPrefix = named(new QLineEdit(numbers), "BatesPrefix",
                            QT_TRANSLATE_NOOP("MoreOptionsDialog", "Bates number prefix"));
    m_c.batesStart = named(new QSpinBox(numbers), "BatesStart",
                           QT_TRANSLATE_NOOP("MoreOptionsDialog", "First Bates number"));
    takeRange(m_c.batesStart, settings::Option::BatesStart);
    m_c.batesDigits = named(new QSpinBox(numbers), "BatesDigits",
                            QT_TRANSLATE_NOOP("MoreOptionsDialog", "Digits of a Bates number"));
    takeRange(m_c.batesDigits, settings::Option::BatesDigits);
    // The box shows this text in place of its minimum value, the low end of the option's range.
    m_c.batesDigits->setSpecialValueText(
        QCoreApplication::translate("MoreOptionsDialog", "as many as needed"));
    m_c.batesPreset = named(
        new QPushButton(QCoreApplication::translate("MoreOptionsDialog", "Stamp &Bates Numbers"),
                        numbers),
        "BatesPreset", QT_TRANSLATE_NOOP("MoreOptionsDialog", "Stamp Bates numbers"));
    m_c.batesPreset->setCheckable(true);
    m_c.batesPreset->setToolTip(QCoreApplication::translate(
        "MoreOptionsDialog", "On OK the custom text becomes the prefix followed by %Bates."));
    numbersForm->addRow(QCoreApplication::translate("MoreOptionsDialog", "Bates pr&efix:"),
                        m_c.batesPrefix);
    numbersForm->addRow(QCoreApplication::translate("MoreOptionsDialog", "&First number:"),
                        m_c.batesStart);
    numbersForm->addRow(QCoreApplication::translate("MoreOptionsDialog", "D&igits:"),
                        m_c.batesDigits);
    numbersForm->addRow(m_c.batesPreset);
    // One preset at a time: each replaces the custom text.
    connect(m_c.pageNumbersPreset, &QPushButton::toggled, this, [this](bool on) {
        // Unchecking one leaves the other as it is, so both may be off.
        if (on)
            m_c.batesPreset->setChecked(false);
    });
    connect(m_c.batesPreset, &QPushButton::toggled, this, [this](bool on) {
        if (on)
            m_c.pageNumbersPreset->setChecked(false);
    });

    auto* run = new QGroupBox(QCoreApplication::translate("MoreOptionsDialog", "Run"), this);
    auto* runForm = new QFormLayout(run);
    m_c.existingResult =
        named(new QComboBox(run), "ExistingResult",
              QT_TRANSLATE_NOOP("MoreOptionsDialog", "When a result file already exists"));
    // Item order follows ExistingResult: loadStoredOptions and shownOptions cast between the index
    // and the enum.
    m_c.existingResult->addItems(
        {QCoreApplication::translate("MoreOptionsDialog", "Replace it"),
         QCoreApplication::translate("MoreOptionsDialog", "Skip the file"),
         QCoreApplication::translate("MoreOptionsDialog", "Save under a numbered name")});
    runForm->addRow(QCoreApplication::translate("MoreOptionsDialog", "When a &result exists:"),
                    m_c.existingResult);
    m_c.keepModifiedTime = named(
        new QCheckBox(
            QCoreApplication::translate("MoreOptionsDialog", "&Keep the source's modified time"),
            run),
        "KeepModifiedTime",
        QT_TRANSLATE_NOOP("MoreOptionsDialog", "Keep the source's modified time on the result"));
    runForm->addRow(m_c.keepModifiedTime);
    m_c.keepFolderStructure = named(
        new QCheckBox(
            QCoreApplication::translate("MoreOptionsDialog", "Keep the folder &structure"), run),
        "KeepFolderStructure",
        QT_TRANSLATE_NOOP("MoreOptionsDialog",
                          "Keep the folder structure under the output folder"));
    m_c.keepFolderStructure->setToolTip(QCoreApplication::translate(
        "MoreOptionsDialog",
        "Only with \"Save results to this folder\": each result goes under the "
        "output folder at its source's path below the folder the source was "
        "found in, so files of the same name from different folders never "
        "meet."));
    m_c.keepFolderStructure->setAccessibleDescription(m_c.keepFolderStructure->toolTip());
    runForm->addRow(m_c.keepFolderStructure);
    m_c.jobs = named(new QSpinBox(run), "ParallelJobs",
                     QT_TRANSLATE_NOOP("MoreOptionsDialog", "Files stamped at once"));
    takeRange(m_c.jobs, settings::Option::ParallelJobs);
    runForm->addRow(QCoreApplication::translate("MoreOptionsDialog", "Files stamped at o&nce:"),
                    m_c.jobs);
    m_c.resultName = named(new QLineEdit(run), "ResultNamePattern",
                           QT_TRANSLATE_NOOP("MoreOptionsDialog", "Result name"));
    m_c.resultName->setToolTip(QCoreApplication::translate(
        "MoreOptionsDialog",
        "The result's name before its extension. Fields: {name} the source's name, {ext} its "
        "extension, {date} and {time} of the run, {n} the position in the list, {bates-first} "
        "and {bates-last} the Bates numbers, {folder} the source's folder."));
    m_c.resultName->setAccessibleDescription(m_c.resultName->toolTip());
    runForm->addRow(QCoreApplication::translate("MoreOptionsDialog", "Result na&me:"),
                    m_c.resultName);
    m_c.resultNamePreview = named(new QLabel(run), "ResultNamePreview",
                                  QT_TRANSLATE_NOOP("MoreOptionsDialog", "Result name preview"));
    // Plain text, so a pattern or file name containing "<" is shown as typed and not taken as
    // markup.
    m_c.resultNamePreview->setTextFormat(Qt::PlainText);
    m_c.resultNamePreview->setWordWrap(true);
    runForm->addRow(QString(), m_c.resultNamePreview);
    // Recomputed at every keystroke, showing at once whether the pattern is usable.
    connect(m_c.resultName, &QLineEdit::textChanged, this,
            &MoreOptionsDialog::updateResultNamePreview);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_c.okButton = buttons->button(QDialogButtonBox::Ok);
    m_c.cancelButton = buttons->button(QDialogButtonBox::Cancel);
    // Enter and Escape press these; a platform's own mnemonics on them (Alt+O, Alt+C) would
    // take letters the options use.
    m_c.okButton->setText(QCoreApplication::translate("MoreOptionsDialog", "OK"));
    m_c.cancelButton->setText(QCoreApplication::translate("MoreOptionsDialog", "Cancel"));
    m_c.okButton->setAccessibleName(QCoreApplication::translate("MoreOptionsDialog", "OK"));
    m_c.cancelButton->setAccessibleName(QCoreApplication::translate("MoreOptionsDialog", "Cancel"));
    // accepted goes to the overridden accept, which can refuse and keep the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &MoreOptionsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &MoreOptionsDialog::reject);

    // The options scroll where the screen is lower than they are tall; OK and Cancel stay in
    // sight below them.
    auto* options = new QWidget(this);
    auto* optionsLayout = new QVBoxLayout(options);
    optionsLayout->setContentsMargins(0, 0, 0, 0);
    // Display order of the groups, top to bottom.
    for (QWidget* part :
         std::initializer_list<QWidget*>{pages, look, picture, stampList, numbers, run})
        optionsLayout->addWidget(part);
    auto* scroller = new QScrollArea(this);
    scroller->setObjectName(QStringLiteral("MoreOptionsScroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    // The options widget takes the area's width, and with no horizontal scroll bar only the height
    // ever scrolls.
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setWidget(options);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroller, 1);
    layout->addWidget(buttons);
    // Runs after every group is in place, since it measures them.
    fitToScreen(scroller);

    // Connected once the controls exist; loadStoredOptions then sets values through these same
    // handlers.
    connect(m_c.pagesChoice, &QComboBox::currentIndexChanged, this,
            &MoreOptionsDialog::updateEnabling);
    connect(m_c.positionAngle, &QCheckBox::toggled, this, &MoreOptionsDialog::updateEnabling);
    connect(m_c.edgeUnit, &QComboBox::currentIndexChanged, this,
            &MoreOptionsDialog::showDistanceIn);
    // A typed distance replaces the exact one; a conversion for showing does not, so switching
    // the unit back and forth never rounds the stored distance.
    connect(m_c.edgeDistance, &QDoubleSpinBox::valueChanged, this, [this](double shown) {
        // m_shownUnit says how to read the box: in millimetres a typed 10 is stored as 10 /
        // kMillimetresPerPoint points, in points as 10.
        if (!m_converting)
            m_points = m_shownUnit == 1 ? shown / kMillimetresPerPoint : shown;
    });
}

// "Stamp With An Image:", the picture's file and "...", the page of a PDF picture, and its size.
QWidget* MoreOptionsDialog::buildPictureControls() {
    auto* picture =
        new QGroupBox(QCoreApplication::translate("MoreOptionsDialog", "Picture"), this);
    auto* form = new QFormLayout(picture);
    auto* fileRow = new QHBoxLayout;
    m_c.imageChosen = named(
        new QCheckBox(QCoreApplication::translate("MoreOptionsDialog", "Stamp &With An Image:"),
                      picture),
        "StampImageOption",
        QT_TRANSLATE_NOOP("MoreOptionsDialog", "Stamp a picture in place of the text"));
    m_c.imageFile = named(new QLineEdit(picture), "StampImageFile",
                          QT_TRANSLATE_NOOP("MoreOptionsDialog", "Picture file"));
    m_c.imageFile->setToolTip(QCoreApplication::translate(
        "MoreOptionsDialog", "A PNG, JPEG, SVG or PDF file, stamped in place of the text."));
    m_c.imageFile->setAccessibleDescription(m_c.imageFile->toolTip());
    m_c.imageBrowse = named(new QPushButton(QStringLiteral("..."), picture), "StampImageBrowse",
                            QT_TRANSLATE_NOOP("MoreOptionsDialog", "Choose the picture file"));
    fileRow->addWidget(m_c.imageChosen);
    fileRow->addWidget(m_c.imageFile, 1);
    fileRow->addWidget(m_c.imageBrowse);
    form->addRow(fileRow);

    m_c.imagePage = named(new QSpinBox(picture), "StampImagePage",
                          QT_TRANSLATE_NOOP("MoreOptionsDialog", "Page of a PDF picture"));
    // Pages of a PDF picture count from 1; kLastImagePage caps them.
    m_c.imagePage->setRange(1, kLastImagePage);
    form->addRow(QCoreApplication::translate("MoreOptionsDialog", "PDF pa&ge:"), m_c.imagePage);

    auto* sizeRow = new QHBoxLayout;
    m_c.imageSizing = named(new QComboBox(picture), "StampImageSizing",
                            QT_TRANSLATE_NOOP("MoreOptionsDialog", "How the picture is sized"));
    // In the order of ImageSizing.
    m_c.imageSizing->addItems({QCoreApplication::translate("MoreOptionsDialog", "Its own size"),
                               QCoreApplication::translate("MoreOptionsDialog", "Scaled by"),
                               QCoreApplication::translate("MoreOptionsDialog", "To the width"),
                               QCoreApplication::translate("MoreOptionsDialog", "To the height")});
    m_c.imageSize = named(new QDoubleSpinBox(picture), "StampImageSize",
                          QT_TRANSLATE_NOOP("MoreOptionsDialog", "Scale, width or height"));
    sizeRow->addWidget(m_c.imageSizing);
    sizeRow->addWidget(m_c.imageSize, 1);
    form->addRow(labelFor(QCoreApplication::translate("MoreOptionsDialog", "Si&ze:"),
                          m_c.imageSizing, picture),
                 sizeRow);

    // Choosing the picture or typing its file changes which controls are usable: the page box also
    // needs a path ending in .pdf.
    connect(m_c.imageChosen, &QCheckBox::toggled, this, &MoreOptionsDialog::updateEnabling);
    connect(m_c.imageFile, &QLineEdit::textChanged, this, &MoreOptionsDialog::updateEnabling);
    connect(m_c.imageBrowse, &QPushButton::clicked, this, &MoreOptionsDialog::choosePicture);
    connect(m_c.imageSizing, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The sizing set by loadStoredOptions arrives with m_converting on and leaves m_imageSize
        // as stored.
        if (m_converting)
            return;
        const auto sizing = static_cast<ImageSizing>(index);
        // A scale and a length do not convert: a new kind of size starts from the picture's
        // own size (scale 1) or from an inch.
        const bool wasLength =
            m_imageSizing == ImageSizing::Width || m_imageSizing == ImageSizing::Height;
        const bool isLength = sizing == ImageSizing::Width || sizing == ImageSizing::Height;
        // Scale 2 to Width: it was no length and is one, so the size becomes 72 points. Width to
        // Height: both are lengths, so the size stays. From Own the size is always reset, since
        // Own shows 1.
        if (wasLength != isLength || m_imageSizing == ImageSizing::Own)
            m_imageSize = isLength ? 72 : 1;
        m_imageSizing = sizing;
        showImageSize();
        updateEnabling();
    });
    connect(m_c.imageSize, &QDoubleSpinBox::valueChanged, this, [this](double shown) {
        if (m_converting)
            return;
        // A scale is kept as typed; a length goes back to points: 25 shown in points stays 25, in
        // millimetres it becomes 25 / kMillimetresPerPoint.
        m_imageSize = m_imageSizing == ImageSizing::Scale ? shown : shown / shownUnitPerPoint();
    });
    return picture;
}

// The list of stamps: the window's own first, fixed, then the further stamps, each added,
// edited, removed and moved here.
QWidget* MoreOptionsDialog::buildStampListControls() {
    auto* group = new QGroupBox(QCoreApplication::translate("MoreOptionsDialog", "Stamps"), this);
    auto* row = new QHBoxLayout(group);
    // Row 0 of this list is always the window's own stamp, so list row r shows entry r - 1 of
    // m_stampList.
    m_c.stampList = named(new QListWidget(group), "StampList",
                          QT_TRANSLATE_NOOP("MoreOptionsDialog", "Stamps, in the order drawn"));
    m_c.stampList->setMinimumHeight(80);
    row->addWidget(m_c.stampList, 1);
    auto* buttons = new QVBoxLayout;
    // Creates, names and stacks one button; it captures locals by reference and is used only
    // inside this function.
    const auto button = [&](const char* caption, const char* name, const char* spoken) {
        auto* b =
            named(new QPushButton(QCoreApplication::translate("MoreOptionsDialog", caption), group),
                  name, spoken);
        buttons->addWidget(b);
        return b;
    };
    m_c.addStamp = button(QT_TRANSLATE_NOOP("MoreOptionsDialog", "Add S&tamp…"), "AddStamp",
                          QT_TRANSLATE_NOOP("MoreOptionsDialog", "Add a stamp"));
    m_c.editStamp = button(QT_TRANSLATE_NOOP("MoreOptionsDialog", "C&hange…"), "EditStamp",
                           QT_TRANSLATE_NOOP("MoreOptionsDialog", "Edit the stamp"));
    m_c.removeStamp = button(QT_TRANSLATE_NOOP("MoreOptionsDialog", "De&lete"), "RemoveStamp",
                             QT_TRANSLATE_NOOP("MoreOptionsDialog", "Remove the stamp"));
    m_c.stampUp = button(QT_TRANSLATE_NOOP("MoreOptionsDialog", "Up"), "MoveStampUp",
                         QT_TRANSLATE_NOOP("MoreOptionsDialog", "Move the stamp up"));
    m_c.stampDown = button(QT_TRANSLATE_NOOP("MoreOptionsDialog", "Down"), "MoveStampDown",
                           QT_TRANSLATE_NOOP("MoreOptionsDialog", "Move the stamp down"));
    buttons->addStretch(1);
    row->addLayout(buttons);
    // Entry -1 stands for a new stamp, appended when its dialog is accepted.
    connect(m_c.addStamp, &QPushButton::clicked, this, [this] { editStampEntry(-1); });
    connect(m_c.editStamp, &QPushButton::clicked, this,
            [this] { editStampEntry(m_c.stampList->currentRow() - 1); });
    connect(m_c.stampList, &QListWidget::itemDoubleClicked, this,
            [this] { editStampEntry(m_c.stampList->currentRow() - 1); });
    connect(m_c.removeStamp, &QPushButton::clicked, this, [this] {
        const int entry = m_c.stampList->currentRow() - 1;
        // No row selected (entry -2) or the window's own row (entry -1): nothing is removed.
        if (entry < 0 || entry >= m_stampList.size())
            return;
        m_stampList.removeAt(entry);
        showStampList();
        // Selects the stamp that followed the removed one, or the new last row. With three further
        // stamps, removing row 1 selects row 1, the former row 2; removing row 3 gives min(3, 2),
        // row 2.
        m_c.stampList->setCurrentRow(std::min<int>(entry + 1, m_c.stampList->count() - 1));
    });
    connect(m_c.stampUp, &QPushButton::clicked, this, [this] { moveStampEntry(-1); });
    connect(m_c.stampDown, &QPushButton::clicked, this, [this] { moveStampEntry(1); });
    // Each change of selection re-evaluates which buttons apply.
    connect(m_c.stampList, &QListWidget::currentRowChanged, this,
            &MoreOptionsDialog::updateStampButtons);
    return group;
}

// Rebuilds every row from m_stampList, so the widget holds no state of its own; the selection is
// kept by row number.
void MoreOptionsDialog::showStampList() {
    const int current = m_c.stampList->currentRow();
    m_c.stampList->clear();
    m_c.stampList->addItem(QCoreApplication::translate(
        "MoreOptionsDialog", "The window's stamp (or the picture above)"));
    for (const QString& line : std::as_const(m_stampList)) {
        auto* item = new QListWidgetItem(stampCaption(line), m_c.stampList);
        item->setToolTip(line); // the stamp as the tool takes it
    }
    // Clamped to the rows now present: no selection (-1) becomes row 0, and a row past the end
    // after a removal becomes the last; row 0 always exists, so the upper bound never drops below
    // 0.
    m_c.stampList->setCurrentRow(std::clamp(current, 0, m_c.stampList->count() - 1));
    updateStampButtons();
}

// The window's own stamp stays first: it is edited in the window and never moves.
void MoreOptionsDialog::updateStampButtons() {
    const int row = m_c.stampList->currentRow();
    const int entries = static_cast<int>(m_stampList.size());
    // With two further stamps (rows 0 to 2): row 1 may be edited, removed and moved down; row 2
    // may move up but not down; row 0 allows none of these.
    m_c.editStamp->setEnabled(row >= 1);
    m_c.removeStamp->setEnabled(row >= 1);
    m_c.stampUp->setEnabled(row >= 2);
    m_c.stampDown->setEnabled(row >= 1 && row < entries);
}

// Swaps entry and target in m_stampList and keeps the moved stamp selected: row 2 moved by -1
// swaps entries 1 and 0 and selects row 1. A move past either end, or from row 0, does nothing.
void MoreOptionsDialog::moveStampEntry(int by) {
    const int entry = m_c.stampList->currentRow() - 1;
    const int target = entry + by;
    if (entry < 0 || target < 0 || target >= m_stampList.size())
        return;
    m_stampList.swapItemsAt(entry, target);
    showStampList();
    m_c.stampList->setCurrentRow(target + 1);
}

// The stamp dialog for entry `entry` of the further stamps, or for a new one; its "OK" puts
// the stamp into the list.
void MoreOptionsDialog::editStampEntry(int entry) {
    // Only one stamp dialog at a time; an entry past the end is ignored.
    if (m_entryDialog || entry >= m_stampList.size())
        return;
    std::optional<StampSettings> shown;
    if (entry >= 0) {
        QString problem;
        // The reason a line cannot be read goes into `problem` for the message below.
        shown = stampFromLine(m_stampList[entry], &problem);
        if (!shown) {
            // A line edited by hand in the settings file: say what is wrong with it rather
            // than show it as something else.
            ui::showMessage(QCoreApplication::translate("MoreOptionsDialog",
                                                        "This stamp cannot be edited here: %1.")
                                .arg(problem));
            return;
        }
    }
    // open() returns at once; the result arrives through the accepted signal, and `entry` is
    // captured to know which line to replace.
    m_entryDialog = new StampEntryDialog(shown, this);
    connect(m_entryDialog, &QDialog::accepted, this, [this, entry] {
        const QString line = stampLineOf(m_entryDialog->stamp());
        // Replaces the edited line in place, or appends when the entry was new or no longer
        // exists.
        if (entry >= 0 && entry < m_stampList.size())
            m_stampList[entry] = line;
        else
            m_stampList.append(line);
        showStampList();
        // Selects the stamp just saved: entry e sits at row e + 1, and an appended one at the last
        // row, whose number is the list's new size.
        m_c.stampList->setCurrentRow(entry >= 0 ? entry + 1 : static_cast<int>(m_stampList.size()));
    });
    connect(m_entryDialog, &QDialog::finished, this, [this] {
        // deleteLater because the dialog is still emitting its signals; clearing the pointer lets
        // the next stamp dialog open.
        m_entryDialog->deleteLater();
        m_entryDialog = nullptr;
    });
    m_entryDialog->open();
}

// The picture's file from the open-file dialog; choosing one chooses the picture.
void MoreOptionsDialog::choosePicture() {
    // The file dialog starts in the current picture's folder, or with no folder given when the box
    // is empty.
    const QString current = m_c.imageFile->text().trimmed();
    const QString start = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
    const QStringList chosen = ui::dialogs().openFileNames(
        QCoreApplication::translate("MoreOptionsDialog", "Choose the Picture to Stamp"), start,
        QCoreApplication::translate("MoreOptionsDialog",
                                    "Pictures (*.png *.jpg *.jpeg *.svg *.pdf);;All files (*)"));
    if (chosen.isEmpty())
        return;
    // Only the first chosen file is taken. Setting the text and checking the box both reach
    // updateEnabling through their signals.
    m_c.imageFile->setText(QDir::toNativeSeparators(chosen.first()));
    m_c.imageChosen->setChecked(true);
}

double MoreOptionsDialog::shownUnitPerPoint() const {
    // The factor from points to the shown unit: millimetres per point when the distance is shown
    // in millimetres (unit 1), else 1.
    return m_shownUnit == 1 ? kMillimetresPerPoint : 1.0;
}

// The size box for the sizing chosen: a scale as it is, a width or height in the unit of the
// distance from the edge, within the tool's range rounded inwards to the decimals shown.
void MoreOptionsDialog::showImageSize() {
    // m_converting stays on while range and value change, since setRange may clamp the value and
    // each change emits valueChanged, which must not overwrite m_imageSize.
    m_converting = true;
    const bool length = m_imageSizing == ImageSizing::Width || m_imageSizing == ImageSizing::Height;
    const ImageSizeRange range =
        imageSizeRange(m_imageSizing == ImageSizing::Own ? ImageSizing::Scale : m_imageSizing);
    const double perPoint = length ? shownUnitPerPoint() : 1.0;
    const int decimals = length ? 2 : 3;
    const double step = std::pow(10.0, decimals);
    m_c.imageSize->setDecimals(decimals);
    // Rounded inwards: with two decimals, a low of 1.234 in the shown unit becomes 1.24 and a high
    // of 5.678 becomes 5.67, so every value the box takes is within the tool's range.
    m_c.imageSize->setRange(std::ceil(range.low * perPoint * step) / step,
                            std::floor(range.high * perPoint * step) / step);
    m_c.imageSize->setSuffix(!length            ? QString()
                             : m_shownUnit == 1 ? QStringLiteral(" mm")
                                                : QStringLiteral(" pt"));
    m_c.imageSize->setValue(m_imageSizing == ImageSizing::Own ? 1.0 : m_imageSize * perPoint);
    m_converting = false;
}

// As large as the options need, within the screen's free area: the dialog opens whole where
// the screen has room, and scrolls where it has not.
void MoreOptionsDialog::fitToScreen(QScrollArea* scroller) {
    // The options' size as they will be drawn, their style and fonts applied.
    ensurePolished();
    QWidget* options = scroller->widget();
    // adjustSize sets the options' size from their layout's size hint, which the measurements
    // below read.
    options->adjustSize();
    // A label that wraps is as tall as the width it gets makes it.
    const int optionsHeight =
        std::max(options->height(),
                 options->hasHeightForWidth() ? options->heightForWidth(options->width()) : 0);
    // What the dialog holds besides the options: OK and Cancel, the spacing and margins.
    const QSize around = layout()->sizeHint() - scroller->sizeHint();
    // Room for a vertical scroll bar, for when the height is capped and the options scroll.
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // A line to spare: a style may give OK and Cancel icons, and so height, once they show.
    QSize wanted(options->width() + scrollBar + around.width(),
                 optionsHeight + around.height() + fontMetrics().lineSpacing());
    // Without a screen the dialog takes its full wanted size.
    if (const QScreen* shown = screen()) {
        // Room for a title bar and borders, which the window system adds.
        const QSize room = shown->availableGeometry().size() - QSize(16, 48);
        // boundedTo caps each side at the room; expandedTo keeps that room at least 1 by 1 on a
        // very small screen.
        wanted = wanted.boundedTo(room.expandedTo(QSize(1, 1)));
    }
    resize(wanted);
}

// Fills every control from the stored options; the order matters where a control's handler updates
// the dialog's own values.
void MoreOptionsDialog::loadStoredOptions() {
    StampSettings s;
    readStoredMoreOptions(s);
    // Finds the stored pages among the keywords: "odd" gives 3; anything else, a page list, gives
    // kPageListChoice.
    const int keyword =
        static_cast<int>(std::find_if(std::begin(kPageKeywords), std::end(kPageKeywords),
                                      [&](const char* k) { return s.pages == QLatin1String(k); }) -
                         std::begin(kPageKeywords));
    m_c.pagesChoice->setCurrentIndex(keyword);
    if (keyword == kPageListChoice)
        m_c.pagesList->setText(s.pages);
    m_c.opacity->setValue(s.opacityPercent);
    // An absent angle means the position's own: the box then shows 0 and is disabled.
    m_c.positionAngle->setChecked(!s.angle);
    m_c.angle->setValue(s.angle.value_or(0));
    (s.underneath ? m_c.under : m_c.over)->setChecked(true);
    // Set to points before the value so the distance handler stores it unconverted; m_points is
    // then set outright as well.
    m_shownUnit = 0;
    m_c.edgeDistance->setValue(s.edgeDistance);
    m_points = s.edgeDistance;
    const bool millimetres =
        settings::read(settings::Key::EdgeDistanceUnit).trimmed().toLower() == QLatin1String("mm");
    // currentIndexChanged fires only on a change, so millimetres reach showDistanceIn, which sets
    // m_shownUnit to 1, converts range and value and redraws the picture size; points leave the
    // box as it is.
    m_c.edgeUnit->setCurrentIndex(millimetres ? 1 : 0); // converts the shown value
    m_c.batesPrefix->setText(settings::read(settings::Key::BatesPrefix));
    m_c.batesStart->setValue(s.batesStart);
    m_c.batesDigits->setValue(s.batesDigits);
    m_c.existingResult->setCurrentIndex(static_cast<int>(s.existingResult));
    m_c.keepModifiedTime->setChecked(s.keepModifiedTime);
    m_c.keepFolderStructure->setChecked(s.keepFolderStructure);
    // A stored 0 means one job per core and shows as jobsPerCore().
    m_c.jobs->setValue(s.jobs > 0 ? s.jobs : jobsPerCore());
    m_c.resultName->setText(s.resultNamePattern);
    updateResultNamePreview();
    // Whether a picture is used comes from the stamp settings; the path shown comes from its own
    // key, so a path kept while unchosen still appears.
    m_c.imageChosen->setChecked(!s.imageFile.isEmpty());
    m_c.imageFile->setText(settings::read(settings::Key::StampImage));
    m_c.imagePage->setValue(s.imagePage);
    // With m_converting on, the sizing handler ignores this index change; the stored sizing and
    // size are then taken as they are and shown once.
    m_converting = true;
    m_c.imageSizing->setCurrentIndex(static_cast<int>(s.imageSizing));
    m_converting = false;
    m_imageSizing = s.imageSizing;
    m_imageSize = s.imageSize;
    showImageSize();
    // A copy: edits change m_stampList only, and reach the store only through accept.
    m_stampList = s.stampList;
    showStampList();
}

// Shows the result name for a real list entry in the preview; an empty path returns the preview to
// its example.
void MoreOptionsDialog::setResultNameSubject(const QString& path, int position) {
    m_nameSubject = path;
    m_nameSubjectPosition = position;
    updateResultNamePreview();
}

// The name the selected file's result gets (before any number a run may add), or why the
// pattern cannot name results.
void MoreOptionsDialog::updateResultNamePreview() {
    // A pattern problem is shown first, whatever the file; otherwise the name is made for the
    // selected file or, without one, for "report.pdf".
    const QString pattern = m_c.resultName->text();
    const QString problem = resultNamePatternProblem(pattern);
    if (!problem.isEmpty()) {
        m_c.resultNamePreview->setText(
            QCoreApplication::translate("MoreOptionsDialog", "Not usable: %1").arg(problem));
        return;
    }
    const bool example = m_nameSubject.isEmpty();
    const QString subject = example ? QStringLiteral("report.pdf") : m_nameSubject;
    QString problemForFile;
    // Uses the current time and the system locale, so {date} and {time} preview as a run started
    // now would make them, and the stored position for {n}.
    const QString name =
        resultNameOf(pattern, subject, m_nameSubjectPosition, QDateTime::currentDateTime(),
                     QLocale::system(), &problemForFile);
    // A problem with this particular file replaces the name.
    const QString shown = problemForFile.isEmpty() ? name : problemForFile;
    m_c.resultNamePreview->setText(
        example ? QCoreApplication::translate("MoreOptionsDialog", "For example: %1").arg(shown)
                : QCoreApplication::translate("MoreOptionsDialog", "The selected file's result: %1")
                      .arg(shown));
}

// Derives every control's usability from the others' current state, so it can run after any change
// and in any order.
void MoreOptionsDialog::updateEnabling() {
    m_c.pagesList->setEnabled(m_c.pagesChoice->currentIndex() == kPageListChoice);
    m_c.angle->setEnabled(!m_c.positionAngle->isChecked());
    const bool picture = m_c.imageChosen->isChecked();
    // The PDF page box needs both the picture chosen and a path ending in .pdf.
    m_c.imagePage->setEnabled(picture && isPdfPath(m_c.imageFile->text()));
    m_c.imageSizing->setEnabled(picture);
    // Own needs no size, so its box is disabled.
    m_c.imageSize->setEnabled(picture && m_imageSizing != ImageSizing::Own);
}

void MoreOptionsDialog::showDistanceIn(int unitIndex) {
    // Same unit: nothing to convert, and no re-rounding of the shown value.
    if (unitIndex == m_shownUnit)
        return;
    m_shownUnit = unitIndex;
    m_converting = true;
    const double perPoint = unitIndex == 1 ? kMillimetresPerPoint : 1.0;
    // The option's range in the unit shown, rounded inwards to the decimals shown, so that
    // every distance the box takes is in range in points too.
    const settings::OptionInfo& row = settings::optionInfo(settings::Option::EdgeDistance);
    const double step = std::pow(10.0, row.decimals);
    m_c.edgeDistance->setRange(std::ceil(row.low * perPoint * step) / step,
                               std::floor(row.high * perPoint * step) / step);
    // The shown value comes from m_points, so switching mm, pt, mm shows the same millimetres each
    // time.
    m_c.edgeDistance->setValue(m_points * perPoint);
    m_converting = false;
    // A picture width or height shares the distance's unit and is redrawn in it.
    showImageSize();
}

double MoreOptionsDialog::distanceInPoints() const {
    // The exact stored distance, never read back from the rounded box.
    return m_points;
}

// Reads the controls and the dialog's own values into a StampSettings; the only failure is a page
// list that normalizedPages rejects.
std::optional<StampSettings> MoreOptionsDialog::shownOptions() const {
    StampSettings s;
    const int choice = m_c.pagesChoice->currentIndex();
    // A keyword choice stores its keyword: "Odd pages", index 3, stores "odd".
    const std::optional<QString> pages =
        choice == kPageListChoice ? normalizedPages(m_c.pagesList->text())
                                  : std::optional<QString>(QLatin1String(kPageKeywords[choice]));
    if (!pages)
        return std::nullopt;
    s.pages = *pages;
    s.opacityPercent = m_c.opacity->value();
    if (m_c.positionAngle->isChecked())
        s.angle.reset();
    else
        s.angle = m_c.angle->value();
    s.underneath = m_c.under->isChecked();
    s.edgeDistance = distanceInPoints();
    s.batesStart = m_c.batesStart->value();
    s.batesDigits = m_c.batesDigits->value();
    s.existingResult = static_cast<ExistingResult>(m_c.existingResult->currentIndex());
    s.keepModifiedTime = m_c.keepModifiedTime->isChecked();
    s.keepFolderStructure = m_c.keepFolderStructure->isChecked();
    // The number of cores is stored as 0, "one per core", so the store travels to other
    // machines unchanged.
    s.jobs = m_c.jobs->value() == jobsPerCore() ? 0 : m_c.jobs->value();
    s.resultNamePattern = m_c.resultName->text();
    // An unchosen picture leaves imageFile as StampSettings sets it; the typed path is stored
    // separately by accept.
    if (m_c.imageChosen->isChecked())
        s.imageFile = m_c.imageFile->text().trimmed();
    // The page is kept only for a PDF picture; any other file stores page 1.
    s.imagePage = isPdfPath(m_c.imageFile->text()) ? m_c.imagePage->value() : 1;
    s.imageSizing = m_imageSizing;
    // Own always stores 1, whatever m_imageSize held.
    s.imageSize = m_imageSizing == ImageSizing::Own ? 1.0 : m_imageSize;
    s.stampList = m_stampList;
    return s;
}

void MoreOptionsDialog::accept() {
    // Checks the pages, then the result name, then the picture; the first failure shows its
    // message, puts the focus on the control at fault with its text selected, and leaves the
    // dialog open.
    const std::optional<StampSettings> options = shownOptions();
    if (!options) {
        ui::showMessage(QCoreApplication::translate(
                            "MoreOptionsDialog",
                            "\"%1\" is not a list of pages. Write page numbers and ranges "
                            "separated by commas, such as 1,3-5,8- (\"8-\" is page 8 to the end).")
                            .arg(m_c.pagesList->text()));
        m_c.pagesList->setFocus(Qt::OtherFocusReason);
        m_c.pagesList->selectAll();
        return;
    }
    const QString namePattern = resultNamePatternProblem(options->resultNamePattern);
    if (!namePattern.isEmpty()) {
        ui::showMessage(
            QCoreApplication::translate("MoreOptionsDialog", "The result name cannot be used: %1.")
                .arg(namePattern));
        m_c.resultName->setFocus(Qt::OtherFocusReason);
        m_c.resultName->selectAll();
        return;
    }
    if (m_c.imageChosen->isChecked()) {
        const QString problem = pictureProblem(m_c.imageFile->text().trimmed());
        if (!problem.isEmpty()) {
            ui::showMessage(problem);
            m_c.imageFile->setFocus(Qt::OtherFocusReason);
            m_c.imageFile->selectAll();
            return;
        }
    }
    // The options are written only once every check has passed; the unit, the prefix and the
    // picture path are stored under keys of their own.
    writeStoredMoreOptions(*options);
    // The path stays while the picture is not chosen, for the next time it is.
    settings::write(settings::Key::StampImage, m_c.imageFile->text().trimmed());
    settings::write(settings::Key::EdgeDistanceUnit,
                    m_shownUnit == 1 ? QStringLiteral("mm") : QStringLiteral("pt"));
    settings::write(settings::Key::BatesPrefix, m_c.batesPrefix->text());
    // A checked preset sets the window's custom text: the page-number text, or the Bates prefix
    // followed by %Bates, so a prefix "ABC-" gives "ABC-%Bates".
    if (m_useCustomText) {
        if (m_c.pageNumbersPreset->isChecked())
            m_useCustomText(pageNumbersText());
        else if (m_c.batesPreset->isChecked())
            m_useCustomText(m_c.batesPrefix->text() + QStringLiteral("%Bates"));
    }
    // Closes the dialog as accepted only now, after everything is written.
    QDialog::accept();
}
