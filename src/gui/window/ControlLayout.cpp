#include "gui/window/ControlLayout.h"

#include "gui/actions/ColorSwatch.h"
#include "gui/filelist/FileList.h"
#include "gui/window/ProgressBar.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace ControlLayout {
namespace {

constexpr double kTwipsPerPixel = 15.0;

template <typename Control> Control* place(Control* control, const char* name, const QRect& rect) {
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(rect);
    return control;
}

QFont windowFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9);
    font.setBold(true);
    return font;
}

QFont buttonFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(11.25);
    font.setBold(true);
    return font;
}

QPushButton* button(QWidget* parent, const char* name, const char* caption, const QRect& rect) {
    auto* b = place(new QPushButton(QString::fromUtf8(caption), parent), name, rect);
    b->setFont(buttonFont());
    b->setAutoDefault(false);
    return b;
}

QGroupBox* frame(QWidget* parent, const char* name, const char* caption, const QRect& rect) {
    return place(new QGroupBox(QString::fromUtf8(caption), parent), name, rect);
}

QRadioButton* option(QWidget* parent, const char* name, const char* caption, const QRect& rect) {
    return place(new QRadioButton(QString::fromUtf8(caption), parent), name, rect);
}

QComboBox* pickList(QWidget* parent, const char* name, const QRect& rect) {
    auto* combo = place(new QComboBox(parent), name, rect);
    combo->setMaxVisibleItems(12);
    return combo;
}

QLineEdit* textBox(QWidget* parent, const char* name, const QString& text, const QRect& rect) {
    return place(new QLineEdit(text, parent), name, rect);
}

QDateEdit* datePicker(QWidget* parent, const char* name, QLocale::FormatType format,
                      const QRect& rect) {
    auto* picker = place(new QDateEdit(parent), name, rect);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QLocale().dateFormat(format));
    return picker;
}

// Option buttons, check boxes and labels take the colour but paint nothing of their own, so
// they show their frame's face exactly; the window and the frames fill their background.
void setWidgetBackground(QWidget* widget, const QColor& color, bool fill) {
    // Buttons paint their background in the Button role, the rest in Window.
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, color);
    p.setColor(widget->backgroundRole(), color);
    widget->setPalette(p);
    widget->setAutoFillBackground(fill);
}

// Option buttons, check boxes, frames and labels of `parent`, and those inside its frames.
void setControlBackgrounds(QWidget* parent, const QColor& color) {
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isWindow())
            continue;
        if (qobject_cast<QRadioButton*>(widget) || qobject_cast<QCheckBox*>(widget) ||
            qobject_cast<QLabel*>(widget)) {
            setWidgetBackground(widget, color, false);
        } else if (qobject_cast<QGroupBox*>(widget)) {
            setWidgetBackground(widget, color, true);
            setControlBackgrounds(widget, color);
        }
    }
}

// The name a screen reader announces for each control that shows no caption of its own, and
// for the buttons whose caption alone says too little.
void nameForAssistiveTechnology(const MainWindowControls& c) {
    const std::pair<QWidget*, const char*> names[] = {
        {c.helpButton, "Help"},
        {c.addFilesButton, "Add PDF files"},
        {c.startButton, "Start stamping"},
        {c.addFolderButton, "Add all PDF files in a folder"},
        {c.outputFolderButton, "Choose the output folder"},
        {c.timeNoteButton, "About the time format"},
        {c.clearListButton, "Clear the list"},
        {c.sampleFilesButton, "Load the sample files"},
        {c.dateTimeNoteButton, "About the time format of date and time"},
        {c.colorButton, "Change the stamp colour"},
        {c.fileList, "PDF files to stamp"},
        {c.fileDateLayoutBox, "Layout of the file's date"},
        {c.positionBox, "Location of the stamp"},
        {c.fontBox, "Font"},
        {c.fontSizeBox, "Font size"},
        {c.fileDateBox, "Which date of the file"},
        {c.colorSwatch, "Stamp colour"},
        {c.saveToFolderOption, "Save results to this folder"},
        {c.saveBesideOriginalOption, "Save results in the folder of the original file"},
        {c.stampDateOption, "Stamp a date"},
        {c.stampTimeOption, "Stamp a time"},
        {c.stampDateTimeOption, "Stamp a date and time"},
        {c.stampCustomTextOption, "Stamp your custom text"},
        {c.stampFilePropertyOption, "Stamp a date of the file"},
        {c.stampDatePicker, "Date to stamp"},
        {c.dateTimeDatePicker, "Date of the date and time"},
        {c.outputFolderBox, "Output folder"},
        {c.stampTimeBox, "Time to stamp"},
        {c.dateTimeTimeBox, "Time of the date and time"},
        {c.customTextBox, "Custom text"},
        {c.withLabel, "With"},
        {c.showMillisecondsBox, "Show milliseconds"},
        {c.progressBar, "Progress"},
    };
    for (const auto& [control, name] : names)
        control->setAccessibleName(QString::fromUtf8(name));
}

} // namespace

