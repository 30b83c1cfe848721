#include "gui/window/MainWindow.h"

#include "core/settings/SettingsKeys.h"
#include "core/stamping/MoreOptions.h"
#include "core/stamping/StampJob.h"
#include "core/ui/ApplicationInfo.h"
#include "core/ui/ErrorReport.h"
#include "gui/actions/ColorSwatch.h"
#include "gui/actions/FolderPicker.h"
#include "gui/actions/SampleFiles.h"
#include "gui/actions/SmallButtons.h"
#include "gui/filelist/AddFiles.h"
#include "gui/filelist/AddFolder.h"
#include "gui/filelist/FileList.h"
#include "gui/help/HelpWindow.h"
#include "gui/options/MoreOptionsDialog.h"
#include "gui/presets/PresetChooser.h"
#include "gui/preview/PreviewWindow.h"
#include "gui/qt/QtDialogs.h"
#include "gui/results/RunDetailsDialog.h"
#include "gui/window/AccessibleNames.h"
#include "gui/window/ControlLayout.h"
#include "gui/window/OptionReactions.h"
#include "gui/window/PointerRule.h"
#include "gui/window/ProgressBar.h"
#include "gui/window/StartUp.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>

#include <algorithm>

// What a run reads: the window's settings, with the stamps taken off instead of made while
// "Remove Stamps" starts the run (the run reads them once, at its start).
class MainWindow::RunSettings final : public StampSettingsProvider {
public:
    explicit RunSettings(const MainWindow& window) : m_window(window) {}
    StampSettings readStampSettings() const override {
        StampSettings settings = m_window.readStampSettings();
        settings.removeStamps = removing;
        return settings;
    }
    bool removing = false;

private:
    const MainWindow& m_window;
};

