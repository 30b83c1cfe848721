#include "Form1.h"

#include "platform/ApplicationInfo.h"

Form1::Form1(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(platform::productName());
}
