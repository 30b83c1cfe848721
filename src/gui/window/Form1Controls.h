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

// Every control of the main window, under its own name. Plain data: the window owns the widgets
// (as their Qt parent); the start-up, the option reactions and the pointer rule work on this
// record instead of on the window class.
struct Form1Controls {
    QPushButton* PushButton1 = nullptr;  // "Add PDF File(s)"
    QPushButton* PushButton2 = nullptr;  // "Start Stamping"
    QPushButton* PushButton3 = nullptr;  // "Add All PDF In Folder"
    QPushButton* PushButton4 = nullptr;  // "..." output folder
    QPushButton* PushButton6 = nullptr;  // "?" time note
    QPushButton* PushButton7 = nullptr;  // "Clear List"
    QPushButton* PushButton8 = nullptr;  // "Load Sample/Example Files"
    QPushButton* PushButton9 = nullptr;  // "?" time note, date-and-time row
    QPushButton* PushButton10 = nullptr; // "Change Color"
    QPushButton* PushButton11 = nullptr; // "Help"

    FileList* ListView1 = nullptr;

    QGroupBox* Frame1 = nullptr; // "Font Color"
    QGroupBox* Frame2 = nullptr; // "Location Of Stamp"
    QGroupBox* Frame3 = nullptr; // "Font Size"
    QGroupBox* Frame5 = nullptr; // "Font Type"
    QGroupBox* Frame6 = nullptr; // output folder box and its button
    QGroupBox* Frame7 = nullptr; // "Stamp Option"
    QGroupBox* Frame8 = nullptr; // "Time Option", below the client area
    QGroupBox* Frame9 = nullptr; // "Save Option"

    QComboBox* Combo1 = nullptr; // file date layout
    QComboBox* Combo2 = nullptr; // position
    QComboBox* Combo3 = nullptr; // font
    QComboBox* Combo4 = nullptr; // font size, editable
    QComboBox* Combo5 = nullptr; // file date

    ColorSwatch* Picture2 = nullptr;

    QRadioButton* Option1 = nullptr; // "Save results to this folder:"
    QRadioButton* Option2 = nullptr; // "Save results in folder of original file"
    QRadioButton* Option3 = nullptr; // "Stamp Date:"
    QRadioButton* Option4 = nullptr; // "Stamp Time:"
    QRadioButton* Option5 = nullptr; // "Stamp Date & Time:"
    QRadioButton* Option6 = nullptr; // "Stamp With Your Custom Text:"
    QRadioButton* Option7 = nullptr; // "Stamp With File Property:"

    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;

    QLineEdit* Text1 = nullptr;      // output folder
    QLineEdit* Text2 = nullptr;      // time of a time stamp
    QLineEdit* Text3 = nullptr;      // time of a date-and-time stamp
    QPlainTextEdit* Text5 = nullptr; // custom text, may hold line breaks

    QLabel* Label1 = nullptr;    // "With"
    QCheckBox* Check1 = nullptr; // "Show Milliseconds"

    ProgressBar* ProgressBar1 = nullptr;
};
