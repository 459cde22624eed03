#pragma once
// A small evolution chart set up for tests: fixed-width text metrics (a
// 10-point character is 6.67 pixels wide, a line 13.33 high), plain date
// texts instead of the dictionary, a fixed today, and a record store held
// in memory with the facade's list rules (text contains, ordered by an item).

#include "charts/EvolutionChart.h"
#include "core/DateText.h"
#include "core/RecordText.h"
#include "platform/canvas/RecordingCanvas.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <map>
#include <memory>

class FakeRecordSource : public EvolutionRecordSource
{
public:
    std::map<qint64, QString> records;
    int reads = 0;

    void add(qint64 id, const QString& text) { records[id] = text; }

    QString GetList(qint64 from, qint64 to, const QString& filter, const QString& orderBy) override
    {
        std::vector<std::pair<double, qint64>> rows;
        for (const auto& [id, text] : records)
            if (id >= from && id <= to && text.contains(filter, Qt::CaseInsensitive))
                rows.push_back({GetRegFloat(text, orderBy), id});
        std::stable_sort(rows.begin(), rows.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        QString list;
        for (const auto& row : rows)
            list += QLatin1Char('|') + QString::number(row.second);
        return list.isEmpty() ? QString() : list + QLatin1Char('|');
    }
    QString GetReg(const QString& id) override
    {
        ++reads;
        const auto it = records.find(id.toLongLong());
        return it == records.end() ? QString() : it->second;
    }
};

inline TDateTime Day(int y, int m, int d)
{
    return FromQDate(QDate(y, m, d));
}

inline TDateTime At(int y, int m, int d, int h, int min = 0)
{
    return Day(y, m, d) + (h * 60 + min) / 1440.0;
}

// A patient record of the patient "7" with the items given ("|Peso:80|").
inline QString PatientRecord(TDateTime date, const QString& items, const QString& patient = QStringLiteral("7"))
{
    QString reg = QStringLiteral("|Ref:") + patient + items;
    if (!reg.endsWith(QLatin1Char('|')))
        reg += QLatin1Char('|');
    SetRegFloat(reg, QStringLiteral("Fecha"), date);
    return reg;
}

inline void PrepareChart(EvolutionChart& g, QSize size = QSize(616, 218))
{
    g.Metrics = std::make_shared<FixedFontMetrics>();
    g.Tra = [](const QString& t) { return t; };
    g.TraFecha = [](const QString& f, TDateTime d) { return FormatDateTime(f, d); };
    g.Clock = [] { return Day(2025, 6, 1); };
    g.ImageSize = size;
    g.IdPaciente = QStringLiteral("7");
    g.ImageColour = QColor(Qt::white);
    g.ColorFondo = QColor(Qt::white);
    g.ColorLinea = QColor(0, 0, 128);
}

// A style of the type with the series given as (item, text, colour).
struct StyleSeries
{
    const char* item;
    const char* text;
    int color;
    const char* unit = "kg";
};

inline QString StyleText(int type, std::initializer_list<StyleSeries> series, int horizontalScale = 0,
                         int verticalScale = 0, const QString& title = QStringLiteral("Evolución"))
{
    QString e;
    SetRegStr(e, QStringLiteral("CbxTipoDeGrafico"), QString::number(type));
    SetRegStr(e, QStringLiteral("TxtTitulo"), title);
    SetRegStr(e, QStringLiteral("CbxEscalaHorizontal"), QString::number(horizontalScale));
    SetRegStr(e, QStringLiteral("CbxEscalaVertical"), QString::number(verticalScale));
    int n = 1;
    for (const StyleSeries& s : series) {
        const QString k = QString::number(n++);
        SetRegStr(e, QStringLiteral("Campo_") + k, QString::fromUtf8(s.item));
        SetRegStr(e, QStringLiteral("Texto_") + k, QString::fromUtf8(s.text));
        SetRegStr(e, QStringLiteral("Unidad_") + k, QString::fromUtf8(s.unit));
        SetRegStr(e, QStringLiteral("Color_") + k, QString::number(s.color));
    }
    return e;
}
