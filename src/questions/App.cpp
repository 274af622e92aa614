#include "App.h"

#include "BuildConfig.h"
#include "DefaultQuestionSet.h"
#include "QuestionSetFile.h"
#include "board/BeamerControlHolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace {
App *theApp = nullptr;
} // namespace

App::App(const QString &dataFolder, MessageFunction showMessage, QObject *parent)
    : QObject(parent), mdataFolder(dataFolder), mshowMessage(std::move(showMessage))
{
    Q_ASSERT(!theApp);
    theApp = this;
}

App::~App()
{
    if (theApp == this)
        theApp = nullptr;
}

App *App::instance()
{
    return theApp;
}

QString App::version()
{
    return QString::fromUtf16(BuildConfig::version);
}

QString App::defaultDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/' +
           QString::fromUtf16(BuildConfig::identifier);
}

QString App::filePath() const
{
    return mdataFolder + u"/database.dat"_s;
}

void App::Event_Open(const std::function<QObject *()> &createMainWindow)
{
    load();
    createBeamerControlHolder();
    QObject *window = createMainWindow();
    [[maybe_unused]] const bool shown = QMetaObject::invokeMethod(window, "show");
    Q_ASSERT(shown);
    setActiveWindow(window);
}

void App::createBeamerControlHolder()
{
    mbeamerControlHolder = std::make_unique<BeamerControlHolder>();
}

void App::load()
{
    const QString path = filePath();
    if (!QFileInfo::exists(path)) {
        // The built-in text is already in the writer's layout.
        QDir().mkpath(mdataFolder);
        QuestionSetFile::writeAtomically(path, defaultQuestionSetText());
    }

    if (QFileInfo::exists(path)) {
        const QuestionSetFile::Content content = QuestionSetFile::read(path);

        questions.append(content.questions);
        gameName1 = content.gameName1;
        gameName2 = content.gameName2;

        using QuestionSetFile::Problem;
        switch (content.problem) {
        case Problem::None:
            // A question cut short by a faulty object is saved as it was read;
            // the original is kept aside quietly, since nothing is reported.
            if (content.incompleteQuestion)
                keepOriginalFile({});
            break;
        case Problem::AccessError:
            keepOriginalFile(u"Error accessing file."_s);
            break;
        case Problem::TooLarge:
            keepOriginalFile(u"Die Fragensammlung ist zu groß, um gelesen zu werden "
                             u"(mehr als 32 MiB)."_s);
            break;
        case Problem::NotJson:
        case Problem::NoQuestionsArray:
        case Problem::ElementNotObject:
            keepOriginalFile(u"Die Fragensammlung konnte nicht vollständig gelesen werden: "
                             u"Die Datei ist beschädigt oder hat ein unbekanntes Format."_s);
            break;
        }
    }

    QuestionsChanged();
}

void App::keepOriginalFile(QString message)
{
    const QString copy =
        QuestionSetFile::keepUnreadableCopy(filePath(), QDateTime::currentDateTime());
    if (message.isEmpty())
        return;
    if (!copy.isEmpty()) {
        message += u"\n\nEine unveränderte Kopie der Datei liegt unter:\n"_s +
                   QDir::toNativeSeparators(copy) +
                   u"\n\nDas Programm startet mit den Fragen, die gelesen werden konnten."_s;
    } else {
        msavingBlocked = true;
        message += u"\n\nVon der Datei konnte keine Sicherungskopie angelegt werden. Damit sie "
                   u"nicht verloren geht, speichert das Programm bis zum nächsten Start keine "
                   u"Änderungen."_s;
    }
    showMessage(message);
}

void App::showMessage(const QString &text)
{
    if (mshowMessage)
        mshowMessage(mactiveWindow, text);
    else
        qWarning().noquote() << text;
}

void App::save()
{
    writeFile(QuestionSetFile::toBytes(questions, gameName1, gameName2));
}

bool App::saveJson(const JsonObject &object)
{
    return writeFile(toCompactJson(object));
}

bool App::writeFile(const QByteArray &bytes)
{
    if (msavingBlocked)
        return false;
    if (!QDir().mkpath(mdataFolder))
        return false;
    // A failed write stays silent; the next change tries again.
    return QuestionSetFile::writeAtomically(filePath(), bytes);
}

QuestionPtr App::questionAt(qsizetype index) const
{
    return index >= 0 && index < questions.size() ? questions.at(index) : nullptr;
}

void App::QuestionsChanged()
{
    if (auto *window = dynamic_cast<QuestionSetWindow *>(mactiveWindow.data())) {
        window->QuestionsDataChanged();
        window->showGameNames(gameName1, gameName2);
    }
    save();
}

void App::QuestionsChanged(const QuestionPtr &)
{
    QuestionsChanged();
}
