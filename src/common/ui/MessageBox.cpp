#include "MessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace MessageBox {

namespace {
// A box wraps its text at about half the screen's width, and Qt breaks a
// line after a hyphen: a file's path on a line of its own would break inside
// the file's name ("database.dat.vor-" / "import-…"). The label is made wide
// enough for the widest line with a path where the screen has room, so that a path
// stands on one line; a longer one still breaks after its folders' slashes.
void roomForPaths(QMessageBox &box, QLabel *label)
{
    if (!label)
        return;
    const QFontMetrics metrics(label->font());
    int widest = 0;
    const auto lines = QStringView(label->text()).split(u'\n');
    for (const QStringView line : lines) {
        if (line.startsWith(u'/') || line.contains(u" /"))
            widest = std::max(widest, metrics.horizontalAdvance(line.toString()) + 4);
    }
    if (widest == 0)
        return;
    // The box's own limit on a screen of this width, less its icon and margins.
    const QScreen *screen = box.screen();
    const int screenWidth = screen ? screen->availableGeometry().width() : 1024;
    const int boxLimit = screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000);
    label->setMinimumWidth(std::min(widest, boxLimit - 120));
}
} // namespace

void showAsText(QMessageBox &box)
{
    box.setTextFormat(Qt::PlainText);
    // The informative text's label exists once that text is set; Qt gives
    // it no format of its own.
    auto *informative = box.findChild<QLabel *>(u"qt_msgbox_informativelabel"_s);
    if (informative)
        informative->setTextFormat(Qt::PlainText);
    roomForPaths(box, box.findChild<QLabel *>(u"qt_msgbox_label"_s));
    roomForPaths(box, informative);
}

QString buttonText(const QString &text)
{
    return QString(text).replace(u'&', u"&&"_s);
}

void show(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, u"Regiemonitor"_s, text, QMessageBox::Ok, parent);
    box.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    showAsText(box);
    box.exec();
}

void showOver(QObject *window, const QString &text)
{
    show(qobject_cast<QWidget *>(window), text);
}

QWidget *inFront(QWidget *owner)
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    return owner;
}

bool confirmDelete(QWidget *parent, const QString &text, const QString &explanation)
{
    return confirm(parent, text, explanation, u"Löschen"_s);
}

bool confirm(QWidget *parent, const QString &text, const QString &explanation,
             const QString &action)
{
    QMessageBox box(QMessageBox::Warning, u"Regiemonitor"_s, text, QMessageBox::NoButton, parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.setInformativeText(explanation);
    showAsText(box);
    QPushButton *actionButton = box.addButton(action, QMessageBox::DestructiveRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == actionButton;
}

bool ask(QWidget *parent, const QString &text, const QString &accept, const QString &reject,
         bool acceptIsSafe)
{
    QMessageBox box(QMessageBox::Question, u"Regiemonitor"_s, text, QMessageBox::NoButton, parent);
    box.setWindowModality(Qt::ApplicationModal);
    showAsText(box);
    QPushButton *acceptButton = box.addButton(accept, QMessageBox::AcceptRole);
    QPushButton *rejectButton = box.addButton(reject, QMessageBox::RejectRole);
    QPushButton *safe = acceptIsSafe ? acceptButton : rejectButton;
    box.setDefaultButton(safe);
    box.setEscapeButton(safe);
    box.exec();
    const QAbstractButton *clicked = box.clickedButton();
    return clicked ? clicked == acceptButton : acceptIsSafe;
}

} // namespace MessageBox
