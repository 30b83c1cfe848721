#include "core/stamping/ToolProvisioning.h"
#include "gui/window/MainWindow.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Tool folders of earlier runs whose program was killed before it could remove them.
    RemoveStaleToolFolders();
    MainWindow window;
    window.show();
    return app.exec();
}
