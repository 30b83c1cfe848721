/*
 * Gives every combo box widget in the program an accessible interface of its own, by registering a
 * factory with Qt's accessibility system. The value read out is the entry shown. The name is the
 * accessible name, or the shown entry when none is set. Two extra actions open the drop-down list.
 * install registers the factory once.
 */
#include "gui/window/AccessibleNames.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>

namespace AccessibleNames {
namespace {

// A drop-down list named by its label; its value is the entry shown (or typed).
class NamedComboBox : public QAccessibleWidget {
public:
    explicit NamedComboBox(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value)
            return shownValue();
        if (kind == QAccessible::Name) {
            const QString name = QAccessibleWidget::text(kind);
            // A box with no name still announces something: the entry it shows.
            return name.isEmpty() ? shownValue() : name;
        }
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override {
        // doAction answers both added actions by opening the list and passes any other action to
        // the base.
        return QAccessibleWidget::actionNames() << showMenuAction() << pressAction();
    }

    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction())
            box()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
    QString shownValue() const {
        // In an editable box the typed text is read, which can differ from the selected entry.
        return box()->isEditable() && box()->lineEdit() ? box()->lineEdit()->text()
                                                        : box()->currentText();
    }
};

QAccessibleInterface* namedComboBoxes(const QString& className, QObject* object) {
    // Returning null for other classes leaves them to Qt's own interfaces.
    if (className == QLatin1String("QComboBox") && object && object->isWidgetType())
        return new NamedComboBox(static_cast<QComboBox*>(object));
    return nullptr;
}

} // namespace

void install() {
    // The local static runs the lambda only once, even if calls overlap, so the factory is never
    // installed twice.
    static const bool installed = [] {
        QAccessible::installFactory(namedComboBoxes);
        return true;
    }();
    (void)installed;
}

} // namespace AccessibleNames
