#pragma once

#include <QDialog>

class QTextBrowser;

// Help › Help (F1): the user's guide shipped inside the program (an HTML page among its
// resources), in a window of its own beside the main window, followed by whom to ask.
class HelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    QTextBrowser* browser() const { return m_browser; }

    // The guide's resource path.
    static QString pagePath();

private:
    QTextBrowser* m_browser = nullptr;
};
