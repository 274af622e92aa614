#pragma once

#include "ConsoleFixture.h"
#include "board/KeptBoardPlace.h"

// A console on a fresh folder that keeps the board's place in `keptIn`.
struct KeptConsole
{
    explicit KeptConsole(const QString &keptIn, BackgroundWriter *writer = nullptr)
        : place(keptIn, writer), console({}, services())
    {}
    ConsoleServices services()
    {
        ConsoleServices s;
        s.boardPlace = &place;
        return s;
    }
    KeptBoardPlace place;
    ConsoleFixture console;
};
