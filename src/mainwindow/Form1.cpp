/*
 * Builds the program's main window and connects its controls to the subsystems that do the work.
 * The constructor creates the controls, wires the option reactions and buttons, and hands the file
 * list, progress bar and this window, as settings source and pointer, to a StampRun. It then sets
 * which controls show the custom pointer, runs the start-up steps and centres the window.
 * readStampSettings gathers the control values each time the run asks for them. Closing the window
 * emits closing, which ends any running tool before the application quits.
 */
#include "Form1.h"

#include "ControlLayout.h"
#include "OptionReactions.h"
#include "PointerRule.h"
#include "ProgressBar.h"
#include "SettingsKeys.h"
#include "StartUp.h"
#include "actions/ColorSwatch.h"
#include "actions/FolderPicker.h"
#include "actions/SampleFiles.h"
#include "actions/SmallButtons.h"
#include "filelist/AddFiles.h"
#include "filelist/AddFolder.h"
#include "filelist/FileList.h"
#include "platform/ApplicationInfo.h"
#include "platform/ErrorReport.h"
#include "stamping/StampRun.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

// With CustomizeWindowHint only the listed hints appear: the title bar gets the system menu,
// minimize and close buttons, with no maximize. An empty programFolder falls back to
// platform::programDataFolder().
Form1::Form1(const QString& programFolder, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_programFolder(programFolder.isEmpty() ? platform::programDataFolder() : programFolder) {
    setObjectName(QStringLiteral("Form1"));
    // The controls must exist before anything below touches m_ui, since every later step uses
    // these pointers.
    m_ui = ControlLayout::createControls(this);
    OptionReactions::connectReactions(m_ui);
    m_ui.ListView1->setWindowPointer(this);
    m_ui.ListView1->setDragPointerFile(QDir(m_programFolder).filePath(QStringLiteral("drag.ico")));
    // The run holds references to the list, this window and the progress bar, so it must be made
    // after the controls exist.
    m_stampRun = std::make_unique<StampRun>(*m_ui.ListView1, *this, *m_ui.ProgressBar1, *this,
                                            [this](CheckedBox box) {
                                                // When a time check fails, the run names a box and
                                                // that box gets the focus; any other value sends the
                                                // focus to the font size list.
                                                if (box == CheckedBox::Text2)
                                                    focusText2();
                                                else if (box == CheckedBox::Text3)
                                                    focusText3();
                                                else
                                                    m_ui.Combo4->setFocus(Qt::OtherFocusReason);
                                            });
    // Closing mid-run ends the tool and removes the run's folder before the program ends.
    connect(this, &Form1::closing, this, [this] { m_stampRun->endRun(); });
    // Buttons and pointer rules are wired before start-up, so anything the start-up steps trigger
    // finds them already connected.
    connectButtons();
    installPointerRule();

    StartUp::Context context;
    context.window = this;
    context.programFolder = m_programFolder;
    // Until a picture arrives through this callback, the Custom state falls back to the arrow
    // pointer.
    context.setCustomPointer = [this](const QCursor& picture) {
        m_customPointer = picture;
        setPointer(m_pointer); // a custom pointer already shown takes the new picture
    };
    context.sampleFilesStep = [this] {
        RecordSampleFiles(QDir::toNativeSeparators(m_programFolder));
    };
    // Fills the lists and the stored choices after all the wiring above is in place.
    StartUp::Form_Load(m_ui, context);

    // Centring comes last, once start-up has filled the controls and the window's size is settled.
    centreOnScreen();
}

Form1::~Form1() = default;

// The state is kept in m_pointer so that setCustomPointer can apply it again. Default unsets the
// window's cursor rather than forcing an arrow.
void Form1::setPointer(platform::PointerState state) {
    m_pointer = state;
    switch (state) {
    case platform::PointerState::Hourglass:
        setCursor(Qt::WaitCursor);
        break;
    case platform::PointerState::Custom:
        if (m_customPointer)
            setCursor(*m_customPointer);
        else
            setCursor(Qt::ArrowCursor);
        break;
    case platform::PointerState::Default:
        unsetCursor();
        break;
    }
}

// The run calls this at its start and again before each file, so a change made mid-run applies
// from the next file on.
StampSettings Form1::readStampSettings() const {
    StampSettings s;
    s.stampKind = OptionReactions::selectedStampKind(m_ui);
    s.stampDate = m_ui.DateTimePicker1->date();
    s.stampTime = m_ui.Text2->text();
    s.dateTimeDate = m_ui.DateTimePicker2->date();
    s.dateTimeTime = m_ui.Text3->text();
    s.customText = m_ui.Text5->toPlainText();
    s.fileDateSource = m_ui.Combo5->currentIndex();
    s.fileDateLayout = m_ui.Combo1->currentText();
    s.positionIndex = m_ui.Combo2->currentIndex();
    s.positionName = m_ui.Combo2->currentText();
    s.fontName = m_ui.Combo3->currentText();
    s.fontSize = m_ui.Combo4->currentText();
    // The colour is read from the settings store, not from a control on the window.
    s.colorValue =
        settings::toColourValue(settings::key::Color, settings::readKey(settings::key::Color));
    // Any state other than Option2 checked counts as ChosenFolder, including none selected.
    s.outputMode = m_ui.Option2->isChecked() ? OutputMode::SourceFolder : OutputMode::ChosenFolder;
    s.outputFolder = m_ui.Text1->text();
    s.showMilliseconds = m_ui.Check1->isChecked();
    return s;
}

void Form1::focusText2() {
    m_ui.Text2->setFocus(Qt::OtherFocusReason);
}

void Form1::focusText3() {
    m_ui.Text3->setFocus(Qt::OtherFocusReason);
}

// closing is emitted first so that the run ends its tool and removes its folder; quit then ends
// the program even while a run is processing events.
void Form1::closeEvent(QCloseEvent* event) {
    emit closing();
    event->accept();
    // Ends the program at once, also from inside an event loop that work in progress runs.
    QCoreApplication::quit();
}

void Form1::connectButtons() {
    // Each pair connects one button's clicked signal to the member beside it, so a new button
    // needs only a new pair here.
    const std::pair<QPushButton*, void (Form1::*)()> wiring[] = {
        {m_ui.PushButton1, &Form1::PushButton1_Click},
        {m_ui.PushButton2, &Form1::PushButton2_Click},
        {m_ui.PushButton3, &Form1::PushButton3_Click},
        {m_ui.PushButton4, &Form1::PushButton4_Click},
        {m_ui.PushButton6, &Form1::PushButton6_Click},
        {m_ui.PushButton7, &Form1::PushButton7_Click},
        {m_ui.PushButton8, &Form1::PushButton8_Click},
        {m_ui.PushButton9, &Form1::PushButton9_Click},
        {m_ui.PushButton10, &Form1::PushButton10_Click},
        {m_ui.PushButton11, &Form1::PushButton11_Click},
    };
    for (const auto& [button, reaction] : wiring)
        connect(button, &QPushButton::clicked, this, reaction);
}

void Form1::installPointerRule() {
    using platform::PointerState;
    // The rule is parented to the window, so it is deleted with it.
    m_pointerRule = new PointerRule(*this, this);
    // Frames, text boxes and the window itself show the default pointer; the buttons and the
    // colour picture show the custom one.
    const QList<QWidget*> defaultGroup = {
        this,        m_ui.Frame1, m_ui.Frame2, m_ui.Frame3, m_ui.Frame5, m_ui.Frame6, m_ui.Frame7,
        m_ui.Frame8, m_ui.Frame9, m_ui.Text1,  m_ui.Text2,  m_ui.Text3,  m_ui.Text5};
    const QList<QWidget*> customGroup = {m_ui.PushButton1,  m_ui.PushButton2, m_ui.PushButton3,
                                         m_ui.PushButton4,  m_ui.PushButton6, m_ui.PushButton7,
                                         m_ui.PushButton8,  m_ui.PushButton9, m_ui.PushButton10,
                                         m_ui.PushButton11, m_ui.Picture2};
    for (QWidget* control : defaultGroup)
        m_pointerRule->addControl(control, PointerState::Default);
    for (QWidget* control : customGroup)
        m_pointerRule->addControl(control, PointerState::Custom);
}

void Form1::centreOnScreen() {
    // With no screen the window stays where it is. rect() covers only the client area, so the
    // title bar is not part of the centring; availableGeometry leaves out areas such as taskbars.
    if (const QScreen* screen = this->screen()) {
        QRect frame = rect();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

// The list's own buttons: adding files, adding a folder's files, clearing the list and the
// sample files belong to the file list.
void Form1::PushButton1_Click() {
    AddPdfFiles(*m_ui.ListView1);
}

void Form1::PushButton3_Click() {
    AddFolder::AddAllInFolder(*m_ui.ListView1, *this, AddFolder::PickFolder);
}

void Form1::PushButton7_Click() {
    // Clearing runs as step 100 of a guarded procedure, so a failure shows the error report
    // instead of leaving the click handler.
    platform::GuardedProcedure::onForm1(QStringLiteral("PushButton7_Click")).step(100, [this] {
        m_ui.ListView1->ClearList();
    });
}

void Form1::PushButton8_Click() {
    LoadSampleFiles(*m_ui.ListView1, QDir::toNativeSeparators(m_programFolder));
}

// "Start Stamping": the stamp run is connected here.
void Form1::PushButton2_Click() {
    m_stampRun->PushButton2_Click();
}

void Form1::PushButton4_Click() {
    SmallButtons::ChooseOutputFolder(*m_ui.Text1);
}

void Form1::PushButton6_Click() {
    SmallButtons::ShowTimeFormatNote();
}

void Form1::PushButton9_Click() {
    // Shows the same time format note as PushButton6, but any error report names this procedure
    // and step 100.
    platform::GuardedProcedure::onForm1(QStringLiteral("PushButton9_Click")).step(100, [this] {
        PushButton6_Click();
    });
}

void Form1::PushButton10_Click() {
    SmallButtons::ChangeStampColor(*m_ui.Picture2);
}

void Form1::PushButton11_Click() {
    SmallButtons::ShowContactNote();
}
