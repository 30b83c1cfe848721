#include "gui/window/ControlLayout.h"

#include <QCoreApplication>

#include "gui/actions/ColorSwatch.h"
#include "gui/filelist/FileList.h"
#include "gui/window/ProgressBar.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ControlLayout {
namespace {

constexpr double kTwipsPerPixel = 15.0;

template <typename Control> Control* named(Control* control, const char* name) {
    control->setObjectName(QString::fromLatin1(name));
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

// Heights of the controls as designed, in pixels at 96 dpi.
constexpr int kButtonHeight = 27;
constexpr int kListBoxHeight = 23;
constexpr int kTimeBoxHeight = 25;

QPushButton* button(QWidget* parent, const char* name, const char* caption) {
    auto* b =
        named(new QPushButton(QCoreApplication::translate("ControlLayout", caption), parent), name);
    b->setFont(buttonFont());
    b->setAutoDefault(false);
    b->setFixedHeight(kButtonHeight);
    // Never narrower than its caption: where the screen leaves the window less room than the
    // design (a high scale factor, a longer translation), the controls scroll instead.
    b->setMinimumWidth(std::max(pixels(600), b->sizeHint().width()));
    return b;
}

QGroupBox* frame(QWidget* parent, const char* name, const char* caption) {
    return named(new QGroupBox(QCoreApplication::translate("ControlLayout", caption), parent),
                 name);
}

QRadioButton* option(QWidget* parent, const char* name, const char* caption) {
    return named(new QRadioButton(QCoreApplication::translate("ControlLayout", caption), parent),
                 name);
}

QComboBox* pickList(QWidget* parent, const char* name) {
    auto* combo = named(new QComboBox(parent), name);
    combo->setMaxVisibleItems(12);
    combo->setFixedHeight(kListBoxHeight);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(6);
    return combo;
}

QLineEdit* textBox(QWidget* parent, const char* name, const QString& text) {
    auto* box = named(new QLineEdit(text, parent), name);
    box->setFixedHeight(kTimeBoxHeight);
    return box;
}

// A date box that Tab passes in one step: the keyboard changes its day, month and year with the
// arrow keys, so Tab need not stop at each of them.
class DatePicker : public QDateEdit {
public:
    using QDateEdit::QDateEdit;

protected:
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

// Enter and Return press the focused button, as Space does.
class EnterPressesButton : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* button = qobject_cast<QPushButton*>(watched);
        if (!button || key->modifiers() & ~Qt::KeypadModifier ||
            (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter))
            return false;
        button->click();
        return true;
    }
};

QDateEdit* datePicker(QWidget* parent, const char* name, QLocale::FormatType format) {
    auto* picker = named(new DatePicker(parent), name);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QLocale().dateFormat(format));
    picker->setFixedHeight(kTimeBoxHeight);
    return picker;
}

// A layout inside `frame` whose contents start `margins` from the frame's outer edges, as
// designed, whatever room the frame's title and border take in the current style.
template <typename Layout> Layout* frameLayout(QGroupBox* frame, const QMargins& margins) {
    auto* layout = new Layout(frame);
    const QMargins border = frame->contentsMargins();
    layout->setContentsMargins(std::max(0, margins.left() - border.left()),
                               std::max(0, margins.top() - border.top()),
                               std::max(0, margins.right() - border.right()),
                               std::max(0, margins.bottom() - border.bottom()));
    return layout;
}

QHBoxLayout* row(std::initializer_list<std::pair<QWidget*, int>> controls, int spacing) {
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (const auto& [control, stretch] : controls)
        layout->addWidget(control, stretch);
    return layout;
}

// The frame of one list box (or swatch and button) below the file list.
void arrangeSmallFrame(QGroupBox* frame, std::initializer_list<std::pair<QWidget*, int>> controls,
                       int top) {
    auto* layout = frameLayout<QHBoxLayout>(frame, QMargins(16, top, 15, 55 - top - 23));
    layout->setSpacing(7);
    for (const auto& [control, stretch] : controls)
        layout->addWidget(control, stretch);
}