MainWindow::MainWindow(const QString& programFolder, QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_programFolder(programFolder.isEmpty() ? ui::programDataFolder() : programFolder) {
    setObjectName(QStringLiteral("Form1"));
    gui::installQtDialogs();
    AccessibleNames::install();
    m_ui = ControlLayout::createControls(this);
    m_menu = MenuBar::create(this);
    ControlLayout::placeMenuBar(this, m_menu.bar);
    OptionReactions::connectReactions(m_ui);
    m_ui.fileList->setWindowPointer(this);
    m_ui.fileList->setDragPointerFile(QDir(m_programFolder).filePath(QStringLiteral("drag.ico")));
    m_runSettings = std::make_unique<RunSettings>(*this);
    m_stampJob =
        std::make_unique<StampJob>(m_ui.fileList->entryModel(), *m_runSettings, *m_ui.progressBar,
                                   *this, [this](CheckedBox box) {
                                       if (box == CheckedBox::StampTime)
                                           focusStampTimeBox();
                                       else if (box == CheckedBox::DateTimeTime)
                                           focusDateTimeTimeBox();
                                       else if (box == CheckedBox::CustomText)
                                           m_ui.customTextBox->setFocus(Qt::OtherFocusReason);
                                       else
                                           m_ui.fontSizeBox->setFocus(Qt::OtherFocusReason);
                                   });
    // A run works with the settings it read at its start: the controls that feed it are locked
    // until it ends, so what the window shows is what the run does.
    m_stampJob->setRunningListener([this](bool running) { lockRunSettings(running); });
    // Closing mid-run ends the tool and removes the run's folder before the program ends.
    connect(this, &MainWindow::closing, this, [this] { m_stampJob->endRun(); });
    m_details = new RunDetailsDialog(this);
    m_stampJob->setDetailsView(m_details);
    // A protected file's password is asked for when the file needs it, and forgotten with the
    // run.
    m_stampJob->setPasswords([] { return std::make_unique<AskedPasswords>(); });
    m_preview = new PreviewWindow([this] { return previewFile(); }, *this, this);
    m_preview->setEarlierFiles([this] { return previewEarlierFiles(); });
    placePreview();
    connectButtons();
    connectMenu();
    installPointerRule();

    StartUp::Context context;
    context.window = this;
    context.programFolder = m_programFolder;
    context.setCustomPointer = [this](const QCursor& picture) {
        m_customPointer = picture;
        setPointer(m_pointer); // a custom pointer already shown takes the new picture
    };
    context.sampleFilesStep = [this] {
        recordSampleFilesOnFirstStart(QDir::toNativeSeparators(m_programFolder));
    };
    StartUp::prepareWindow(m_ui, context);
    connectPreviewTriggers();
    m_presets = new PresetChooser(
        m_menu, [this] { StartUp::restoreChoices(m_ui); },
        [this] { OptionReactions::storeShownDates(m_ui); }, this);
    m_presets->fill();

    placeOnScreen();
}

MainWindow::~MainWindow() = default;

void MainWindow::setPointer(ui::PointerState state) {
    m_pointer = state;
    // A run shows the hourglass once its checks have passed and its files are worked on: from
    // then on "Start Stamping" stops it.
    if (state == ui::PointerState::Hourglass && m_stampJob && m_stampJob->busy())
        showRunning(true);
    switch (state) {
    case ui::PointerState::Hourglass:
        setCursor(Qt::WaitCursor);
        break;
    case ui::PointerState::Custom:
        if (m_customPointer)
            setCursor(*m_customPointer);
        else
            setCursor(Qt::ArrowCursor);
        break;
    case ui::PointerState::Default:
        unsetCursor();
        break;
    }
}

StampSettings MainWindow::readStampSettings() const {
    StampSettings s;
    s.stampKind = OptionReactions::selectedStampKind(m_ui);
    s.stampDate = m_ui.stampDatePicker->date();
    s.stampTime = m_ui.stampTimeBox->text();
    s.dateTimeDate = m_ui.dateTimeDatePicker->date();
    s.dateTimeTime = m_ui.dateTimeTimeBox->text();
    s.customText = m_ui.customTextBox->toPlainText();
    s.fileDateSource = m_ui.fileDateBox->currentIndex();
    s.fileDateLayout = StartUp::chosenValue(m_ui.fileDateLayoutBox);
    s.positionIndex = m_ui.positionBox->currentIndex();
    s.positionName = StartUp::chosenValue(m_ui.positionBox);
    s.fontName = StartUp::chosenValue(m_ui.fontBox);
    s.fontSize = m_ui.fontSizeBox->currentText();
    s.colorValue = settings::readColourValue(settings::Key::ColorValue);
    s.outputMode = m_ui.saveBesideOriginalOption->isChecked() ? OutputMode::SourceFolder
                                                              : OutputMode::ChosenFolder;
    s.outputFolder = m_ui.outputFolderBox->text();
    s.showMilliseconds = m_ui.showMillisecondsBox->isChecked();
    readStoredMoreOptions(s);
    return s;
}

void MainWindow::focusStampTimeBox() {
    m_ui.stampTimeBox->setFocus(Qt::OtherFocusReason);
}

void MainWindow::focusDateTimeTimeBox() {
    m_ui.dateTimeTimeBox->setFocus(Qt::OtherFocusReason);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    saveGeometryToSettings();
    emit closing();
    event->accept();
    // Ends the program at once, also from inside an event loop that work in progress runs.
    QCoreApplication::quit();
}

void MainWindow::connectButtons() {
    const std::pair<QPushButton*, void (MainWindow::*)()> wiring[] = {
        {m_ui.addFilesButton, &MainWindow::addFiles},
        {m_ui.startButton, &MainWindow::startStamping},
        {m_ui.addFolderButton, &MainWindow::addFolder},
        {m_ui.outputFolderButton, &MainWindow::chooseOutputFolder},
        {m_ui.timeNoteButton, &MainWindow::showTimeNote},
        {m_ui.clearListButton, &MainWindow::clearList},
        {m_ui.sampleFilesButton, &MainWindow::loadSampleFiles},
        {m_ui.dateTimeNoteButton, &MainWindow::showTimeNoteForDateTime},
        {m_ui.colorButton, &MainWindow::changeColor},
        {m_ui.helpButton, &MainWindow::showHelp},
    };
    for (const auto& [button, reaction] : wiring)
        connect(button, &QPushButton::clicked, this, reaction);
}

void MainWindow::installPointerRule() {
    using ui::PointerState;
    m_pointerRule = new PointerRule(*this, this);
    const QList<QWidget*> defaultGroup = {this,
                                          m_ui.clientArea,
                                          m_ui.fontColorFrame,
                                          m_ui.positionFrame,
                                          m_ui.fontSizeFrame,
                                          m_ui.fontFrame,
                                          m_ui.outputFolderFrame,
                                          m_ui.stampOptionFrame,
                                          m_ui.timeOptionFrame,
                                          m_ui.saveOptionFrame,
                                          m_ui.outputFolderBox,
                                          m_ui.stampTimeBox,
                                          m_ui.dateTimeTimeBox,
                                          m_ui.customTextBox};
    const QList<QWidget*> customGroup = {
        m_ui.addFilesButton, m_ui.startButton,     m_ui.addFolderButton,   m_ui.outputFolderButton,
        m_ui.timeNoteButton, m_ui.clearListButton, m_ui.sampleFilesButton, m_ui.dateTimeNoteButton,
        m_ui.colorButton,    m_ui.helpButton,      m_ui.colorSwatch};
    for (QWidget* control : defaultGroup)
        m_pointerRule->addControl(control, PointerState::Default);
    for (QWidget* control : customGroup)
        m_pointerRule->addControl(control, PointerState::Custom);
}

namespace {
// Room for a title bar and borders, which the window system adds once the window shows.
const QSize kFrameAllowance(16, 48);
} // namespace

// The design size, or the last size and place the user gave the window, kept inside the
// screen's available area at any scale factor.
void MainWindow::placeOnScreen() {
    const QByteArray stored =
        QByteArray::fromBase64(settings::read(settings::Key::WindowGeometry).toLatin1());
    if (!stored.isEmpty() && restoreGeometry(stored)) {
        keepInsideScreen();
        return;
    }
    const QScreen* screen = this->screen();
    if (!screen) {
        resize(ControlLayout::designSize(m_menu.bar));
        return;
    }
    const QRect available = screen->availableGeometry();
    const QSize frameRoom = kFrameAllowance;
    const QSize fitting = ControlLayout::designSize(m_menu.bar)
                              .boundedTo(available.size() - frameRoom)
                              .expandedTo(QSize(1, 1));
    resize(fitting);
    QRect frame(QPoint(), fitting + frameRoom);
    frame.moveCenter(available.center());
    move(std::max(frame.left(), available.left()), std::max(frame.top(), available.top()));
}

// A remembered place from another screen or scale is brought inside the available area.
void MainWindow::keepInsideScreen() {
    const QScreen* screen = this->screen();
    if (!screen || isMaximized() || isFullScreen())
        return;
    const QRect available = screen->availableGeometry();
    // Before the window shows, its frame is not known yet: allow for a usual one.
    const QSize frameRoom = (frameGeometry().size() - size()).expandedTo(kFrameAllowance);
    QRect frame(pos(), size() + frameRoom);
    if (available.contains(frame))
        return;
    resize(size().boundedTo(available.size() - frameRoom).expandedTo(QSize(1, 1)));
    frame.setSize(size() + frameRoom);
    frame.moveRight(std::min(frame.right(), available.right()));
    frame.moveBottom(std::min(frame.bottom(), available.bottom()));
    frame.moveLeft(std::max(frame.left(), available.left()));
    frame.moveTop(std::max(frame.top(), available.top()));
    move(frame.topLeft());
}

void MainWindow::saveGeometryToSettings() {
    settings::write(settings::Key::WindowGeometry, QString::fromLatin1(saveGeometry().toBase64()));
}

// The list's own buttons: adding files, adding a folder's files, clearing the list and the
// sample files belong to the file list.
void MainWindow::addFiles() {
    addPdfFiles(*m_ui.fileList);
}

void MainWindow::addFolder() {
    AddFolder::addAllInFolder(*m_ui.fileList, *this, AddFolder::pickFolderWithDialog);
}

void MainWindow::clearList() {
    ui::GuardedProcedure::ofMainWindow(QStringLiteral("PushButton7_Click"))
        .step(ui::kOnlyStep, [this] { m_ui.fileList->clearFileList(); });
}

void MainWindow::loadSampleFiles() {
    loadSampleFilesInto(*m_ui.fileList, QDir::toNativeSeparators(m_programFolder));
}

// "Start Stamping": the stamp run is connected here. During a run the button reads "Stop".
void MainWindow::startStamping() {
    if (m_stampJob->busy()) {
        stopStamping();
        return;
    }
    m_stampJob->start();
    showRunning(false);
}

// Stamp › Remove Stamps: the same run as "Start Stamping", taking the stamps off.
void MainWindow::removeStamps() {
    if (m_stampJob->busy())
        return;
    m_runSettings->removing = true;
    m_stampJob->start();
    m_runSettings->removing = false;
    showRunning(false);
}

void MainWindow::stopStamping() {
    if (m_stampJob->busy())
        m_stampJob->requestStop();
}

void MainWindow::lockRunSettings(bool locked) {
    for (QGroupBox* part :
         {m_ui.stampOptionFrame, m_ui.timeOptionFrame, m_ui.positionFrame, m_ui.fontFrame,
          m_ui.fontSizeFrame, m_ui.fontColorFrame, m_ui.saveOptionFrame})
        part->setEnabled(!locked);
    m_menu.moreOptions->setEnabled(!locked);
    m_runSettingsLocked = locked;
    updateListCommands();
}

void MainWindow::showRunning(bool running) {
    m_ui.startButton->setText(running
                                  ? QCoreApplication::translate("MainWindow", "Stop")
                                  : QCoreApplication::translate("MainWindow", "Start Stamping"));
    m_ui.startButton->setAccessibleName(
        running ? QCoreApplication::translate("MainWindow", "Stop stamping")
                : QCoreApplication::translate("MainWindow", "Start stamping"));
    m_menu.start->setEnabled(!running);
    m_menu.removeStamps->setEnabled(!running);
    m_menu.stop->setEnabled(running);
}

void MainWindow::connectMenu() {
    const std::pair<QAction*, void (MainWindow::*)()> wiring[] = {
        {m_menu.addFiles, &MainWindow::addFiles},
        {m_menu.addFolder, &MainWindow::addFolder},
        {m_menu.clearList, &MainWindow::clearList},
        {m_menu.undoRemoval, &MainWindow::undoRemoval},
        {m_menu.removeEntry, &MainWindow::removeEntry},
        {m_menu.moveUp, &MainWindow::moveEntryUp},
        {m_menu.moveDown, &MainWindow::moveEntryDown},
        {m_menu.moreOptions, &MainWindow::showMoreOptions},
        {m_menu.preview, &MainWindow::showPreview},
        {m_menu.start, &MainWindow::startStamping},
        {m_menu.stop, &MainWindow::stopStamping},
        {m_menu.removeStamps, &MainWindow::removeStamps},
        {m_menu.help, &MainWindow::showHelpPage},
        {m_menu.about, &MainWindow::showAbout},
    };
    for (const auto& [action, reaction] : wiring)
        connect(action, &QAction::triggered, this, reaction);
    connect(m_menu.quit, &QAction::triggered, this, &QWidget::close);
    // The list's own keys: the commands act while the list has the focus.
    m_ui.fileList->addActions({m_menu.removeEntry, m_menu.moveUp, m_menu.moveDown});
    connect(m_ui.fileList, &FileList::entryDoubleClicked, this, &MainWindow::showPreview);
    connect(m_ui.fileList, &FileList::undoAvailabilityChanged, this,
            &MainWindow::updateListCommands);
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(&m_ui.fileList->entryModel(), signal, this, &MainWindow::updateListCommands);
    connect(&m_ui.fileList->entryModel(), &QAbstractItemModel::modelReset, this,
            &MainWindow::updateListCommands);
    updateListCommands();
}

// Commands that cannot act are disabled: clearing an empty list, changing the list during a run.
void MainWindow::updateListCommands() {
    const bool running = m_runSettingsLocked;
    const bool hasEntries = m_ui.fileList->Count() > 0;
    m_menu.clearList->setEnabled(!running && hasEntries);
    m_menu.undoRemoval->setEnabled(!running && m_ui.fileList->canUndoRemoval());
    for (QAction* listCommand : {m_menu.removeEntry, m_menu.moveUp, m_menu.moveDown})
        listCommand->setEnabled(!running && hasEntries);
}

void MainWindow::undoRemoval() {
    m_ui.fileList->undoRemoval();
}

void MainWindow::removeEntry() {
    m_ui.fileList->RemoveSelected();
}

void MainWindow::moveEntryUp() {
    m_ui.fileList->moveSelected(-1);
}

void MainWindow::moveEntryDown() {
    m_ui.fileList->moveSelected(1);
}

// Every change of an option, of the list or of its selection gives the preview a new picture.
void MainWindow::connectPreviewTriggers() {
    PreviewWindow* preview = m_preview;
    const auto update = [preview] { preview->scheduleUpdate(); };
    for (QComboBox* box : findChildren<QComboBox*>()) {
        connect(box, &QComboBox::currentIndexChanged, preview, update);
        connect(box, &QComboBox::editTextChanged, preview, update);
    }
    for (QLineEdit* box : findChildren<QLineEdit*>())
        connect(box, &QLineEdit::textChanged, preview, update);
    for (QRadioButton* option : findChildren<QRadioButton*>())
        connect(option, &QRadioButton::toggled, preview, update);
    for (QDateEdit* picker : findChildren<QDateEdit*>())
        connect(picker, &QDateEdit::dateChanged, preview, update);
    connect(m_ui.customTextBox, &QPlainTextEdit::textChanged, preview, update);
    connect(m_ui.fileList, &QTreeWidget::currentItemChanged, preview, update);
    connect(m_ui.fileList->model(), &QAbstractItemModel::rowsInserted, preview, update);
    connect(m_ui.fileList->model(), &QAbstractItemModel::rowsRemoved, preview, update);
}

// The preview shows the selected entry, or the first when none is selected.
QString MainWindow::previewFile() const {
    QTreeWidgetItem* current = m_ui.fileList->currentItem();
    const int index = current ? m_ui.fileList->indexOfTopLevelItem(current) + 1 : 1;
    return index <= m_ui.fileList->Count() ? m_ui.fileList->ItemText(index) : QString();
}

// The entries a run stamps before the one the preview shows.
QStringList MainWindow::previewEarlierFiles() const {
    QTreeWidgetItem* current = m_ui.fileList->currentItem();
    const int shown = current ? m_ui.fileList->indexOfTopLevelItem(current) + 1 : 1;
    QStringList files;
    for (int index = 1; index < shown && index <= m_ui.fileList->Count(); ++index)
        files.append(m_ui.fileList->ItemText(index));
    return files;
}

void MainWindow::useCustomText(const QString& text) {
    m_ui.customTextBox->setPlainText(text);
    m_ui.stampCustomTextOption->setChecked(true);
}

// Stamp › More Options…: beside the window, which stays blocked until it is closed.
void MainWindow::showMoreOptions() {
    if (m_moreOptions) {
        m_moreOptions->raise();
        return;
    }
    m_moreOptions =
        new MoreOptionsDialog([this](const QString& text) { useCustomText(text); }, this);
    QTreeWidgetItem* current = m_ui.fileList->currentItem();
    const int position = current ? m_ui.fileList->indexOfTopLevelItem(current) + 1 : 1;
    m_moreOptions->setResultNameSubject(previewFile(), position);
    connect(m_moreOptions, &QDialog::accepted, m_preview, &PreviewWindow::scheduleUpdate);
    connect(m_moreOptions, &QDialog::finished, this, [this] {
        m_moreOptions->deleteLater();
        m_moreOptions = nullptr;
    });
    m_moreOptions->open();
}

// The preview beside the controls: a splitter between them, which the user can drag; or, once
// detached (Stamp › Preview Beside the Controls unchecked), a window of its own. The choice is
// kept for the next start.
void MainWindow::placePreview() {
    auto* controls = findChild<QScrollArea*>(QStringLiteral("ClientScroller"));
    m_previewSplitter = new QSplitter(Qt::Horizontal, this);
    m_previewSplitter->setObjectName(QStringLiteral("PreviewSplitter"));
    m_previewSplitter->setChildrenCollapsible(false);
    layout()->replaceWidget(controls, m_previewSplitter);
    m_previewSplitter->addWidget(controls);
    m_previewSplitter->setStretchFactor(0, 1);
    const bool docked = settings::readFlag(settings::Key::PreviewDocked);
    m_menu.previewDocked->setChecked(docked);
    setPreviewDocked(docked);
    connect(m_menu.previewDocked, &QAction::toggled, this, [this](bool docked) {
        settings::writeFlag(settings::Key::PreviewDocked, docked);
        setPreviewDocked(docked);
    });
}

void MainWindow::setPreviewDocked(bool docked) {
    const bool shown = m_preview->isVisible();
    if (docked) {
        m_preview->setWindowFlags(Qt::Widget);
        m_preview->setVisible(false); // the splitter shows it only when asked for
        m_previewSplitter->addWidget(m_preview);
        m_previewSplitter->setStretchFactor(1, 1);
    } else {
        m_preview->setParent(this, Qt::Window);
    }
    if (shown)
        showPreview();
}

void MainWindow::showPreview() {
    const bool docked = !m_preview->isWindow();
    if (docked && !m_preview->isVisible() && !isMaximized() && !isFullScreen()) {
        // The window grows by the preview's width, as far as the screen allows.
        const int previewWidth = PreviewWindow::kPageWidth + 40;
        int width = this->width() + previewWidth;
        if (const QScreen* screen = this->screen())
            width = std::min(width, screen->availableGeometry().width() - kFrameAllowance.width());
        const int controlsWidth = m_previewSplitter->widget(0)->width();
        resize(std::max(width, this->width()), height());
        m_preview->show();
        m_previewSplitter->setSizes(
            {std::min(controlsWidth, m_previewSplitter->width() - previewWidth / 2),
             std::max(previewWidth / 2, m_previewSplitter->width() - controlsWidth)});
        return;
    }
    m_preview->show();
    m_preview->raise();
}

void MainWindow::showAbout() {
    ui::dialogs().messageBox(
        MenuBar::aboutText(),
        QCoreApplication::translate("MainWindow", "About %1").arg(ui::productName()),
        ui::MessageIcon::Information, ui::MessageButtons::Ok);
}

void MainWindow::chooseOutputFolder() {
    SmallButtons::askForOutputFolder(*m_ui.outputFolderBox);
}

void MainWindow::showTimeNote() {
    SmallButtons::showTimeFormatNote();
}

void MainWindow::showTimeNoteForDateTime() {
    ui::GuardedProcedure::ofMainWindow(QStringLiteral("PushButton9_Click"))
        .step(ui::kOnlyStep, [this] { showTimeNote(); });
}

void MainWindow::changeColor() {
    SmallButtons::changeStampColor(*m_ui.colorSwatch);
    m_preview->scheduleUpdate();
}

// Help › Help (F1): the guide shipped with the program, in its own window.
void MainWindow::showHelpPage() {
    ui::GuardedProcedure::ofMainWindow(QStringLiteral("HelpCommand_Click"))
        .step(ui::kOnlyStep, [this] {
            if (!m_help)
                m_help = new HelpWindow(this);
            m_help->show();
            m_help->raise();
            m_help->activateWindow();
        });
}

void MainWindow::showHelp() {
    SmallButtons::showContactNote();
}
