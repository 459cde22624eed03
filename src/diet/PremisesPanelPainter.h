#pragma once
// The premises panel's page: every premise row (nutrient range bar, per-meal
// and per-day strips) with the values the caller's evaluation reached, its
// click zones, and the links that add premises. Painted on the drawing
// frame's page so that tests read it from a recording canvas.

#include "diet/DietModel.h"

#include <QColor>
#include <QString>

#include <array>
#include <functional>
#include <vector>

class FramePaint32Page;

namespace PremisesPanel {

// Zone ids: row q has q * 1000 + part.
constexpr int LinkCondicion = 999999;
constexpr int LinkRepartoComidas = 999998;
constexpr int LinkRepartoDias = 999997;
constexpr int PartTitle = 0;
constexpr int PartMinText = 1;
constexpr int PartMaxText = 2;
constexpr int PartMinHandle = 10;
constexpr int PartBody = 11;
constexpr int PartMaxHandle = 12;
constexpr int PartCell = 101;
constexpr int PartTarget = 201;
constexpr int PartDayPoint = 301;
constexpr int RightMargin = 30;

struct Input
{
    tArrayCCa cca;
    std::vector<tTotReg> tot;                       // one per row (meal totals and day total)
    std::function<double(int row, int day)> totDia; // a row's total of one day
    int dias = 0;                                   // days of the diet
    std::array<bool, MealSlotCount> enUso{};
    std::function<QString(int)> mealName;
    std::function<QString(int)> dayName;
    std::function<QString(const QString&)> tra;
    int fontSize = 10;
    bool debug = false;
    bool allDays = true;      // totals of the whole diet (grams per day)
    int diasEnUso = 1;
    QColor textColour = Qt::black;
};

// Font size from the panel's width: 10 at its minimum, 14 at its maximum.
int FontSizeForWidth(int width, int minWidth, int maxWidth);

// The number mask of a row's values and of its condition words.
QString ValueMask(const tCcaRegQ11& row, bool debug);

// A percentage nutrient shown as such (per-day rows keep their unit).
bool IsPercentage(const tCcaRegQ11& row);

// Paints the panel at the page's cursor.
void Paint(FramePaint32Page& page, const Input& in);

// Label of a slot or day under a narrow cell: the name, shortened with "..."
// unless fewer than minChars remain, else the initials ("Media mañana" gives
// "M.m.").
QString ShortLabel(const QString& name, int room, int minChars, const std::function<int(const QString&)>& width);

// Vertical scale of a per-meal strip (target and achieved shares): the largest
// value, grown so that the span is at least minSpan.
double StripScale(const std::vector<double>& values, double start, double minSpan);

} // namespace PremisesPanel
