#include "questions/App.h"

#include <QApplication>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(u"Regiemonitor"_s);
    QApplication::setApplicationVersion(App::version());

    App app(App::defaultDataFolder());
    QWidget *mainWindow = nullptr;
    app.Event_Open([&mainWindow] {
        mainWindow = new QWidget;
        mainWindow->setWindowTitle(u"Regiemonitor"_s);
        mainWindow->resize(1050, 628);
        return mainWindow;
    });
    const int result = QApplication::exec();
    delete mainWindow;
    return result;
}
