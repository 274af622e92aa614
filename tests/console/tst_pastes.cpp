// Odd clipboards and drops in every kind of text field: a clipboard that
// holds nothing (a fresh desktop session, or the program that copied has
// closed), only a picture, only formatted text, text with NUL characters,
// or a huge text. Nothing may crash, and what arrives is the clipboard's
// text and nothing else.
#include "ConsoleFixture.h"
#include "ModalAnswerer.h"
#include "console/ui/MainMenuBar.h"
#include "play/ui/playControl.h"
#include "questions/IncomingText.h"
#include "questions/QuestionRules.h"
#include "questions/QuestionSetFile.h"
#include "questions/ui/QuestionDialogs.h"
#include "survey/ui/SurveyWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>

using namespace Qt::Literals::StringLiterals;

namespace {
enum class Clipboard { Nothing, Picture, Html, NulText, Huge, Lines };

QMimeData *clipboardData(Clipboard kind)
{
    auto *data = new QMimeData;
    switch (kind) {
    case Clipboard::Nothing:
        break;
    case Clipboard::Picture: {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        data->setImageData(picture);
        break;
    }
    case Clipboard::Html:
        data->setHtml(u"<b>fett</b>"_s);
        break;
    case Clipboard::NulText:
        data->setText(u"a"_s + QChar(0) + u"b"_s);
        break;
    case Clipboard::Huge:
        data->setText(u"Torte"_s.repeated(20000));
        break;
    case Clipboard::Lines:
        data->setText(u"Torte\r\nBuffet\n"_s);
        break;
    }
    return data;
}
} // namespace

class tst_Pastes : public QObject
{
    Q_OBJECT

private slots:
    void oddClipboards_data()
    {
        QTest::addColumn<Clipboard>("clipboard");
        QTest::addColumn<QString>("boxGets");   // the survey's box for many lines
        QTest::addColumn<QString>("fieldGets"); // a one-line field
        QTest::newRow("nothing") << Clipboard::Nothing << QString() << QString();
        QTest::newRow("only a picture") << Clipboard::Picture << QString() << QString();
        QTest::newRow("only formatted text") << Clipboard::Html << QString() << QString();
        QTest::newRow("text with NUL")
            << Clipboard::NulText << u"ab"_s << u"a"_s + QChar(0) + u"b"_s;
        // The box cuts a line at twice the caption's limit: no layout of a
        // line this long holds the window.
        QTest::newRow("huge line")
            << Clipboard::Huge
            << u"Torte"_s.repeated(20000).left(2 * QuestionRules::maxCaptionLength)
            << u"Torte"_s.repeated(20000).left(32767);
        QTest::newRow("lines") << Clipboard::Lines << u"Torte\nBuffet\n"_s
                               << u"Torte\r\nBuffet\n"_s;
    }
    // Ctrl+V, as the host presses it, in every kind of field.
    void oddClipboards()
    {
        QFETCH(Clipboard, clipboard);
        QFETCH(QString, boxGets);
        QFETCH(QString, fieldGets);
        ConsoleFixture f;
        ModalAnswerer answerer;
        f.window->fileActions().openSurvey();
        SurveyWindow *survey = f.window->fileActions().surveyWindow();
        QVERIFY(QTest::qWaitForWindowExposed(survey));

        QApplication::clipboard()->setMimeData(clipboardData(clipboard));
        survey->answersTextField->setFocus();
        QTest::keyClick(survey->answersTextField, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(survey->answersTextField->toPlainText(), boxGets);
        // The Edit menu's "Paste" goes through the same guard.
        survey->answersTextField->clear();
        QApplication::clipboard()->setMimeData(clipboardData(clipboard));
        QTRY_COMPARE(QApplication::focusWidget(), survey->answersTextField);
        MainMenuBar::shared()->EditPaste->trigger();
        QCOMPARE(survey->answersTextField->toPlainText(), boxGets);

        QApplication::clipboard()->setMimeData(clipboardData(clipboard));
        for (QLineEdit *field : {survey->questionTextField, f.window->gameName1Field}) {
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Delete); // as the host empties it
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(field->text(), fieldGets);
        }
        // A score field reads what it can of it.
        QTest::keyClick(f.window->playControl1->leftPointsTextField, Qt::Key_V,
                        Qt::ControlModifier);
        // The game name is stored as it is, NUL and all, and read back so.
        QCOMPARE(f.app->gameName1, fieldGets);
        QCOMPARE(QuestionSetFile::parse(f.fileBytes()).gameName1, fieldGets);

        // The dialog's caption arrives cleaned in the set.
        f.window->questionAddButton_Action();
        auto *dialog = f.window->findChild<QuestionWindow *>();
        QTest::keyClick(dialog->questionTextField, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(dialog->questionTextField->text(), fieldGets);
        QTest::keyClick(dialog->pointmodifierTextField, Qt::Key_V, Qt::ControlModifier);
        dialog->pointmodifierTextField->setText(u"1"_s);
        dialog->saveButton_Action();
        if (IncomingText::caption(fieldGets).isEmpty()) {
            QCOMPARE(answerer.texts.constLast(), u"Die Frage darf nicht leer sein."_s);
            dialog->close();
        } else {
            QCOMPARE(f.app->questions.constLast()->Caption(), IncomingText::caption(fieldGets));
        }
    }

    // A drop of the same odd data onto the survey's box.
    void oddDrops_data() { oddClipboards_data(); }
    void oddDrops()
    {
        QFETCH(Clipboard, clipboard);
        QFETCH(QString, boxGets);
        ConsoleFixture f;
        f.window->fileActions().openSurvey();
        SurveyWindow *survey = f.window->fileActions().surveyWindow();
        QVERIFY(QTest::qWaitForWindowExposed(survey));
        QPlainTextEdit *box = survey->answersTextField;
        const std::unique_ptr<QMimeData> data(clipboardData(clipboard));
        const QPoint at = box->viewport()->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(box->viewport(), &enter);
        QCOMPARE(enter.isAccepted(), !boxGets.isEmpty());
        QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(box->viewport(), &drop);
        QCOMPARE(box->toPlainText(), boxGets);
    }
};

QTEST_MAIN(tst_Pastes)
#include "tst_pastes.moc"
