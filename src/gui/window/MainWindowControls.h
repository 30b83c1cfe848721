#pragma once

class ColorSwatch;
class FileList;
class ProgressBar;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// Every control of the main window, under its own name. Plain data: the window owns the widgets
// (as their Qt parent); the start-up, the option reactions and the pointer rule work on this
// record instead of on the window class.
struct MainWindowControls {
    // The surface the controls sit on, inside the window's scroll area.
    QWidget* clientArea = nullptr;

    QPushButton* addFilesButton = nullptr;     // "Add PDF File(s)"
    QPushButton* startButton = nullptr;        // "Start Stamping"
    QPushButton* addFolderButton = nullptr;    // "Add All PDF In Folder"
    QPushButton* outputFolderButton = nullptr; // "..." output folder
    QPushButton* timeNoteButton = nullptr;     // "?" time note
    QPushButton* clearListButton = nullptr;    // "Clear List"
    QPushButton* sampleFilesButton = nullptr;  // "Load Sample/Example Files"
    QPushButton* dateTimeNoteButton = nullptr; // "?" time note, date-and-time row
    QPushButton* colorButton = nullptr;        // "Change Color"
    QPushButton* helpButton = nullptr;         // "Help"

    FileList* fileList = nullptr;

    QGroupBox* fontColorFrame = nullptr;    // "Font Color"
    QGroupBox* positionFrame = nullptr;     // "Location Of Stamp"
    QGroupBox* fontSizeFrame = nullptr;     // "Font Size"
    QGroupBox* fontFrame = nullptr;         // "Font Type"
    QGroupBox* outputFolderFrame = nullptr; // output folder box and its button
    QGroupBox* stampOptionFrame = nullptr;  // "Stamp Option"
    QGroupBox* timeOptionFrame = nullptr;   // "Time Option", below the client area
    QGroupBox* saveOptionFrame = nullptr;   // "Save Option"

    QComboBox* fileDateLayoutBox = nullptr; // file date layout
    QComboBox* positionBox = nullptr;       // position
    QComboBox* fontBox = nullptr;           // font
    QComboBox* fontSizeBox = nullptr;       // font size, editable
    QComboBox* fileDateBox = nullptr;       // file date

    ColorSwatch* colorSwatch = nullptr;

    QRadioButton* saveToFolderOption = nullptr;       // "Save results to this folder:"
    QRadioButton* saveBesideOriginalOption = nullptr; // "Save results in folder of original file"
    QRadioButton* stampDateOption = nullptr;          // "Stamp Date:"
    QRadioButton* stampTimeOption = nullptr;          // "Stamp Time:"
    QRadioButton* stampDateTimeOption = nullptr;      // "Stamp Date & Time:"
    QRadioButton* stampCustomTextOption = nullptr;    // "Stamp With Your Custom Text:"
    QRadioButton* stampFilePropertyOption = nullptr;  // "Stamp With File Property:"

    QDateEdit* stampDatePicker = nullptr;
    QDateEdit* dateTimeDatePicker = nullptr;

    QLineEdit* outputFolderBox = nullptr;    // output folder
    QLineEdit* stampTimeBox = nullptr;       // time of a time stamp
    QLineEdit* dateTimeTimeBox = nullptr;    // time of a date-and-time stamp
    QPlainTextEdit* customTextBox = nullptr; // custom text, may hold line breaks

    QLabel* withLabel = nullptr;              // "With"
    QCheckBox* showMillisecondsBox = nullptr; // "Show Milliseconds"

    ProgressBar* progressBar = nullptr;
};
