#pragma once

#include "core/stamping/StampSettings.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

// One stamp of More Options' stamp list: a text (with the usual codes, %Page, %EndPage ...) or
// a picture, where it goes, how it looks and on which pages. "OK" checks the stamp and keeps
// the dialog open, with a message, while it cannot be stamped.
class StampEntryDialog : public QDialog {
    Q_OBJECT
public:
    // Shows `stamp` (a fresh text stamp when nothing is given).
    explicit StampEntryDialog(const std::optional<StampSettings>& stamp, QWidget* parent = nullptr);

    // The stamp as the controls show it (valid after "OK").
    StampSettings stamp() const { return m_stamp; }

    // The controls by meaning, for tests.
    struct Controls {
        QComboBox* kind = nullptr; // text, picture
        QLineEdit* text = nullptr;
        QLineEdit* picture = nullptr;
        QPushButton* pictureBrowse = nullptr;
        QComboBox* pictureSizing = nullptr;    // own size, scale, width, height
        QDoubleSpinBox* pictureSize = nullptr; // a scale, or points
        QComboBox* position = nullptr;
        QComboBox* font = nullptr;
        QLineEdit* fontSize = nullptr;
        QPushButton* color = nullptr;
        QLineEdit* pages = nullptr; // the tool's pages text: all, first, 1,3-5 ...
        QSpinBox* opacity = nullptr;
        QCheckBox* positionAngle = nullptr;
        QDoubleSpinBox* angle = nullptr;
        QCheckBox* under = nullptr;
        QPushButton* okButton = nullptr;
        QPushButton* cancelButton = nullptr;
    };
    const Controls& controls() const { return m_c; }

public slots:
    void accept() override;

private:
    void buildControls();
    void showStamp(const StampSettings& stamp);
    void updateEnabling();
    void choosePicture();
    void chooseColor();
    void showColor();
    std::optional<StampSettings> shownStamp(QString* problem) const;

    Controls m_c;
    qint32 m_color = 255;
    StampSettings m_stamp;
};
