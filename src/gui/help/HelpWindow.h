#pragma once

#include <QDialog>
#include <QLocale>

class QTextBrowser;

// Help › Help (F1): the user's guide shipped inside the program (an HTML page among its
// resources), in a window of its own beside the main window, followed by whom to ask.
class HelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    QTextBrowser* browser() const { return m_browser; }

    // The guide's resource path in the language of `locale`, the English guide where none is
    // shipped for it.
    static QString pagePath(const QLocale& locale = QLocale());

private:
    QTextBrowser* m_browser = nullptr;
};