void widenPopupToEntries(QComboBox* box) {
    const auto widen = [box] {
        QAbstractItemView* view = box->view();
        const QFontMetrics listFont(view->font());
        const QFontMetrics boxFont(box->font());
        int widest = 0;
        for (int row = 0; row < box->count(); ++row) {
            const QString text = box->itemText(row);
            widest = std::max({widest, view->sizeHintForIndex(box->model()->index(row, 0)).width(),
                               listFont.horizontalAdvance(text) + 2 * listFont.averageCharWidth(),
                               boxFont.horizontalAdvance(text) + 2 * boxFont.averageCharWidth()});
        }
        // Room for the frame and a scroll bar, should the list ever need one.
        view->setMinimumWidth(widest + 2 * view->frameWidth() +
                              box->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8);
    };
    QObject::connect(box->model(), &QAbstractItemModel::rowsInserted, box, widen);
    QObject::connect(box->model(), &QAbstractItemModel::dataChanged, box, widen);
    QObject::connect(box->model(), &QAbstractItemModel::modelReset, box, widen);
    widen();
}

void placeBelowMenuBar(QWidget* window, QWidget* menuBar) {
    const int barHeight = menuBar->height();
    for (QObject* child : window->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && widget != menuBar && !widget->isWindow())
            widget->move(widget->pos() + QPoint(0, barHeight));
    }
    window->setFixedSize(pixels(kClientWidthTwips), pixels(kClientHeightTwips) + barHeight);
    menuBar->setGeometry(0, 0, window->width(), barHeight);
}

