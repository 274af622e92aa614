/*
 * Starts the program on a new QApplication with the default data folder.
 */
#include "Startup.h"
#include "questions/App.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    return runProgram(application, App::defaultDataFolder());
}
