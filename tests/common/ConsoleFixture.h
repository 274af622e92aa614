#pragma once

#include "FakeSound.h"
#include "Files.h"
#include "Marks.h"
#include "board/BeamerControlHolder.h"
#include "common/ui/MessageBox.h"
#include "common/ui/TWListbox.h"
#include "console/German.h"
#include "console/ui/MainWindow.h"
#include "console/ui/QuestionFileActions.h"
#include "console/ui/SaveWarningBar.h"
#include "questions/App.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The program as main() starts it, in a temporary data folder: the set is
// loaded from `file` (the default set when empty), the console is shown.
struct ConsoleFixture
{
    explicit ConsoleFixture(const QByteArray &file = {}, ConsoleServices services = {})
    {
        static bool translated = false;
        if (!translated) {
            installGermanTranslations();
            translated = true;
        }
        if (!file.isEmpty())
            writeFile(folder.path() + QStringLiteral("/database.dat"), file);
        app = std::make_unique<App>(folder.path(), &MessageBox::showOver);
        if (!services.sounds)
            services.sounds = &sounds;
        if (services.homepageUrl.isEmpty())
            services.homepageUrl = QUrl(QStringLiteral("https://home.invalid/"));
        app->Event_Open([&] {
            window = new MainWindow(services);
            return window;
        });
        if (!QTest::qWaitForWindowExposed(window))
            qWarning("the console did not show");
    }

    ~ConsoleFixture() { delete window; }

    QByteArray fileBytes() const { return readFile(app->filePath()); }

    // The text of a list's cell.
    static QString cell(TWListbox *list, int row, int column)
    {
        return list->model()->index(row, column).data().toString();
    }

    // The left edge of a control in the window's (content) coordinates.
    QRect inWindow(QWidget *w) const
    {
        return QRect(w->mapTo(window->centralWidget(), QPoint()), w->size());
    }

    QTemporaryDir folder;
    FakeSoundLibrary sounds;
    std::unique_ptr<App> app;
    MainWindow *window = nullptr;
};
