#pragma once
// The rules of the progress panel and of the wait panel's spinner, without
// their windows: the modes of `ShowProgress` and the spinner's squares.

#include <QColor>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QSizeF>
#include <QString>

enum ProgressMode
{
    ProgressShowText = 0,
    ProgressAddLine = 1,
    ProgressReplaceLastLine = 2,
    ProgressColour = 3,
    ProgressCancelTest = 4,
    ProgressMove = 6,
};

// How many text lines the panel holds: floor((client height - 5) / line height).
int ProgressCapacity(int clientHeight, int lineHeight);

// The label's text after a call in modes 0, 1 and 2 (other modes keep it).
// Lines are separated by "\n", without a final line break.
QString ProgressLabelText(const QString& current, const QString& text, int mode, int capacity);

// Mode 3: the text read as an integer colour ($00BBGGRR, as stored colours
// are written); `current` when it is not an integer.
QColor ProgressColourFromText(const QString& text, const QColor& current);

// Mode 6: "," ";" ":" separate left and top; each keeps its current value
// when it is not an integer.
QPoint ProgressMoveTarget(const QString& text, const QPoint& current);

// The spinner: eight phases; each shows two squares opposite each other on a
// circle of a third of the image's width around its centre, 0 at twelve
// o'clock, running clockwise.
constexpr int kSpinnerPhases = 8;
int NextSpinnerStep(int step);
QList<QPointF> SpinnerSquareCentres(int step, const QSizeF& image);