int pixels(int twips) {
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

QRect twipsRect(int left, int top, int width, int height) {
    return QRect(pixels(left), pixels(top), pixels(width), pixels(height));
}

void setBackground(QWidget* window, const QColor& color) {
    setWidgetBackground(window, color, true);
    setControlBackgrounds(window, color);
}

MainWindowControls createControls(QWidget* w) {
    w->setFont(windowFont());
    w->setFixedSize(pixels(kClientWidthTwips), pixels(kClientHeightTwips));

    MainWindowControls c;
    const auto r = twipsRect;

    c.helpButton = button(w, "PushButton11", "Help", r(120, 120, 7800, 405));
    c.fileList = place(new FileList(w), "ListView1", r(120, 630, 7800, 3435));
    c.addFilesButton = button(w, "PushButton1", "Add PDF File(s)", r(120, 4150, 3840, 405));
    c.addFolderButton = button(w, "PushButton3", "Add All PDF In Folder", r(4080, 4150, 3840, 405));
    c.clearListButton = button(w, "PushButton7", "Clear List", r(120, 4660, 3840, 405));
    c.sampleFilesButton =
        button(w, "PushButton8", "Load Sample/Example Files", r(4080, 4660, 3840, 405));

    c.positionFrame = frame(w, "Frame2", "Location Of Stamp", r(120, 5140, 3840, 825));
    c.positionBox = pickList(c.positionFrame, "Combo2", r(240, 300, 3375, 345));

    c.fontColorFrame = frame(w, "Frame1", "Font Color", r(4080, 5140, 3840, 825));
    c.colorSwatch = place(new ColorSwatch(c.fontColorFrame), "Picture2", r(240, 270, 1650, 405));
    c.colorButton =
        button(c.fontColorFrame, "PushButton10", "Change Color", r(1995, 270, 1620, 405));

    c.fontFrame = frame(w, "Frame5", "Font Type", r(120, 6030, 3840, 825));
    c.fontBox = pickList(c.fontFrame, "Combo3", r(240, 300, 3375, 345));

    c.fontSizeFrame = frame(w, "Frame3", "Font Size", r(4080, 6030, 3840, 825));
    c.fontSizeBox = pickList(c.fontSizeFrame, "Combo4", r(240, 300, 3360, 345));
    c.fontSizeBox->setEditable(true);
    c.fontSizeBox->setInsertPolicy(QComboBox::NoInsert); // typing a size never adds it to the list
    // The size is what the user types: no completing "7" to "70" from the list.
    c.fontSizeBox->setCompleter(nullptr);
    c.fontSizeBox->setEditText(QStringLiteral("Combo4"));

    c.stampOptionFrame = frame(w, "Frame7", "Stamp Option", r(8040, 30, 7800, 3890));
    // "With" stands between the file-date list and the layout list. The file-date list starts
    // on the column every other box of the frame starts on, and the layout list ends where the
    // "?" buttons end. The file-date list shows its entries whole (they differ at their ends);
    // the closed layout list is narrower than its longest entries, which differ at their
    // starts, and its open list is as wide as those entries need.
    c.withLabel = place(new QLabel(QStringLiteral("With"), c.stampOptionFrame), "Label1",
                        r(4770, 1785, 390, 225));
    c.stampDateOption =
        option(c.stampOptionFrame, "Option3", "Stamp Date:", r(240, 345, 1335, 255));
    c.stampDateOption->setChecked(true);
    c.stampDatePicker = datePicker(c.stampOptionFrame, "DateTimePicker1", QLocale::LongFormat,
                                   r(3000, 300, 4560, 375));
    c.stampTimeOption =
        option(c.stampOptionFrame, "Option4", "Stamp Time:", r(240, 825, 2175, 255));
    c.stampTimeBox = textBox(c.stampOptionFrame, "Text2", QStringLiteral("00:00:00:00"),
                             r(3000, 780, 3855, 375));
    c.timeNoteButton = button(c.stampOptionFrame, "PushButton6", "?", r(6960, 780, 600, 345));
    c.stampDateTimeOption =
        option(c.stampOptionFrame, "Option5", "Stamp Date && Time:", r(240, 1305, 2760, 255));
    c.dateTimeDatePicker = datePicker(c.stampOptionFrame, "DateTimePicker2", QLocale::ShortFormat,
                                      r(3000, 1260, 1695, 375));
    c.dateTimeTimeBox = textBox(c.stampOptionFrame, "Text3", QStringLiteral("00:00:00:00"),
                                r(4800, 1260, 2055, 375));
    c.dateTimeNoteButton = button(c.stampOptionFrame, "PushButton9", "?", r(6960, 1260, 600, 345));
    c.stampFilePropertyOption =
        option(c.stampOptionFrame, "Option7", "Stamp With File Property:", r(240, 1785, 2535, 255));
    c.fileDateBox = pickList(c.stampOptionFrame, "Combo5", r(3000, 1740, 1725, 345));
    c.fileDateLayoutBox = pickList(c.stampOptionFrame, "Combo1", r(5205, 1740, 2355, 345));
    widenPopupToEntries(c.fileDateBox);
    widenPopupToEntries(c.fileDateLayoutBox);
    c.stampCustomTextOption = option(c.stampOptionFrame, "Option6",
                                     "Stamp With Your Custom Text:", r(240, 2265, 3135, 270));
    c.customTextBox =
        place(new QPlainTextEdit(c.stampOptionFrame), "Text5", r(480, 2610, 6975, 1065));
    // Tab and Shift+Tab move on to the next control, as in every other box: a typed tab would
    // reach the stamp as a character no font can show. Enter still starts a new line.
    c.customTextBox->setTabChangesFocus(true);

    c.saveOptionFrame = frame(w, "Frame9", "Save Option", r(8040, 3980, 7800, 1815));
    c.saveToFolderOption = option(c.saveOptionFrame, "Option1",
                                  "Save results to this folder:", r(240, 300, 3615, 255));
    c.saveToFolderOption->setChecked(true);
    c.outputFolderFrame = frame(c.saveOptionFrame, "Frame6", "", r(480, 510, 6840, 810));
    c.outputFolderBox = textBox(c.outputFolderFrame, "Text1", QString(), r(240, 315, 5670, 345));
    c.outputFolderButton =
        button(c.outputFolderFrame, "PushButton4", "...", r(6000, 300, 600, 345));
    c.saveBesideOriginalOption =
        option(c.saveOptionFrame, "Option2", "Save results in folder of original file",
               r(240, 1395, 3615, 255));

    c.startButton = button(w, "PushButton2", "Start Stamping", r(8040, 5910, 7800, 405));
    c.progressBar = place(new ProgressBar(w), "ProgressBar1", r(8040, 6430, 7800, 405));

    // Below the client area of the fixed window: never seen, but restored and saved.
    c.timeOptionFrame = frame(w, "Frame8", "Time Option", r(240, 10080, 2640, 825));
    c.showMillisecondsBox =
        place(new QCheckBox(QStringLiteral("Show Milliseconds"), c.timeOptionFrame), "Check1",
              r(240, 330, 2055, 285));
    c.showMillisecondsBox->setFocusPolicy(
        Qt::NoFocus); // out of sight: the keyboard must not get lost there

    nameForAssistiveTechnology(c);
    setBackground(w, Qt::white);
    return c;
}

} // namespace ControlLayout
