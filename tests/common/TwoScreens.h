#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>

// Runs a test on the offscreen platform with two screens, as at a venue: a
// laptop screen and a projector of another aspect. The platform makes the
// screen whose name sorts first the main one: the laptop's, as at a venue.
// Call before the application object exists. On a real X server with two
// screens (QT_QPA_PLATFORM=xcb, tests/screens-fixture.sh) the screens are
// the server's.
inline void useTwoScreens()
{
    if (qgetenv("QT_QPA_PLATFORM") == "xcb")
        return;
    const QString path =
        QDir::temp().filePath(QStringLiteral("regiemonitor-laptop-and-projektor.json"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(R"({"screens": [
            {"name": "Laptop", "x": 0, "y": 0, "width": 1366, "height": 768,
             "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
            {"name": "Projektor", "x": 1366, "y": 0, "width": 1920, "height": 1200,
             "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    }
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(path));
}

// QTEST_MAIN with two screens.
#define TWO_SCREENS_TEST_MAIN(TestObject)                                                          \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        useTwoScreens();                                                                           \
        QApplication app(argc, argv);                                                              \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