// "Stamp Option": the options in one column, each followed by its boxes; the custom text
// below them takes whatever room the frame has beyond the design.
void arrangeStampOptions(const MainWindowControls& c) {
    auto* layout = frameLayout<QVBoxLayout>(c.stampOptionFrame, QMargins(16, 20, 16, 14));
    layout->setSpacing(0);
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(7);
    grid->setColumnMinimumWidth(0, 184);
    grid->setColumnStretch(1, 1);
    const QSize dateTimeDate(113, kTimeBoxHeight);
    c.dateTimeDatePicker->setMinimumWidth(dateTimeDate.width());
    // The file-date list is as wide as its longest entry needs, in any language, and never
    // narrower than its design width.
    c.fileDateBox->setMinimumWidth(115);
    c.fileDateBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    c.fileDateBox->setSizePolicy(QSizePolicy::Fixed, c.fileDateBox->sizePolicy().verticalPolicy());
    c.withLabel->setAlignment(Qt::AlignCenter);
    c.withLabel->setMinimumWidth(std::max(26, c.withLabel->sizeHint().width()));
    for (QPushButton* note : {c.timeNoteButton, c.dateTimeNoteButton}) {
        note->setFixedSize(40, kListBoxHeight);
        note->setMinimumWidth(40);
    }
    grid->addWidget(c.stampDateOption, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(c.stampDatePicker, 0, 1);
    grid->addWidget(c.stampTimeOption, 1, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addLayout(row({{c.stampTimeBox, 1}, {c.timeNoteButton, 0}}, 7), 1, 1);
    grid->addWidget(c.stampDateTimeOption, 2, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addLayout(
        row({{c.dateTimeDatePicker, 0}, {c.dateTimeTimeBox, 1}, {c.dateTimeNoteButton, 0}}, 7), 2,
        1);
    grid->addWidget(c.stampFilePropertyOption, 3, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addLayout(row({{c.fileDateBox, 0}, {c.withLabel, 0}, {c.fileDateLayoutBox, 1}}, 3), 3, 1);
    layout->addLayout(grid);
    layout->addSpacing(12);
    layout->addWidget(c.stampCustomTextOption, 0, Qt::AlignLeft);
    layout->addSpacing(5);
    auto* textRow = new QHBoxLayout;
    textRow->setContentsMargins(16, 0, 7, 0);
    textRow->addWidget(c.customTextBox);
    c.customTextBox->setMinimumHeight(40);
    layout->addLayout(textRow, 1);
}

// "Save Option": the two choices, the folder box between them.
void arrangeSaveOptions(const MainWindowControls& c) {
    auto* layout = frameLayout<QVBoxLayout>(c.saveOptionFrame, QMargins(16, 17, 16, 8));
    layout->setSpacing(0);
    layout->addWidget(c.saveToFolderOption, 0, Qt::AlignLeft);
    auto* indented = new QHBoxLayout;
    indented->setContentsMargins(16, 0, 16, 0);
    indented->addWidget(c.outputFolderFrame);
    layout->addLayout(indented);
    layout->addSpacing(2);
    layout->addWidget(c.saveBesideOriginalOption, 0, Qt::AlignLeft);
    c.outputFolderFrame->setFixedHeight(54);
    c.outputFolderBox->setFixedHeight(kListBoxHeight);
    c.outputFolderButton->setFixedSize(40, kListBoxHeight);
    auto* folderRow = frameLayout<QHBoxLayout>(c.outputFolderFrame, QMargins(16, 20, 16, 11));
    folderRow->setSpacing(6);
    folderRow->addWidget(c.outputFolderBox, 1);
    folderRow->addWidget(c.outputFolderButton);
}

// Two columns as designed: the list with its buttons and the look of the stamp on the left,
// what to stamp, where to save and the run on the right. The list and the stamp options take
// the room a larger window gives.
void arrangeControls(QWidget* client, const MainWindowControls& c) {
    arrangeSmallFrame(c.positionFrame, {{c.positionBox, 1}}, 20);
    arrangeSmallFrame(c.fontColorFrame, {{c.colorSwatch, 1}, {c.colorButton, 1}}, 18);
    c.colorSwatch->setFixedHeight(kButtonHeight);
    c.colorSwatch->setMinimumWidth(40);
    arrangeSmallFrame(c.fontFrame, {{c.fontBox, 1}}, 20);
    arrangeSmallFrame(c.fontSizeFrame, {{c.fontSizeBox, 1}}, 20);
    for (QGroupBox* small : {c.positionFrame, c.fontColorFrame, c.fontFrame, c.fontSizeFrame})
        small->setFixedHeight(55);
    arrangeStampOptions(c);
    arrangeSaveOptions(c);
    c.saveOptionFrame->setFixedHeight(121);
    c.progressBar->setFixedHeight(kButtonHeight);
    c.fileList->setMinimumHeight(80);

    auto* left = new QVBoxLayout;
    left->setContentsMargins(0, 8, 0, 8);
    left->setSpacing(0);
    left->addWidget(c.helpButton);
    left->addSpacing(7);
    left->addWidget(c.fileList, 1);
    left->addSpacing(6);
    left->addLayout(row({{c.addFilesButton, 1}, {c.addFolderButton, 1}}, 8));
    left->addSpacing(7);
    left->addLayout(row({{c.clearListButton, 1}, {c.sampleFilesButton, 1}}, 8));
    left->addSpacing(5);
    left->addLayout(row({{c.positionFrame, 1}, {c.fontColorFrame, 1}}, 8));
    left->addSpacing(4);
    left->addLayout(row({{c.fontFrame, 1}, {c.fontSizeFrame, 1}}, 8));

    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 2, 0, 9);
    right->setSpacing(0);
    right->addWidget(c.stampOptionFrame, 1);
    right->addSpacing(4);
    right->addWidget(c.saveOptionFrame);
    right->addSpacing(8);
    right->addWidget(c.startButton);
    right->addSpacing(8);
    right->addWidget(c.progressBar);

    auto* columns = new QHBoxLayout(client);
    columns->setContentsMargins(8, 0, 8, 0);
    columns->setSpacing(8);
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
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
        {c.helpButton, QT_TRANSLATE_NOOP("ControlLayout", "Help")},
        {c.addFilesButton, QT_TRANSLATE_NOOP("ControlLayout", "Add PDF files")},
        {c.startButton, QT_TRANSLATE_NOOP("ControlLayout", "Start stamping")},
        {c.addFolderButton, QT_TRANSLATE_NOOP("ControlLayout", "Add all PDF files in a folder")},
        {c.outputFolderButton, QT_TRANSLATE_NOOP("ControlLayout", "Choose the output folder")},
        {c.timeNoteButton, QT_TRANSLATE_NOOP("ControlLayout", "About the time format")},
        {c.clearListButton, QT_TRANSLATE_NOOP("ControlLayout", "Clear the list")},
        {c.sampleFilesButton, QT_TRANSLATE_NOOP("ControlLayout", "Load the sample files")},
        {c.dateTimeNoteButton,
         QT_TRANSLATE_NOOP("ControlLayout", "About the time format of date and time")},
        {c.colorButton, QT_TRANSLATE_NOOP("ControlLayout", "Change the stamp colour")},
        {c.fileList, QT_TRANSLATE_NOOP("ControlLayout", "PDF files to stamp")},
        {c.fileDateLayoutBox, QT_TRANSLATE_NOOP("ControlLayout", "Layout of the file's date")},
        {c.positionBox, QT_TRANSLATE_NOOP("ControlLayout", "Location Of Stamp")},
        {c.fontBox, QT_TRANSLATE_NOOP("ControlLayout", "Font Type")},
        {c.fontSizeBox, QT_TRANSLATE_NOOP("ControlLayout", "Font Size")},
        {c.fileDateBox, QT_TRANSLATE_NOOP("ControlLayout", "Which date of the file")},
        {c.colorSwatch, QT_TRANSLATE_NOOP("ControlLayout", "Font Color")},
        {c.saveToFolderOption, QT_TRANSLATE_NOOP("ControlLayout", "Save results to this folder")},
        {c.saveBesideOriginalOption,
         QT_TRANSLATE_NOOP("ControlLayout", "Save results in the folder of the original file")},
        {c.stampDateOption, QT_TRANSLATE_NOOP("ControlLayout", "Stamp a date")},
        {c.stampTimeOption, QT_TRANSLATE_NOOP("ControlLayout", "Stamp a time")},
        {c.stampDateTimeOption, QT_TRANSLATE_NOOP("ControlLayout", "Stamp a date and time")},
        {c.stampCustomTextOption, QT_TRANSLATE_NOOP("ControlLayout", "Stamp your custom text")},
        {c.stampFilePropertyOption, QT_TRANSLATE_NOOP("ControlLayout", "Stamp a date of the file")},
        {c.stampDatePicker, QT_TRANSLATE_NOOP("ControlLayout", "Date to stamp")},
        {c.dateTimeDatePicker, QT_TRANSLATE_NOOP("ControlLayout", "Date of the date and time")},
        {c.outputFolderBox, QT_TRANSLATE_NOOP("ControlLayout", "Output folder")},
        {c.stampTimeBox, QT_TRANSLATE_NOOP("ControlLayout", "Time to stamp")},
        {c.dateTimeTimeBox, QT_TRANSLATE_NOOP("ControlLayout", "Time of the date and time")},
        {c.customTextBox, QT_TRANSLATE_NOOP("ControlLayout", "Custom text")},
        {c.withLabel, QT_TRANSLATE_NOOP("ControlLayout", "With")},
        {c.showMillisecondsBox, QT_TRANSLATE_NOOP("ControlLayout", "Show milliseconds")},
        {c.progressBar, QT_TRANSLATE_NOOP("ControlLayout", "Progress")},
    };
    for (const auto& [control, name] : names)
        control->setAccessibleName(QCoreApplication::translate("ControlLayout", name));
    c.withLabel->setBuddy(c.fileDateLayoutBox);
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

void placeMenuBar(QWidget* window, QMenuBar* menuBar) {
    window->layout()->setMenuBar(menuBar);
}

QSize designSize(const QMenuBar* menuBar) {
    return {pixels(kClientWidthTwips), pixels(kClientHeightTwips) + menuBar->sizeHint().height()};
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
    // The controls sit on the client area inside the window's scroll area.
    if (auto* client = window->findChild<QWidget*>(QStringLiteral("Client"))) {
        setWidgetBackground(client, color, true);
        setControlBackgrounds(client, color);
    }
}

MainWindowControls createControls(QWidget* window) {
    window->setFont(windowFont());

    // The controls sit on one client area inside a scroll area: a window that the screen keeps
    // smaller than the controls need still reaches every control.
    MainWindowControls c;
    auto* windowLayout = new QVBoxLayout(window);
    windowLayout->setContentsMargins(0, 0, 0, 0);
    windowLayout->setSpacing(0);
    auto* scroller = new QScrollArea(window);
    scroller->setObjectName(QStringLiteral("ClientScroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setFocusPolicy(Qt::NoFocus); // a place to scroll, not a control to stop at
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("Client"));
    c.clientArea = w;
    scroller->setWidget(w);
    windowLayout->addWidget(scroller);

    c.helpButton = button(w, "PushButton11", QT_TRANSLATE_NOOP("ControlLayout", "Help"));
    c.fileList = named(new FileList(w), "ListView1");
    c.addFilesButton =
        button(w, "PushButton1", QT_TRANSLATE_NOOP("ControlLayout", "Add PDF File(s)"));
    c.addFolderButton =
        button(w, "PushButton3", QT_TRANSLATE_NOOP("ControlLayout", "Add All PDF In Folder"));
    c.clearListButton = button(w, "PushButton7", QT_TRANSLATE_NOOP("ControlLayout", "Clear List"));
    c.sampleFilesButton =
        button(w, "PushButton8", QT_TRANSLATE_NOOP("ControlLayout", "Load Sample/Example Files"));

    c.positionFrame = frame(w, "Frame2", QT_TRANSLATE_NOOP("ControlLayout", "Location Of Stamp"));
    c.positionBox = pickList(c.positionFrame, "Combo2");

    c.fontColorFrame = frame(w, "Frame1", QT_TRANSLATE_NOOP("ControlLayout", "Font Color"));
    c.colorSwatch = named(new ColorSwatch(c.fontColorFrame), "Picture2");
    c.colorButton = button(c.fontColorFrame, "PushButton10",
                           QT_TRANSLATE_NOOP("ControlLayout", "Change Color"));

    c.fontFrame = frame(w, "Frame5", QT_TRANSLATE_NOOP("ControlLayout", "Font Type"));
    c.fontBox = pickList(c.fontFrame, "Combo3");

    c.fontSizeFrame = frame(w, "Frame3", QT_TRANSLATE_NOOP("ControlLayout", "Font Size"));
    c.fontSizeBox = pickList(c.fontSizeFrame, "Combo4");
    c.fontSizeBox->setEditable(true);
    c.fontSizeBox->setInsertPolicy(QComboBox::NoInsert); // typing a size never adds it to the list
    // The size is what the user types: no completing "7" to "70" from the list.
    c.fontSizeBox->setCompleter(nullptr);
    c.fontSizeBox->setEditText(QStringLiteral("Combo4"));

    c.stampOptionFrame = frame(w, "Frame7", QT_TRANSLATE_NOOP("ControlLayout", "Stamp Option"));
    c.withLabel =
        named(new QLabel(QCoreApplication::translate("ControlLayout", "With"), c.stampOptionFrame),
              "Label1");
    c.stampDateOption =
        option(c.stampOptionFrame, "Option3", QT_TRANSLATE_NOOP("ControlLayout", "Stamp Date:"));
    c.stampDateOption->setChecked(true);
    c.stampDatePicker = datePicker(c.stampOptionFrame, "DateTimePicker1", QLocale::LongFormat);
    c.stampTimeOption =
        option(c.stampOptionFrame, "Option4", QT_TRANSLATE_NOOP("ControlLayout", "Stamp Time:"));
    c.stampTimeBox = textBox(c.stampOptionFrame, "Text2", QStringLiteral("00:00:00:00"));
    c.timeNoteButton =
        button(c.stampOptionFrame, "PushButton6", QT_TRANSLATE_NOOP("ControlLayout", "?"));
    c.stampDateTimeOption = option(c.stampOptionFrame, "Option5",
                                   QT_TRANSLATE_NOOP("ControlLayout", "Stamp Date && Time:"));
    c.dateTimeDatePicker = datePicker(c.stampOptionFrame, "DateTimePicker2", QLocale::ShortFormat);
    c.dateTimeTimeBox = textBox(c.stampOptionFrame, "Text3", QStringLiteral("00:00:00:00"));
    c.dateTimeNoteButton =
        button(c.stampOptionFrame, "PushButton9", QT_TRANSLATE_NOOP("ControlLayout", "?"));
    c.stampFilePropertyOption =
        option(c.stampOptionFrame, "Option7",
               QT_TRANSLATE_NOOP("ControlLayout", "Stamp With File Property:"));
    c.fileDateBox = pickList(c.stampOptionFrame, "Combo5");
    c.fileDateLayoutBox = pickList(c.stampOptionFrame, "Combo1");
    widenPopupToEntries(c.fileDateBox);
    widenPopupToEntries(c.fileDateLayoutBox);
    c.stampCustomTextOption =
        option(c.stampOptionFrame, "Option6",
               QT_TRANSLATE_NOOP("ControlLayout", "Stamp With Your Custom Text:"));
    c.customTextBox = named(new QPlainTextEdit(c.stampOptionFrame), "Text5");
    // Tab and Shift+Tab move on to the next control, as in every other box: a typed tab would
    // reach the stamp as a character no font can show. Enter still starts a new line.
    c.customTextBox->setTabChangesFocus(true);

    c.saveOptionFrame = frame(w, "Frame9", QT_TRANSLATE_NOOP("ControlLayout", "Save Option"));
    c.saveToFolderOption =
        option(c.saveOptionFrame, "Option1",
               QT_TRANSLATE_NOOP("ControlLayout", "Save results to this folder:"));
    c.saveToFolderOption->setChecked(true);
    c.outputFolderFrame = frame(c.saveOptionFrame, "Frame6", "");
    c.outputFolderBox = textBox(c.outputFolderFrame, "Text1", QString());
    c.outputFolderButton =
        button(c.outputFolderFrame, "PushButton4", QT_TRANSLATE_NOOP("ControlLayout", "..."));
    c.saveBesideOriginalOption =
        option(c.saveOptionFrame, "Option2",
               QT_TRANSLATE_NOOP("ControlLayout", "Save results in folder of original file"));

    c.startButton = button(w, "PushButton2", QT_TRANSLATE_NOOP("ControlLayout", "Start Stamping"));
    c.progressBar = named(new ProgressBar(w), "ProgressBar1");

    // Never shown, but restored and saved: outside every layout, hidden from the keyboard and
    // from screen readers.
    c.timeOptionFrame = frame(w, "Frame8", QT_TRANSLATE_NOOP("ControlLayout", "Time Option"));
    c.timeOptionFrame->setGeometry(twipsRect(240, 10080, 2640, 825));
    c.showMillisecondsBox =
        named(new QCheckBox(QCoreApplication::translate("ControlLayout", "Show Milliseconds"),
                            c.timeOptionFrame),
              "Check1");
    c.showMillisecondsBox->setGeometry(twipsRect(240, 330, 2055, 285));
    c.showMillisecondsBox->setFocusPolicy(Qt::NoFocus);
    c.timeOptionFrame->hide();

    arrangeControls(w, c);
    auto* enterPresses = new EnterPressesButton(window);
    for (QPushButton* b : w->findChildren<QPushButton*>())
        b->installEventFilter(enterPresses);
    nameForAssistiveTechnology(c);
    setBackground(window, Qt::white);
    return c;
}

} // namespace ControlLayout
