#pragma once

#include "core/stamping/StampSettings.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class StampEntryDialog;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;

// Stamp › More Options…: the stamp options beyond the window's own controls, read from the
// settings store when the dialog opens and written back by "OK" (never by "Cancel"). Among them
// a picture stamped in place of the text, whose width or height shows in the unit of the
// distance from the edge. The two
// presets fill the window's custom text on "OK" through `useCustomText`.
class MoreOptionsDialog : public QDialog {
    Q_OBJECT
public:
    // Millimetres per point: the distance from the edge is stored in points.
    static constexpr double kMillimetresPerPoint = 25.4 / 72.0;

    // `useCustomText` puts a text into the window's custom text box and selects the
    // custom-text stamp.
    explicit MoreOptionsDialog(std::function<void(const QString&)> useCustomText,
                               QWidget* parent = nullptr);

    // The options as the controls show them now, in a record with default fields otherwise;
    // nothing when the pages text is not a page list.
    std::optional<StampSettings> shownOptions() const;

    // The file whose result name the pattern's preview shows, and its position in the list;
    // an empty path: none is selected, and the preview names an example.
    void setResultNameSubject(const QString& path, int position);

    // The controls by meaning, for tests and the window.
    struct Controls {
        QComboBox* pagesChoice = nullptr;   // all, first, last, odd, even, these pages
        QLineEdit* pagesList = nullptr;     // "1,3-5,8-", used with "These pages"
        QSpinBox* opacity = nullptr;        // percent
        QCheckBox* positionAngle = nullptr; // the position's own angle
        QDoubleSpinBox* angle = nullptr;    // degrees, when not the position's own
        QRadioButton* over = nullptr;
        QRadioButton* under = nullptr;
        QDoubleSpinBox* edgeDistance = nullptr;
        QComboBox* edgeUnit = nullptr; // points, millimetres
        QPushButton* pageNumbersPreset = nullptr;
        QLineEdit* batesPrefix = nullptr;
        QSpinBox* batesStart = nullptr;
        QSpinBox* batesDigits = nullptr;
        QPushButton* batesPreset = nullptr;
        QComboBox* existingResult = nullptr; // Replace, Skip, Number
        QCheckBox* keepModifiedTime = nullptr;
        QCheckBox* keepFolderStructure = nullptr; // with "Save results to this folder" only
        QSpinBox* jobs = nullptr;
        QLineEdit* resultName = nullptr;     // the result name pattern
        QLabel* resultNamePreview = nullptr; // the name the selected file's result gets
        QCheckBox* imageChosen = nullptr;    // "Stamp With An Image:"
        QLineEdit* imageFile = nullptr;      // the picture's path
        QPushButton* imageBrowse = nullptr;  // "...": the file picker
        QSpinBox* imagePage = nullptr;       // the page of a PDF picture
        QComboBox* imageSizing = nullptr;    // own size, scale, width, height
        QDoubleSpinBox* imageSize = nullptr; // the scale, or the width or height in the unit
        // The stamp list: the window's own stamp first, then the further stamps, drawn in this
        // order in one pass.
        QListWidget* stampList = nullptr;
        QPushButton* addStamp = nullptr;
        QPushButton* editStamp = nullptr;
        QPushButton* removeStamp = nullptr;
        QPushButton* stampUp = nullptr;
        QPushButton* stampDown = nullptr;
        QPushButton* okButton = nullptr;
        QPushButton* cancelButton = nullptr;
    };
    const Controls& controls() const { return m_c; }
    // The stamp of the list being added or edited while its dialog is open (nullptr otherwise).
    StampEntryDialog* stampEntryDialog() const { return m_entryDialog; }

    // The text the page-number preset puts into the custom text, in the user's language (the
    // codes %Page and %EndPage stay as they are).
    static QString pageNumbersText();

public slots:
    // Checks the pages text, stores every option and applies a chosen preset; stays open with a
    // message naming the problem when the pages text is not a page list.
    void accept() override;

private:
    void buildControls();
    QWidget* buildPictureControls();
    QWidget* buildStampListControls();
    void fitToScreen(QScrollArea* scroller);
    void showStampList();
    void updateStampButtons();
    void editStampEntry(int entry); // -1: a new one
    void moveStampEntry(int by);
    void choosePicture();
    void showImageSize();
    double shownUnitPerPoint() const;
    void loadStoredOptions();
    void updateEnabling();
    void updateResultNamePreview();
    void showDistanceIn(int unitIndex);
    double distanceInPoints() const;

    std::function<void(const QString&)> m_useCustomText;
    Controls m_c;
    QString m_nameSubject; // the selected file; empty: none
    int m_nameSubjectPosition = 1;
    int m_shownUnit = 0;       // the unit edgeDistance shows now: 0 points, 1 mm
    double m_points = 50;      // the distance exactly, changed only by typing a new one
    bool m_converting = false; // the shown distance is being converted to the other unit
    // The picture's size exactly (a scale, or points), changed only by typing a new one, so
    // switching the unit never rounds it; and the sizing it belongs to.
    double m_imageSize = 1;
    ImageSizing m_imageSizing = ImageSizing::Own;
    QStringList m_stampList; // the stamps after the window's own, as stamp lines
    StampEntryDialog* m_entryDialog = nullptr;
};
