#pragma once

#include "board/BoardView.h"
#include "remote/RemoteRound.h"

#include <QObject>

class playControl;

// The round of the console's play panel as the remote control sees it. It
// runs a phone's step through the panel's own step of that key, and follows
// the board like a board view does, so that every change reaches the phones.
class PanelRound : public QObject, public RemoteRound, private BoardView
{
    Q_OBJECT

public:
    explicit PanelRound(playControl &panel, QObject *parent = nullptr);
    ~PanelRound() override;

    RoundView view() const override;
    QString run(const RemoteCommand &command) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void requestRepaint() override;
    // Why the step will do nothing, in the words the phone shows; empty
    // when it will do something or its handler says why not itself.
    QString whyNot(const RemoteCommand &command) const;
    static QString forThePhone(const QString &refusal);

    playControl &mpanel;
};
